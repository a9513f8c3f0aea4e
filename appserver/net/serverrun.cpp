#include "serverrun.h"

#include "appserver.h"
#include "appserver/demo/demodatabase.h"
#include "serverlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace qadrex::appserver {

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

void printLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

int runServer(const ServerSettings& settings) {
    setLogLevel(settings.logLevel);
    if (!QFileInfo::exists(settings.databasePath)) {
        logLine(LogLevel::Info, QStringLiteral("creating the demo database %1").arg(settings.databasePath));
        demo::createDemoDatabase(settings.databasePath);
    }
    AppServer server(settings);
    if (!server.listen()) {
        logLine(LogLevel::Error, server.errorText());
        return 1;
    }
    // Signals only write a byte; the event loop reads it and stops in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, qApp, [&] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        logLine(LogLevel::Info, QStringLiteral("stopping"));
        server.stop(QStringLiteral("server shutting down"));
        QCoreApplication::quit();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    printLine(QStringLiteral("appserver %1 (%2 server), database %3")
                  .arg(settings.versionText,
                       settings.versionText.contains(QLatin1Char('D')) ? QStringLiteral("SQL-command")
                                                                       : QStringLiteral("provider"),
                       settings.databasePath));
    printLine(QStringLiteral("socket port=%1").arg(server.socketPort()));
    if (server.socketPort() > kHighestSocketPort)
        logLine(
            LogLevel::Warning,
            QStringLiteral("socket port %1 is above %2: clients of the socket transport connect to port 211 "
                           "instead; use a port of %2 or below (or 0 to pick one)")
                .arg(server.socketPort())
                .arg(kHighestSocketPort));
    printLine(QStringLiteral("supertcp port=%1").arg(server.superTcpPort()));
    for (const demo::DemoAccount& a : demo::demoAccounts())
        printLine(QStringLiteral("demo account: %1 / %2 (%3)").arg(a.user, a.password, a.forwarderName));
    printLine(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

} // namespace qadrex::appserver
