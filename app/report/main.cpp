// qadrex-report: prints one plan of one category to an .xlsx file without a window (cron-friendly).

#include "app/report/reportcommand.h"
#include "core/fileversion.h"
#include "server/tooloptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qadrex-report"));
    QCoreApplication::setApplicationVersion(qadrex::ProgramFileVersion());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Signs in, prints one print plan of one report category to an .xlsx file and exits 0; "
                       "otherwise prints the reason and exits 1 (server), 2 (usage), 3 (sign-in refused), "
                       "4 (no such plan) or 5 (no rows). The password comes from QADREX_PASSWORD."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const qadrex::ToolServerOptions server;
    const QCommandLineOption category(QStringLiteral("category"), QStringLiteral("Report category (pp2.lb)."),
                                      QStringLiteral("name"));
    const QCommandLineOption plan(QStringLiteral("plan"), QStringLiteral("Print plan name (pp2.mc)."),
                                  QStringLiteral("name"));
    const QCommandLineOption where(QStringLiteral("where"), QStringLiteral("Condition on the master view."),
                                   QStringLiteral("sql"));
    const QCommandLineOption detailWhere(QStringLiteral("detail-where"),
                                         QStringLiteral("Condition on the detail view."),
                                         QStringLiteral("sql"));
    const QCommandLineOption param(QStringLiteral("param"),
                                   QStringLiteral("Value of ^v0, ^v1, ... in order (repeatable)."),
                                   QStringLiteral("value"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The .xlsx file to write."),
                                    QStringLiteral("file"));
    parser.addOptions(server.all());
    parser.addOptions({category, plan, where, detailWhere, param, output});
    QTextStream errors(stderr);
    // A usage error exits 2; process() would exit 1, which here means a server error.
    if (!parser.parse(QCoreApplication::arguments())) {
        errors << parser.errorText() << Qt::endl;
        return qadrex::ReportExit::Usage;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp();
    if (parser.isSet(version))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty()) {
        errors << "Unexpected argument " << parser.positionalArguments().first() << Qt::endl;
        return qadrex::ReportExit::Usage;
    }
    qadrex::ReportCommandOptions options;
    options.host = parser.value(server.host);
    options.port = parser.value(server.port);
    options.transport = parser.value(server.transport);
    options.user = parser.value(server.user);
    options.password = qadrex::ToolPassword();
    options.category = parser.value(category);
    options.plan = parser.value(plan);
    options.where = parser.value(where);
    options.detailWhere = parser.value(detailWhere);
    options.params = parser.values(param);
    options.output = parser.value(output);
    const int code = qadrex::RunReportCommand(options, errors);
    std::fflush(stdout);
    return code;
}
