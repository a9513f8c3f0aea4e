#pragma once

#include "reportcolumns.h"
#include "reportpage.h"

#include <QString>
#include <functional>
#include <optional>

namespace qadrex {

struct ReportContext;

/** Which texts of the column model hold column references. */
enum class ReferenceTexts {
    CellFormulas,       // formulas: the formula columns ("gs")
    SummaryExpressions, // exprValues: the summary expressions ("tj")
};

/** Which texts hold the row and column macros of the fixed cells. */
enum class FixedCellTexts {
    Rows,    // fixedRows ("row")
    Columns, // fixedCols ("col")
};

/** Where a plan column stands: its position (sx) and kind, as the plan's column rows give them. */
struct ColumnPlace {
    int position = 0;
    int kind = 0;
};

/** Sheet column letters of a 1-based column number; empty outside 1..702. */
QString SheetColumnLetters(int column);

/**
 * Rewrites every "[key]" (optionally "[$key]", "[key,row]") of text into the cell or range of
 * that plan column in row "#" (or the given row). S is 1 with a running-number column, else 0;
 * place looks a key up among the plan's columns (nullopt when no column has it).
 */
QString ResolveReferences(const QString& text, int S, const ReportColumns& columns,
                          const std::function<std::optional<ColumnPlace>(const QString& key)>& place);

/**
 * Resolves the column references of the chosen texts of the column model in place, looking the
 * keys up in the plan's column rows through a private dataset.
 */
void ResolveFormulaReferences(const ReportContext& context, ReportColumns& columns, const ReportPage& page,
                              ReferenceTexts which, const QString& planName, const QString& category);

/** Fills "[rows]" with page.lastRow and "[cols]" with page.columnCount in the chosen texts. */
void FillRowColMacros(ReportColumns& columns, const ReportPage& page, FixedCellTexts which);

/** Replaces each "<integer>+<digit>" and "<integer>-<digit>" by its value until none is left. */
QString EvaluateOffsets(const QString& text);

/** The spreadsheet function of a total-row function name (求和 -> sum); empty for none. */
QString SummaryFunctionName(const QString& name);

} // namespace qadrex
