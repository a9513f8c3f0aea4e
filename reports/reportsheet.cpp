// BuildReportSheet: one plan's table on the current sheet, step by step.

#include "core/progress.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "formulareferences.h"
#include "reportjob.h"
#include "reportquery.h"
#include "server/dataaccess.h"
#include "sheetformat.h"
#include "sheetformulas.h"
#include "sheetrows.h"
#include "sheettext.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace qadrex::report {

namespace {

// Pastes text with its top-left cell in column A of row, as a spreadsheet reads pasted text.
void pasteAt(Worksheet& sheet, int row, const QString& text) {
    sheet.setSelection({row, 1, row, 1});
    sheet.pasteText(text);
}

// Orders a copy of the caller's rows by the plan's sort clause with the index "indexzyx".
void sortSourceRows(ClientDataSet& rows, const QString& orderBy) {
    rows.clearIndexDefs();
    rows.setIndexName(QString());
    QStringList fields;
    QStringList descending;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& part : orderBy.split(u',')) {
        QStringList words = part.trimmed().split(blanks, Qt::SkipEmptyParts);
        const bool desc = words.size() > 1 && words.last().compare(u"desc", Qt::CaseInsensitive) == 0;
        if (desc)
            words.removeLast();
        const QString field = words.join(u' ');
        if (field.isEmpty())
            continue;
        fields << field;
        if (desc)
            descending << field;
    }
    if (fields.isEmpty())
        return;
    rows.addIndex(QStringLiteral("indexzyx"), fields.join(u';'), descending.join(u';'), true);
    rows.setIndexName(QStringLiteral("indexzyx"));
    rows.first();
}

bool hasTotalRow(const QStringList& totals) {
    for (const QString& t : totals)
        if (!t.isEmpty() && t != QStringLiteral("无"))
            return true;
    return false;
}

void fail(ReportJob& job, PrintFailure failure, const QString& reason) {
    job.failure = failure;
    job.failureReason = reason;
}

// A title of several lines goes into A1 with its line breaks, wrapped and centred.
void writeTitleCell(Worksheet& sheet, const QString& title) {
    const QString text = TitleText(title);
    if (!text.contains(QStringLiteral("\r\n")))
        return;
    const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    sheet.cells(1, 1).setValue(lines);
    const Range a1 = sheet.range(QStringLiteral("a1"));
    a1.setWrapText(true);
    a1.setHorizontalAlignment(xl::Center);
    a1.setRowHeight(double(lines.count(u'\n') + 1) * 20.5);
}

} // namespace

int BuildReportSheet(ReportJob& job, const SheetRequest& sheet) {
    const PrintRequest& request = job.request;
    QElapsedTimer clock;
    clock.start();
    job.failure = PrintFailure::None;
    job.failureReason.clear();

    // the query and the column model
    const ReportContext context{request.workSet, request.planSet, job.planKind};
    const ReportRequest query{request.category,   sheet.planName, sheet.masterFilter,
                              sheet.detailFilter, request.params, false};
    QString errorText;
    if (!BuildReportQuery(context, query, job.page, job.columns, errorText)) {
        if (!errorText.isEmpty() && !job.savesToFile()) {
            AppMessage(errorText, Dialogs::Icon::Information);
        } else if (!sheet.attachment) {
            AppMessage(kPlanNotFoundMessage, Dialogs::Icon::Warning);
        }
        if (errorText.isEmpty())
            fail(job, PrintFailure::PlanNotFound, kPlanNotFoundMessage);
        else
            fail(job, PrintFailure::NotBuilt, errorText);
        return 0;
    }

    // the rows
    ClientDataSet& rows = *request.workSet;
    const bool fromSource = request.sourceSet != nullptr && !sheet.attachment;
    if (fromSource) {
        rows.copyDataFrom(*request.sourceSet);
        if (!job.page.orderBy.isEmpty())
            sortSourceRows(rows, job.page.orderBy);
    } else {
        QString sql = job.page.sql;
        if (sheet.attachment) {
            sql.replace(QStringLiteral("[masterwhere]"), request.masterFilter);
            sql.replace(QStringLiteral("[subwhere]"), request.detailFilter);
        }
        OpenDataSet(rows, sql);
    }
    const int n = rows.recordCount();
    const qint64 queried = clock.nsecsElapsed();
    if (request.timings)
        request.timings->query += queried;
    if (n < 1) {
        if (!sheet.attachment && !job.savesToFile())
            AppMessage(kNoRowsMessage, Dialogs::Icon::Information);
        fail(job, PrintFailure::NoRows, kNoRowsMessage);
        return 0;
    }

    ReportColumns& columns = job.columns;
    SheetGeometry g;
    g.H = int(sheet.headLines.size());
    g.F = int(sheet.footLines.size());
    g.N = n;
    g.S = job.page.showRowNumbers ? 1 : 0;
    g.C = job.page.columnCount;
    g.T = hasTotalRow(columns.totals) ? 1 : 0;
    g.K = int(columns.countColumns.size());
    g.E = int(columns.exprValues.size());
    job.page.lastRow = g.lastRow();
    FillRowColMacros(columns, job.page, FixedCellTexts::Rows);
    FillRowColMacros(columns, job.page, FixedCellTexts::Columns);
    g.B = BlankRowCount(columns.fixedRows, g.F, g.T, g.K);
    job.geometry = g;

    const bool showProgress = !job.savesToFile();
    if (showProgress && !sheet.attachment)
        job.progress.begin(kCollectingDataStatus, n);

    // Formats come first, so that text columns ("@") keep their values as text when pasted.
    Worksheet& ws = *job.sheet;
    FormatColumns(job, g);
    const QString title = TitleLine(job.page.title, Session.TitlePrefix, sheet.planName, sheet.attachment);
    pasteAt(
        ws, 1,
        HeadBlock(title, sheet.headLines, CaptionRow(job.page.captions, g.S == 1, request.englishCaptions)));
    const qint64 beforeRows = clock.nsecsElapsed();
    const RowLists lists = PasteRows(job, g, fromSource);
    const qint64 rowsTook = clock.nsecsElapsed() - beforeRows;
    QStringList countLines;
    for (qsizetype q = 0; q < columns.countColumns.size(); ++q)
        countLines << CountLine(columns.countCaptions.value(q),
                                SheetColumnLetters(g.sheetColumn(columns.countColumns.at(q))),
                                g.firstDataRow(), g.lastDataRow(), lists.counts[std::size_t(q)].sorted());
    const QDateTime printedAt =
        request.printedAt.isValid() ? request.printedAt : QDateTime::currentDateTime();
    pasteAt(ws, g.lastDataRow() + 1,
            TailBlock(g.T == 1, countLines, g.E, sheet.footLines, sheet.attachment, g.B,
                      ListerLine(Session.UserName, request.englishCaptions, printedAt)));
    if (showProgress)
        job.progress.setStatus(kMakingSheetStatus);
    ws.range(QStringLiteral("a1"), QStringLiteral("a1")).select();

    writeTitleCell(ws, job.page.title);
    FormatTitleAndFrame(job, g, sheet);
    ws.pageSetup().centerFooter = QStringLiteral("&09 &p/&n");
    ApplyPlanFonts(job, g);
    WriteFormulaColumns(job, g);
    WriteFixedCells(job, g);
    WriteTotals(job, g);
    SizeColumns(job, g);
    MergeAndWrap(job, g, lists);
    WriteSummaryExpressions(job, g, lists);
    ClearMergedValues(job, g, lists);
    AddPlanMacros(job, g);
    if (request.timings)
        request.timings->format += clock.nsecsElapsed() - queried - rowsTook;
    return g.lastRow() + g.F + g.K + g.E + 1;
}

} // namespace qadrex::report
