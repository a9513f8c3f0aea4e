#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Writes a TAB / CR LF block straight with libxlsxwriter, as a plain C program would; 0 on success.
 *  With constant_memory the library streams rows instead of holding the sheet. */
int baseline_write(char* block, size_t len, int columns, const int* numeric, const char* path,
                   int constant_memory);

#ifdef __cplusplus
}
#endif
