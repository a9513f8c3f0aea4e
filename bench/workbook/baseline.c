/* The baseline: a plain C writer that knows the column types up front and writes each field
 * of the block with libxlsxwriter, with the same formats, widths and totals row as the engine's
 * sheet. The default (in-memory) mode is the comparison; constant-memory mode is shown too. */
#include "baseline.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

static char* next_field(char** p, char* end, int* row_end) {
    char* start = *p;
    char* q = start;
    while (q < end && *q != '\t' && *q != '\r')
        ++q;
    *row_end = q >= end || *q == '\r';
    if (q < end) {
        if (*q == '\r' && q + 1 < end && q[1] == '\n') {
            *q = 0;
            q += 2;
        } else {
            *q++ = 0;
        }
    }
    *p = q;
    return start;
}

int baseline_write(char* block, size_t len, int columns, const int* numeric, const char* path,
                   int constant_memory) {
    lxw_workbook_options options = {0};
    options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path, &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, NULL);
    worksheet_set_column(ws, 0, (lxw_col_t)(columns - 1), 12, NULL);
    lxw_format* caption = workbook_add_format(wb);
    format_set_bold(caption);
    format_set_border(caption, LXW_BORDER_THIN);
    lxw_format* text = workbook_add_format(wb);
    format_set_align(text, LXW_ALIGN_LEFT);
    format_set_border(text, LXW_BORDER_THIN);
    lxw_format* number = workbook_add_format(wb);
    format_set_num_format(number, "#,##0.00");
    format_set_align(number, LXW_ALIGN_RIGHT);
    format_set_border(number, LXW_BORDER_THIN);
    double* sums = calloc((size_t)columns, sizeof(double));
    char* p = block;
    char* end = block + len;
    lxw_row_t row = 0;
    char formula[64], col_name[8];
    while (p < end) {
        int row_end = 0;
        for (int c = 0; !row_end && p < end; ++c) {
            char* field = next_field(&p, end, &row_end);
            if (c >= columns)
                continue;
            if (row == 0) {
                worksheet_write_string(ws, row, (lxw_col_t)c, field, caption);
            } else if (numeric[c]) {
                double v = strtod(field, NULL);
                sums[c] += v;
                worksheet_write_number(ws, row, (lxw_col_t)c, v, number);
            } else {
                worksheet_write_string(ws, row, (lxw_col_t)c, field, text);
            }
        }
        ++row;
    }
    worksheet_write_string(ws, row, 0, "合计", text);
    for (int c = 0; c < columns; ++c) {
        if (!numeric[c])
            continue;
        lxw_col_to_name(col_name, (lxw_col_t)c, 0);
        snprintf(formula, sizeof formula, "=SUM(%s2:%s%u)", col_name, col_name, (unsigned)row);
        worksheet_write_formula_num(ws, row, (lxw_col_t)c, formula, number, sums[c]);
    }
    free(sums);
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
