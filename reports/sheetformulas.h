#pragma once

// What a plan puts on a report sheet besides its rows: formula columns, fixed cells, totals,
// summary expressions and macros.

#include <QString>
#include <QStringList>

namespace qadrex::report {

struct ReportJob;
struct RowLists;
struct SheetGeometry;

/**
 * The row and column placeholders of formula columns and summary expressions: "#" and "row" the
 * first data row, "rows" the last data row, "cols" the last table column; then the offsets.
 */
QString FillFormulaPlaceholders(const QString& text, const SheetGeometry& g);

/** "v0^" in a formula becomes the first parameter as a date "yyyy/MM/dd" when it reads as one. */
QString FillDateParameter(const QString& text, const QStringList& params);

/**
 * A fixed cell's row or column number from its text: "rows" the table's last row, "cols" its last
 * column, "row" the first data row, then the offsets; a text that is then no integer raises a
 * conversion error.
 */
int FixedCellNumber(const QString& text, const SheetGeometry& g);

/** Writes each formula column's formula in the first data row and fills it down to the last. */
void WriteFormulaColumns(ReportJob& job, const SheetGeometry& g);

/** Writes the plan's fixed cells and sets the fonts of fixed cells, head and tail lines. */
void WriteFixedCells(ReportJob& job, const SheetGeometry& g);

/** Writes the total row's formulas. */
void WriteTotals(ReportJob& job, const SheetGeometry& g);

/** Evaluates each summary expression for every value of its field and writes the results. */
void WriteSummaryExpressions(ReportJob& job, const SheetGeometry& g, const RowLists& lists);

/** Keeps the plan's macros with the workbook; they cannot run here, which is said once a report. */
void AddPlanMacros(ReportJob& job, const SheetGeometry& g);

} // namespace qadrex::report
