#include "serverprocess.h"

#include "appserver/demo/demodatabase.h"
#include "protocol/contract.h"
#include "protocol/datapacket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>

namespace qadrex::nettest {

using protocol::Value;

QString ServerProcess::executable() {
    // CTest names the build tree; run by hand, appserver lies beside the test binary itself.
    if (qEnvironmentVariableIsSet("QADREX_BINARY_DIR"))
        return qEnvironmentVariable("QADREX_BINARY_DIR") + QStringLiteral("/bin/appserver");
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/appserver");
}

void ensureApplication() {
    // Sockets and processes want an application object; the tests have no main of their own.
    static int argc = 1;
    static char name[] = "appserver_net_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

ServerProcess::ServerProcess(const QStringList& extraArgs, const QString& logFile) {
    ensureApplication();
    m_process.setProgram(executable());
    m_process.setArguments(QStringList{QStringLiteral("--database"), databasePath(),
                                       QStringLiteral("--socket-port"), QStringLiteral("0"),
                                       QStringLiteral("--supertcp-port"), QStringLiteral("0")} +
                           extraArgs);
    // The server's log goes to the test's output, unless a test wants to read it.
    m_process.setProcessChannelMode(logFile.isEmpty() ? QProcess::ForwardedErrorChannel
                                                      : QProcess::SeparateChannels);
    if (!logFile.isEmpty())
        m_process.setStandardErrorFile(logFile);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << executable().toStdString();
        return;
    }
    // The server prints its ports, then "ready".
    QDeadlineTimer deadline(60000);
    static const QRegularExpression portLine(QStringLiteral("^(socket|supertcp) port=(\\d+)$"),
                                             QRegularExpression::MultilineOption);
    while (!m_output.contains(QStringLiteral("\nready")) && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    }
    auto it = portLine.globalMatch(m_output);
    while (it.hasNext()) {
        const auto m = it.next();
        (m.captured(1) == u"socket" ? m_socketPort : m_superTcpPort) = quint16(m.captured(2).toUInt());
    }
    if (m_socketPort == 0 || m_superTcpPort == 0)
        ADD_FAILURE() << "server did not report its ports: " << m_output.toStdString()
                      << QString::fromUtf8(m_process.readAllStandardError()).toStdString();
}

ServerProcess::~ServerProcess() {
    stop();
}

int ServerProcess::stop(int signal) {
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitCode();
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
        return -1;
    }
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int ServerProcess::runCommand(const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(executable(), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

QString demoUser() {
    return demo::demoAccounts().constFirst().user;
}

QString demoPassword() {
    return demo::demoAccounts().constFirst().password;
}

std::unique_ptr<appserver::SyncClient> ServerProcess::socketClient(bool selectDatabase, bool signIn) {
    auto c = std::make_unique<appserver::SyncClient>();
    c->connectTo(QStringLiteral("127.0.0.1"), m_socketPort);
    if (selectDatabase) {
        std::vector<Value> identity;
        for (const char* s :
             {"qadrex_q", "仓储管理(查询端)", "1.0.0.1", "001122334455", "qadrex_q", "sa", "PC1"})
            identity.push_back(Value::wideString(QString::fromUtf8(s)));
        c->dispatch(QStringLiteral("setdbname"), {Value::array(std::move(identity)), Value::integer(0)});
        if (signIn) {
            EXPECT_EQ(c->signIn(false, demoUser(), demoPassword()), 0);
        }
    }
    return c;
}

std::unique_ptr<appserver::SyncClient> ServerProcess::superTcpClient(bool signOn, bool signIn) {
    auto c = std::make_unique<appserver::SyncClient>();
    c->connectTo(QStringLiteral("127.0.0.1"), m_superTcpPort);
    if (signOn) {
        EXPECT_TRUE(login(*c, userInfoFor(c->clientId())));
        if (signIn) {
            EXPECT_EQ(c->signIn(true, demoUser(), demoPassword()), 0);
        }
    }
    return c;
}

QString scrambleForTest(const QByteArray& data, const QString& key, int start) {
    const QByteArray k = key.toUtf8();
    uint a = uint(start);
    QString out = QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    for (qsizetype i = 0; i < data.size(); ++i) {
        a = ((a + uchar(data[i])) % 255u) ^ uchar(k[i % k.size()]);
        out += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    }
    return out.toUpper();
}

protocol::UserInfo userInfoFor(const QUuid& clientId) {
    protocol::UserInfo u;
    u.sessionId = clientId.toString();
    u.softlb = QStringLiteral("qadrex_q");
    u.softVer = QStringLiteral("1.0.0.1");
    u.computerName = QStringLiteral("PC1");
    u.databaseName = QStringLiteral("qadrex_q");
    u.mac = QStringLiteral("00-11-22-33-44-55");
    u.protocol = QStringLiteral("SUPERTCP");
    u.userIdentity = scrambleForTest(u.softlb.toUtf8(), u.sessionId);
    return u;
}

bool login(appserver::SyncClient& client, const protocol::UserInfo& info) {
    const auto answer = client.service(protocol::names::kLnService, QStringLiteral("LoginApp"),
                                       {{QStringLiteral("UserInfo"), protocol::toValue(info)}});
    return answer.value(QStringLiteral("Result")).toBool();
}

namespace {

class RowCollector : public protocol::DataPacketVisitor {
public:
    QList<protocol::FieldDef> fields;
    QList<QStringList> rows;
    void onFields(const QList<protocol::FieldDef>& f) override { fields = f; }
    void onRowBegin() override { rows.append(QStringList()); }
    void onNull(int) override { rows.last() << QStringLiteral("<null>"); }
    void onInt(int, std::int64_t v) override { rows.last() << QString::number(v); }
    void onDouble(int, double v) override { rows.last() << QString::number(v); }
    void onBool(int, bool v) override {
        rows.last() << (v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void onText(int, QByteArrayView utf8) override { rows.last() << QString::fromUtf8(utf8); }
    void onBytes(int, QByteArrayView b) override {
        rows.last() << QString::fromLatin1(b.toByteArray().toHex());
    }
};

} // namespace

QList<QStringList> packetRows(const QByteArray& packet, QList<protocol::FieldDef>* fields) {
    RowCollector c;
    protocol::readDataPacket(packet, c);
    if (fields)
        *fields = c.fields;
    return c.rows;
}

} // namespace qadrex::nettest
