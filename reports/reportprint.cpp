// PrintReport: the main sheet, page setup, attachment tables, and showing or saving the workbook.

#include "reportprint.h"

#include "core/dialogs.h"
#include "core/progress.h"
#include "dataset/clientdataset.h"
#include "planstatements.h"
#include "reportjob.h"
#include "server/dataaccess.h"
#include "workbook/workbookerror.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

namespace qadrex {

namespace {

ReportOpener& opener() {
    static ReportOpener current = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return current;
}

QString& folder() {
    static QString current;
    return current;
}

QString cellAddress(int column, int row) {
    return columnLetters(column) + QString::number(row);
}

// Paper, orientation, margins (millimetres / 0.35 = points) and horizontal centring of the plan.
void setUpPage(Worksheet& sheet, const QList<int>& values) {
    PageSetup& page = sheet.pageSetup();
    page.paperSize = values.value(0);
    page.orientation = values.value(1);
    page.leftMargin = values.value(2) / 0.35;
    page.rightMargin = values.value(3) / 0.35;
    page.topMargin = values.value(4) / 0.35;
    page.bottomMargin = values.value(5) / 0.35;
    page.centerHorizontally = true;
}

// Stacks the plan's attachment tables below the main table, each at its start column.
void addAttachmentTables(report::ReportJob& job, int startRow) {
    const PrintRequest& request = job.request;
    job.planKind = 2;
    ClientDataSet attachments;
    OpenDataSet(attachments, PlanSql::ReportAttachments(job.page.planId));
    Worksheet& main = job.book.worksheets(1);
    for (attachments.first(); !attachments.eof(); attachments.next()) {
        job.columns.clearAttachmentLists();
        const QString name = attachments.fieldByName(QStringLiteral("attmc")).asString();
        const int column = std::max(1, attachments.fieldByName(QStringLiteral("excelcol")).asInteger());
        Worksheet& scratch = job.book.worksheets(2);
        scratch.activate();
        job.sheet = &scratch;
        const int built =
            report::BuildReportSheet(job, {name, request.attachFilter, QString(), true, {}, {}});
        if (built <= 0)
            continue;
        const report::SheetGeometry& g = job.geometry;
        const int right = g.lastColumn();
        const int height = g.lastRow() + g.K - 2; // an empty row, captions, rows, total and count rows
        scratch.range(QStringLiteral("a3"), cellAddress(right, g.lastRow() + g.K)).copy();
        main.range(QStringLiteral("a") + QString::number(startRow)).insert(xl::ShiftDown);
        if (column > 1) {
            const int last = startRow + height - 1;
            main.range(cellAddress(1, startRow), cellAddress(right, last))
                .cut(main.range(cellAddress(column, startRow), cellAddress(right + column - 1, last)));
        }
        scratch.cellsAll().clearContents();
        scratch.cellsAll().entireRow().deleteEntireRows();
        startRow += height;
    }
    job.sheet = &main;
    main.activate();
    main.range(QStringLiteral("a1"), QStringLiteral("a1")).select();
}

// Rows 2 and 3 are hidden when nothing stands in them.
void hideEmptySecondRow(report::ReportJob& job) {
    Worksheet& sheet = *job.sheet;
    const int last = job.page.columnCount + (job.page.showRowNumbers ? 1 : 0) + 64;
    for (int row = 2; row <= 3; ++row)
        for (int col = 1; col <= last; ++col)
            if (!sheet.valueTextAt(row, col).trimmed().isEmpty())
                return;
    sheet.range(QStringLiteral("a2")).setRowHeight(0);
}

void finish(report::ReportJob& job) {
    const PrintRequest& request = job.request;
    QElapsedTimer clock;
    clock.start();
    if (job.savesToFile()) {
        QString error;
        if (!job.book.saveAs(request.saveFile, &error))
            throw WorkbookError(kReportNotSavedMessage + request.saveFile + u' ' + error);
        job.outcome.file = request.saveFile;
        if (request.timings)
            request.timings->write += clock.nsecsElapsed();
    } else {
        job.book.setOpenFileHook(opener());
        const ShowResult shown = job.book.show(ReportFolder(), request.category, request.planName);
        job.outcome.file = shown.path;
        if (!shown.saved)
            AppMessage(kReportNotSavedMessage + shown.path + u'\n' + shown.error, Dialogs::Icon::Warning);
        else if (!shown.opened)
            AppMessage(kReportSavedMessage + shown.path, Dialogs::Icon::Information);
    }
    const QStringList uncomputed = job.book.uncomputedFunctions();
    if (!uncomputed.isEmpty())
        job.tell(kUncomputedFunctionsMessage + uncomputed.join(QStringLiteral(", ")),
                 Dialogs::Icon::Information);
}

} // namespace

void report::ReportJob::tell(const QString& text, Dialogs::Icon icon) {
    if (savesToFile())
        outcome.notes << text;
    else
        AppMessage(text, icon);
}

bool PrintReport(const PrintRequest& request, PrintOutcome* outcome) {
    PrintOutcome ignored;
    PrintOutcome& out = outcome ? *outcome : ignored;
    out = PrintOutcome();
    if (request.planName.isEmpty()) {
        if (request.saveFile.isEmpty())
            AppMessage(kNoPlanChosenMessage, Dialogs::Icon::Warning);
        out.failure = PrintFailure::NoPlanChosen;
        out.reason = kNoPlanChosenMessage;
        return false;
    }
    ProgressSink& sink = request.progress ? *request.progress : progress();
    // the wait window goes with the report, however it ends
    struct EndProgress {
        ProgressSink& sink;
        ~EndProgress() { sink.end(); }
    } endProgress{sink};

    report::ReportJob job(request, out, sink);
    job.planKind = request.planKind;
    job.page.masterTable = request.masterTable;
    job.sheet = &job.book.activeSheet();
    const int next =
        report::BuildReportSheet(job, {request.planName, request.masterFilter, request.detailFilter,
                                       request.planKind == 2, request.headLines, request.footLines});
    if (next <= 0) {
        out.failure = job.failure;
        out.reason = job.failureReason;
        return false;
    }
    setUpPage(*job.sheet, job.columns.pageValues);
    addAttachmentTables(job, next);
    hideEmptySecondRow(job);
    sink.end();
    job.book.setClipboard(nullptr, {});
    request.workSet->clearIndexDefs();
    request.workSet->setIndexName(QString());
    finish(job);
    return true;
}

ReportOpener SetReportOpener(ReportOpener newOpener) {
    ReportOpener previous = std::move(opener());
    opener() = std::move(newOpener);
    return previous;
}

void SetReportFolder(const QString& path) {
    folder() = path;
}

QString ReportFolder() {
    return folder().isEmpty() ? Workbook::defaultReportFolder() : folder();
}

} // namespace qadrex
