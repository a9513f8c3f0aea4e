#pragma once

#include "protocol/contract.h"
#include "protocol/messages.h"

#include <QHash>
#include <QMutex>
#include <QUuid>
#include <functional>
#include <optional>

namespace qadrex::appserver {

class Connection;

/**
 * The signed-on supertcp sessions by SessionID, each bound to the connection it signed on over.
 * Shared by all connection threads; events are handed to the owning connection's thread.
 */
class SessionRegistry {
public:
    /** Adds or replaces the session; the connection receives its events from now on. */
    void login(const protocol::UserInfo& info, Connection* connection);
    /** The session when it exists and belongs to that connection. */
    std::optional<protocol::UserInfo> find(const QUuid& id, const Connection* connection) const;
    void setUserName(const QUuid& id, const QString& userName);
    /** Removes the session; false when it did not exist. */
    bool logout(const QUuid& id);
    /** Removes every session of a closing connection and returns their ids. */
    QList<QUuid> dropConnection(const Connection* connection);

    /**
     * Queues the event to every session the filter accepts (its clientId set per session);
     * returns how many sessions it went to.
     */
    int post(const protocol::EventMessage& event,
             const std::function<bool(const protocol::UserInfo&)>& accept = {});
    int sessionCount() const;

private:
    struct Entry {
        protocol::UserInfo info;
        Connection* connection = nullptr;
    };
    mutable QMutex m_mutex;
    QHash<QUuid, Entry> m_sessions;
};

/** Builds a KeEvents event. */
protocol::EventMessage makeEvent(const QString& name, std::vector<protocol::NamedValue> params);

} // namespace qadrex::appserver
