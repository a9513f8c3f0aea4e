#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The text of a report sheet as the writer pastes it: rows of cells separated by TAB and ended by
// CR LF, read by the workbook as a spreadsheet reads pasted text.
namespace qadrex::report {

/** The title without the line ends after its last line (the designer ends every line with CR LF). */
QString TitleText(const QString& title);

/** Row 1: the title on one line (line breaks become blanks), else prefix + plan name; empty for an
 * attachment table. */
QString TitleLine(const QString& title, const QString& titlePrefix, const QString& planName, bool attachment);

/** The caption row: "序号" (or "No." with English captions) before the captions when rows are numbered. */
QString CaptionRow(const QString& captions, bool rowNumbers, bool englishCaptions);

/** Rows 1 to H + 4: the title line, two empty rows, the head lines and the caption row. */
QString HeadBlock(const QString& titleLine, const QStringList& headLines, const QString& captionRow);

/** Sets `line` to one data row: the running number (0: none), then each value followed by a TAB. */
void DataLine(QString& line, int rowNumber, const QStringList& values);

/**
 * The count row of one count column: a formula showing the caption and, for each value, the value,
 * "x" and how many rows of letters first..last hold it, two blanks between the items.
 */
QString CountLine(const QString& caption, const QString& letters, int first, int last,
                  const QStringList& values);

/** The lister line: who printed the report and when. */
QString ListerLine(const QString& userName, bool englishCaptions, const QDateTime& time);

/**
 * B, the blank rows before the lister line: the largest number after "rows" in the fixed cells'
 * row texts, less the foot lines, the total row and one for count rows; 0 when that is below 1.
 */
int BlankRowCount(const QStringList& fixedRows, int footLines, int totalRow, int countRows);

/** What follows the data rows: total row, count rows, empty expression rows, foot lines, then the
 * blank rows and the lister line (not for attachment tables). */
QString TailBlock(bool totalRow, const QStringList& countLines, int expressionRows,
                  const QStringList& footLines, bool attachment, int blankRows, const QString& listerLine);

} // namespace qadrex::report
