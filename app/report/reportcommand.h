#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace qadrex {

struct ReportTimings;

/** What qadrex-report is asked to do. */
struct ReportCommandOptions {
    QString host = QStringLiteral("127.0.0.1");
    /** Empty: the transport's default port (211 socket, 8687 supertcp). */
    QString port;
    /** "socket" or "supertcp". */
    QString transport = QStringLiteral("socket");
    QString user;
    QString password;
    QString category;
    QString plan;
    /** Master filter. */
    QString where;
    /** Detail filter. */
    QString detailWhere;
    /** Values of "^v0", "^v1", ... in the order given. */
    QStringList params;
    /** The .xlsx file to write. */
    QString output;
    /** When set, receives where the print's time went (benchmarks). */
    ReportTimings* timings = nullptr;
};

/** qadrex-report's exit codes. */
namespace ReportExit {
inline constexpr int Written = 0;
inline constexpr int Failed = 1; // no connection, a server error, the file could not be written
inline constexpr int Usage = 2;  // missing or unknown options
inline constexpr int SignInRefused = 3;
inline constexpr int NoSuchPlan = 4; // the plan is missing, damaged, or its query could not be built
inline constexpr int NoRows = 5;
} // namespace ReportExit

/** The options' mistakes in the program's words; empty when the command can run. */
QString CheckReportOptions(const ReportCommandOptions& options);

/**
 * Signs in, prints the plan to options.output through the report writer's save-to-file mode and
 * returns an exit code of ReportExit. Every reason for not writing the file goes to errors.
 */
int RunReportCommand(const ReportCommandOptions& options, QTextStream& errors);

} // namespace qadrex
