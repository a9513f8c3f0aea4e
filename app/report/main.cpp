// qadrex-report: prints one plan of one category to an .xlsx file without a window (cron-friendly).

#include "app/report/reportcommand.h"
#include "core/fileversion.h"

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
                       "4 (no such plan) or 5 (no rows). The password may also come from QADREX_PASSWORD."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Server address (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Server port (default: 211 socket, 8687 supertcp)."),
                                  QStringLiteral("port"));
    const QCommandLineOption transport(QStringLiteral("transport"),
                                       QStringLiteral("socket or supertcp (default socket)."),
                                       QStringLiteral("name"), QStringLiteral("socket"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account to sign in with."),
                                  QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password of the account (default: $QADREX_PASSWORD)."),
                                      QStringLiteral("text"));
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
    parser.addOptions(
        {host, port, transport, user, password, category, plan, where, detailWhere, param, output});
    parser.process(app);

    QTextStream errors(stderr);
    if (!parser.positionalArguments().isEmpty()) {
        errors << "Unexpected argument " << parser.positionalArguments().first() << Qt::endl;
        return qadrex::ReportExit::Usage;
    }
    qadrex::ReportCommandOptions options;
    options.host = parser.value(host);
    options.port = parser.value(port);
    options.transport = parser.value(transport);
    options.user = parser.value(user);
    options.password =
        parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("QADREX_PASSWORD");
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
