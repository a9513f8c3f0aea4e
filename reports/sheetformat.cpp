#include "sheetformat.h"

#include "formulareferences.h"
#include "planfont.h"
#include "reportjob.h"
#include "sheetrows.h"
#include "sheettext.h"

namespace qadrex::report {

namespace {

QString cell(int column, int row) {
    return SheetColumnLetters(column) + QString::number(row);
}

// The desktop colour of plan fonts as the spreadsheet takes it (0x00BBGGRR); system colours
// become the colour they show on a desktop.
std::uint32_t spreadsheetColor(qint32 color) {
    const quint32 rgb = ColorRgb(color);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

Range columnRange(Worksheet& sheet, int column, int top, int bottom) {
    return sheet.range(cell(column, top), cell(column, bottom));
}

} // namespace

void ApplyFont(const Range& range, const PlanFont& font, std::uint32_t color) {
    Font f = range.font();
    f.setName(font.name);
    f.setSize(font.size);
    f.setColor(color);
    if (font.bold)
        f.setBold(true);
    if (font.underline)
        f.setUnderline(true);
    if (font.italic)
        f.setItalic(true);
}

void ApplyPlanFont(const Range& range, const QString& planFontText) {
    const PlanFont font = ParsePlanFontText(planFontText);
    ApplyFont(range, font, spreadsheetColor(font.color));
}

void FormatColumns(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    const ReportColumns& columns = job.columns;
    for (int c = 0; c < g.C; ++c) {
        const Range range = columnRange(sheet, g.sheetColumn(c), g.captionRow(), g.lastRow());
        const QString format = columns.formats.value(c);
        if (!format.isEmpty())
            range.setNumberFormat(format);
        const QString align = columns.aligns.value(c);
        if (align == QStringLiteral("居中"))
            range.setHorizontalAlignment(xl::Center);
        else if (align == QStringLiteral("居左"))
            range.setHorizontalAlignment(xl::Left);
        else if (align == QStringLiteral("居右"))
            range.setHorizontalAlignment(xl::Right);
    }
}

void FormatTitleAndFrame(ReportJob& job, const SheetGeometry& g, const SheetRequest& request) {
    const bool attachment = request.attachment;
    Worksheet& sheet = *job.sheet;
    Font title = sheet.cells(1, 1).font();
    title.setName(QStringLiteral("楷体_GB2312"));
    title.setSize(16);
    title.setBold(true);
    const QStringList& heads = request.headLines;
    if (heads.size() >= 2 && !attachment && heads.at(1).contains(QStringLiteral("编号:"))) {
        // the document number lines, right-aligned across the cells their text occupies
        const int t = int(heads.at(1).count(u'\t'));
        sheet.range(QStringLiteral("a5"), cell(t + 1, 5)).merge();
        sheet.range(QStringLiteral("a4"), cell(t + 1, 4)).merge();
        sheet.range(QStringLiteral("a4")).setHorizontalAlignment(xl::Right);
        sheet.range(QStringLiteral("a5")).setHorizontalAlignment(xl::Right);
    }
    sheet.cells(g.listerRow(), 1).font().setSize(10);
    const Range frame = sheet.range(cell(1, g.captionRow()), cell(g.lastColumn(), g.lastRow()));
    frame.borders().setLineStyle(xl::Continuous);
    frame.borders().setWeight(xl::Thin);
    frame.setVerticalAlignment(xl::Center);
    sheet.range(QStringLiteral("a1"), QStringLiteral("a1")).setHorizontalAlignment(xl::Center);
    if (!attachment)
        sheet.range(QStringLiteral("a1"), cell(g.lastColumn(), 1)).merge();
}

void ApplyPlanFonts(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    const ReportPage& page = job.page;
    const int last = g.lastColumn();
    if (!page.captionFont.isEmpty())
        ApplyPlanFont(sheet.range(cell(1, g.captionRow()), cell(last, g.captionRow())), page.captionFont);
    if (!page.headFont.isEmpty() && g.H > 0)
        ApplyPlanFont(sheet.range(QStringLiteral("a4"), cell(last, g.H + 3)), page.headFont);
    if (!page.summaryFont.isEmpty() && (g.F > 0 || g.E > 0 || g.K > 0))
        ApplyPlanFont(sheet.range(cell(1, g.lastRow() + 1), cell(last, g.lastRow() + g.F + g.K + g.E)),
                      page.summaryFont);
    for (int c = 0; c < g.C; ++c) {
        const QString font = job.columns.fonts.value(c);
        if (!font.isEmpty())
            ApplyPlanFont(columnRange(sheet, g.sheetColumn(c), g.firstDataRow(), g.lastRow()), font);
    }
}

void SizeColumns(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    const ReportColumns& columns = job.columns;
    for (int c = 0; c < g.C; ++c) {
        const Range range = columnRange(sheet, g.sheetColumn(c), g.captionRow(), g.lastRow());
        const QString width = columns.widths.value(c);
        if (width == QStringLiteral("自动")) {
            range.autoFitColumns();
            continue;
        }
        bool ok = false;
        const int chars = width.toInt(&ok);
        range.setColumnWidth(ok ? chars : 8);
    }
    if (g.S == 1)
        sheet.range(QStringLiteral("a1")).setColumnWidth(4);
}

void MergeAndWrap(ReportJob& job, const SheetGeometry& g, const RowLists& lists) {
    for (int q = 0; q < lists.merges.entryCount(); ++q)
        job.sheet->mergeGroupCells(lists.merges.runs(q), 64 + job.columns.mergeColumns.at(q) + g.S + 1,
                                   g.firstDataRow(), true);
    for (const int c : job.columns.wrapColumns)
        columnRange(*job.sheet, g.sheetColumn(c), g.captionRow(), g.lastRow()).setWrapText(true);
}

void ClearMergedValues(ReportJob& job, const SheetGeometry& g, const RowLists& lists) {
    for (int q = 0; q < lists.merges.entryCount(); ++q) {
        const int column = job.columns.mergeColumns.at(q);
        if (job.columns.countColumns.contains(column))
            continue;
        // merging again without keeping the covered values clears them as Excel's merge does
        job.sheet->mergeGroupCells(lists.merges.runs(q), 64 + column + g.S + 1, g.firstDataRow());
    }
}

} // namespace qadrex::report
