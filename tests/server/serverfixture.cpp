#include "serverfixture.h"

#include "core/fileversion.h"
#include "core/session.h"
#include "core/system.h"
#include "server/rdm.h"
#include "server/serveraccount.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace qadrex::testing {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "server_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString AppServer::binDir() {
    // CTest names the build tree; run by hand, the programs lie beside the test binary itself.
    if (qEnvironmentVariableIsSet("QADREX_BINARY_DIR"))
        return qEnvironmentVariable("QADREX_BINARY_DIR") + QStringLiteral("/bin");
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

AppServer::AppServer(const QString& kind, const QStringList& extraArgs)
    : m_kind(kind), m_extraArgs(extraArgs) {
    ensureApplication();
    if (!start())
        ADD_FAILURE() << "the appserver did not start";
}

AppServer::~AppServer() {
    stop();
}

bool AppServer::start() {
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(binDir() + QStringLiteral("/appserver"));
    m_process->setArguments(QStringList{QStringLiteral("--database"), databasePath(),
                                        QStringLiteral("--socket-port"), QString::number(m_socketPort),
                                        QStringLiteral("--supertcp-port"), QString::number(m_superTcpPort),
                                        QStringLiteral("--server-kind"), m_kind,
                                        QStringLiteral("--log-level"), QStringLiteral("error")} +
                            m_extraArgs);
    m_process->start();
    if (!m_process->waitForStarted(5000))
        return false;
    QString output;
    QDeadlineTimer deadline(60000);
    while (!output.contains(QStringLiteral("\nready")) && !deadline.hasExpired() &&
           m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        output += QString::fromUtf8(m_process->readAllStandardOutput());
    }
    static const QRegularExpression portLine(QStringLiteral("^(socket|supertcp) port=(\\d+)$"),
                                             QRegularExpression::MultilineOption);
    auto it = portLine.globalMatch(output);
    while (it.hasNext()) {
        const auto m = it.next();
        (m.captured(1) == u"socket" ? m_socketPort : m_superTcpPort) = quint16(m.captured(2).toUInt());
    }
    return output.contains(QStringLiteral("\nready"));
}

void AppServer::stop() {
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

bool AppServer::restart() {
    stop();
    return start();
}

int AppServer::sendMessage(const QString& to, const QString& from, const QString& text) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(binDir() + QStringLiteral("/appserver"),
            {QStringLiteral("send-message"), QStringLiteral("--database"), databasePath(),
             QStringLiteral("--to"), to, QStringLiteral("--from"), from, text});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    static const QRegularExpression sent(QStringLiteral("sent to (\\d+)"));
    const auto m = sent.match(QString::fromUtf8(p.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void prepareSession(const AppServer& server, bool superTcp) {
    IsSuperTcp = superTcp;
    Session.Protocol = superTcp ? QStringLiteral("supertcp") : QStringLiteral("socket");
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    Session.DatabaseName = QStringLiteral("qadrex_q");
    Session.UserName = QStringLiteral("tester");
    Session.ServerKind = 0;
    Session.ServerPort = superTcp ? 8687 : 211;
    Session.ServerAddress =
        QStringLiteral("127.0.0.1:%1").arg(superTcp ? server.superTcpPort() : server.socketPort());
}

bool ConnectSignedIn() {
    if (!CreateRdm())
        return false;
    const QString refusal = SignInTool(kDemoUser, kDemoPassword);
    EXPECT_EQ(refusal, QString());
    return refusal.isEmpty();
}

} // namespace qadrex::testing
