#pragma once

#include "appserver/net/syncclient.h"
#include "protocol/contract.h"
#include "protocol/datapacket.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

namespace qadrex::nettest {

/** Creates the application object sockets and processes need, once. */
void ensureApplication();

/** A real appserver process on free loopback ports with a fresh database file. */
class ServerProcess {
public:
    /** Starts the server; with a log file its standard error goes there instead of ours. */
    explicit ServerProcess(const QStringList& extraArgs = {}, const QString& logFile = {});
    ~ServerProcess();

    quint16 socketPort() const { return m_socketPort; }
    quint16 superTcpPort() const { return m_superTcpPort; }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("server.db")); }
    QString output() const { return m_output; }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    /** Sends the signal (SIGTERM by default), then waits; the exit code (-1 when it had to be killed). */
    int stop(int signal = SIGTERM);
    /** Runs the appserver executable with these arguments to completion; its exit code and output. */
    static int runCommand(const QStringList& args, QString* output = nullptr);
    static QString executable();

    /** A client on the socket port with a database selected (SQL-command form) and signed in. */
    std::unique_ptr<appserver::SyncClient> socketClient(bool selectDatabase = true, bool signIn = true);
    /** A client on the supertcp port, signed on with a valid identity and signed in. */
    std::unique_ptr<appserver::SyncClient> superTcpClient(bool login = true, bool signIn = true);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_output;
    quint16 m_socketPort = 0;
    quint16 m_superTcpPort = 0;
};

/** The client's identity text: start byte, then per byte ((a + d) mod 255) xor key char, in hex. */
QString scrambleForTest(const QByteArray& data, const QString& key, int start = 0x5A);
/** A TUserInfo filled as the client does at sign-on. */
protocol::UserInfo userInfoFor(const QUuid& clientId);
/** The demo account tests sign in with. */
QString demoUser();
QString demoPassword();

/** Signs on over LnService.LoginApp; the accepted flag. */
bool login(appserver::SyncClient& client, const protocol::UserInfo& info);

/** The rows of a data packet as text, null as "<null>", for comparisons. */
QList<QStringList> packetRows(const QByteArray& packet, QList<protocol::FieldDef>* fields = nullptr);

} // namespace qadrex::nettest
