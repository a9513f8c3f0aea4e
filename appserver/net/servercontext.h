#pragma once

#include "accounts.h"
#include "serversettings.h"
#include "sessionregistry.h"
#include "sqlwork.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <atomic>

namespace qadrex::appserver {

class Connection;

/** What every connection thread shares: the settings (read-only), the sessions, the counters. */
struct ServerContext {
    ServerSettings settings;
    SessionRegistry sessions;
    QString operatorToken;
    SignInThrottle signInThrottle;
    bool tls = false;
    QSslConfiguration tlsConfiguration; // certificate and key of the server when tls
    std::atomic<int> activeConnections{0};
    std::atomic<int> nextConnectionNumber{1};
    // Live connections; a connection leaves this set (under the mutex) before it is destroyed,
    // so posting to the members while holding the mutex is safe.
    QMutex connectionsMutex;
    QSet<Connection*> connections;
    // Every connection's database, so a stop can interrupt the statements they run.
    RunningDatabases databases;

    /** The bounds of each connection's database work. */
    SqlLimits sqlLimits() { return {settings.maxFrameSize, settings.statementTimeoutSeconds, &databases}; }
    // Live connections per client address (under the same mutex), so one address cannot take
    // every place.
    QHash<QString, int> connectionsPerAddress;
};

} // namespace qadrex::appserver
