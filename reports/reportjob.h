#pragma once

// The context one PrintReport shares with the sheets it builds.

#include "core/dialogs.h"
#include "reportcolumns.h"
#include "reportpage.h"
#include "reportprint.h"
#include "workbook/workbook.h"

#include <QString>
#include <QStringList>

namespace qadrex {

class ProgressSink;

namespace report {

/** Where things are on a report sheet; the letters follow the writer's description of the sheet. */
struct SheetGeometry {
    int H = 0; // head lines
    int F = 0; // foot lines
    int N = 0; // report rows
    int S = 0; // 1 with a running-number column
    int C = 0; // table columns without the running number
    int T = 0; // 1 with a total row
    int K = 0; // count rows
    int E = 0; // summary expression rows
    int B = 0; // blank rows before the lister line

    int captionRow() const { return H + 4; }
    int firstDataRow() const { return H + 5; }
    int lastDataRow() const { return N + H + 4; }
    /** The last row of the table: the total row, or the last data row without one. */
    int lastRow() const { return N + H + 4 + T; }
    int listerRow() const { return lastRow() + 1 + F + K + E + B; }
    /** The last table column (1-based). */
    int lastColumn() const { return C + S; }
    /** The sheet column (1-based) of report column c (0-based). */
    int sheetColumn(int c) const { return c + S + 1; }
};

/** The state of one PrintReport call. */
struct ReportJob {
    ReportJob(const PrintRequest& request, PrintOutcome& outcome, ProgressSink& progress)
        : request(request), outcome(outcome), progress(progress) {}

    const PrintRequest& request;
    PrintOutcome& outcome;
    ProgressSink& progress;
    ReportPage page;
    ReportColumns columns;
    /** The plan kind the next plan is loaded with: the main plan's, then 2 for attachment tables. */
    int planKind = 0;
    Workbook book;
    /** The sheet being built. */
    Worksheet* sheet = nullptr;
    /** The geometry of the last sheet built. */
    SheetGeometry geometry;
    bool macrosReported = false;
    /** Why the last sheet built nothing. */
    PrintFailure failure = PrintFailure::None;
    QString failureReason;

    /** Messages are not shown when the report is saved to a file. */
    bool savesToFile() const { return !request.saveFile.isEmpty(); }
    /** Shows a message, or keeps it among the outcome's notes when saving to a file. */
    void tell(const QString& text, Dialogs::Icon icon);
};

/** What BuildReportSheet builds: a plan's table on the current sheet. */
struct SheetRequest {
    QString planName;
    QString masterFilter;
    QString detailFilter;
    bool attachment = false;
    QStringList headLines;
    QStringList footLines;
};

/**
 * Builds one sheet of a report on job.sheet: query, rows, formats, formulas, merges. Returns 0 when
 * nothing was built (its message shown), else the first row after the foot lines.
 */
int BuildReportSheet(ReportJob& job, const SheetRequest& sheet);

} // namespace report
} // namespace qadrex
