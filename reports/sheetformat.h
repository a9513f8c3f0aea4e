#pragma once

// The formatting of a report sheet, in the four groups the writer runs at its points: number
// formats and alignment (before the rows), title and frame, fonts, and widths, merges and wrapping.

#include <QString>
#include <cstdint>

namespace qadrex {

class Range;
struct PlanFont;

namespace report {

struct ReportJob;
struct RowLists;
struct SheetGeometry;
struct SheetRequest;

/** Sets a range's font name, size and colour (0x00BBGGRR), then each style the font has. */
void ApplyFont(const Range& range, const PlanFont& font, std::uint32_t color);

/** Sets a range's font from plan font text ("黑体;14;clRed;粗体下划线"), one property at a time. */
void ApplyPlanFont(const Range& range, const QString& planFontText);

/** Number formats and alignment of each table column, caption row to total row. */
void FormatColumns(ReportJob& job, const SheetGeometry& g);

/** Title font, the "编号:" head lines, the lister line's font, the table frame and the title merge. */
void FormatTitleAndFrame(ReportJob& job, const SheetGeometry& g, const SheetRequest& request);

/** The plan's caption, head, summary and column fonts. */
void ApplyPlanFonts(ReportJob& job, const SheetGeometry& g);

/** Column widths (or autofit), the running-number column's width and text wrapping. */
void SizeColumns(ReportJob& job, const SheetGeometry& g);

/**
 * Merges the runs of every merged column and wraps the text of the wrapping columns. The cells
 * under a merge keep their values for now, so that count rows and summary expressions see every row.
 */
void MergeAndWrap(ReportJob& job, const SheetGeometry& g, const RowLists& lists);

/**
 * Clears the values under the merges of merged columns without a count row, as a plain merge
 * leaves them, once the summary expressions are done; count columns keep them, so their counts stay
 * right when a spreadsheet program calculates the file again.
 */
void ClearMergedValues(ReportJob& job, const SheetGeometry& g, const RowLists& lists);

} // namespace report
} // namespace qadrex
