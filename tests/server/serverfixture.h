#pragma once

#include "core/scripteddialogs.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qadrex::testing {

/** Creates the QApplication the link and the reporter need, once. */
void ensureApplication();

/** Runs the event loop until done() holds or timeoutMs passed; done()'s last answer. */
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

/** A real appserver process on free loopback ports with a fresh database file. */
class AppServer {
public:
    /** kind: "sql" (SQL-command server) or "provider". */
    explicit AppServer(const QString& kind, const QStringList& extraArgs = {});
    ~AppServer();

    quint16 socketPort() const { return m_socketPort; }
    quint16 superTcpPort() const { return m_superTcpPort; }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("server.db")); }
    bool start();
    void stop();
    /** Stops and starts again on the same ports and database. */
    bool restart();
    /** Pushes a message through the operator command; the number of sessions reached (-1 on failure). */
    int sendMessage(const QString& to, const QString& from, const QString& text);
    static QString binDir();

private:
    QString m_kind;
    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_socketPort = 0;
    quint16 m_superTcpPort = 0;
};

/** Connection settings of one test run: transport and the server to reach. */
struct LinkSetup {
    bool superTcp = false;
    QString kind = QStringLiteral("sql");
};

/** Fills Session and IsSuperTcp for a connection to server over the transport. */
void prepareSession(const AppServer& server, bool superTcp);

/** The demo account the tests sign in with. */
inline const QString kDemoUser = QStringLiteral("yuanhang");
inline const QString kDemoPassword = QStringLiteral("Yh2024demo");

/** Creates rdm (which connects) and signs in with the demo account; false when either fails. */
bool ConnectSignedIn();

} // namespace qadrex::testing
