#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/**
 * The column model of a report. Per-sheet-column lists hold one entry per sheet column (a spread
 * column yields one per listed value), per-plan-column lists one per plan column, and index lists
 * 0-based sheet column numbers without the running-number column.
 */
struct ReportColumns {
    /** paper, ori, leftmargin, rightmargin, topmargin, bottommargin. */
    QList<int> pageValues;
    /** Index list of the columns with a count row (flhzed), and their captions (flhzmc). */
    QList<int> countColumns;
    QStringList countCaptions;
    /** Index list of the merged columns, with their mode, merge field and key, all parallel. */
    QList<int> mergeColumns;
    QList<int> mergeModes;
    QStringList mergeFields;
    QStringList mergeKeys;
    /** Per sheet column: number format. */
    QStringList formats;
    /** Per plan column: the shown key. */
    QStringList names;
    /** Per plan column: the kind; left empty in the grouped mode. */
    QList<int> kinds;
    /** Per sheet column: alignment. */
    QStringList aligns;
    /** Index list of the columns that wrap. */
    QList<int> wrapColumns;
    /** Per sheet column: width, total function, plan font text and cell formula (kind 6 only). */
    QStringList widths;
    QStringList totals;
    QStringList fonts;
    QStringList formulas;
    /** Per plan column: how many sheet columns it yields, and the 1-based first one. */
    QList<int> spans;
    QList<int> firstColumns;
    /** Summary expressions in line order: formula, field and caption. */
    QStringList exprValues;
    QStringList exprFields;
    QStringList exprCaptions;
    /** Fixed lines in line order: placement (头, 尾 or empty), column, row, value and cell font text. */
    QStringList fixedKinds;
    QStringList fixedCols;
    QStringList fixedRows;
    QStringList fixedValues;
    QStringList fixedFonts;
    /** Macros in the order the database returns them. */
    QStringList macroNames;
    QStringList macroTexts;

    /** Empties the count, merge and wrap lists, as before an attachment plan fills the model again. */
    void clearAttachmentLists();
    /** Empties every list. */
    void clear();
};

} // namespace qadrex
