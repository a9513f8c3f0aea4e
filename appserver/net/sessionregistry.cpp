#include "sessionregistry.h"

#include "connection.h"

#include <QMetaObject>

namespace qadrex::appserver {

void SessionRegistry::login(const protocol::UserInfo& info, Connection* connection) {
    QMutexLocker lock(&m_mutex);
    m_sessions.insert(QUuid::fromString(info.sessionId), Entry{info, connection});
}

std::optional<protocol::UserInfo> SessionRegistry::find(const QUuid& id, const Connection* connection) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.constFind(id);
    // A session id presented over another connection is treated as unknown: ids travel in the
    // clear, and one client must not act as another.
    if (it == m_sessions.cend() || it->connection != connection)
        return std::nullopt;
    return it->info;
}

void SessionRegistry::setUserName(const QUuid& id, const QString& userName) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(id);
    if (it != m_sessions.end())
        it->info.userName = userName;
}

bool SessionRegistry::logout(const QUuid& id) {
    QMutexLocker lock(&m_mutex);
    return m_sessions.remove(id) > 0;
}

QList<QUuid> SessionRegistry::dropConnection(const Connection* connection) {
    QMutexLocker lock(&m_mutex);
    QList<QUuid> dropped;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->connection == connection) {
            dropped << it.key();
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

int SessionRegistry::post(const protocol::EventMessage& event,
                          const std::function<bool(const protocol::UserInfo&)>& accept) {
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (accept && !accept(it->info))
            continue;
        protocol::EventMessage copy = event;
        copy.clientId = it.key();
        Connection* target = it->connection;
        // Posted while the registry is locked: a connection leaves the registry (under this lock)
        // before it is destroyed, and Qt drops events still queued for a destroyed object.
        QMetaObject::invokeMethod(
            target, [target, copy] { target->sendEvent(copy); }, Qt::QueuedConnection);
        ++count;
    }
    return count;
}

int SessionRegistry::sessionCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}

protocol::EventMessage makeEvent(const QString& name, std::vector<protocol::NamedValue> params) {
    protocol::EventMessage e;
    e.library = protocol::names::kLibrary;
    e.interfaceName = protocol::names::kKeEvents;
    e.event = name;
    e.params = std::move(params);
    return e;
}

} // namespace qadrex::appserver
