#pragma once

#include <QString>

namespace qadrex {

class Workbook;

/** Writes the workbook as .xlsx row by row (libxlsxwriter's constant-memory mode), with cached formula
 * values. */
bool writeXlsx(const Workbook& book, const QString& path, QString* error);

} // namespace qadrex
