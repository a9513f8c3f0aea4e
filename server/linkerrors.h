#pragma once

#include "protocol/errors.h"

namespace qadrex {

/** The socket connection of the socket transport could not be made or was lost. */
class SocketConnectionError : public TransportError {
public:
    using TransportError::TransportError;
    QString className() const override { return QStringLiteral("ESocketConnectionError"); }
};

/**
 * A call of the supertcp channel failed in the channel itself: no connection, a full server
 * queue, no answer in time or an answer too large. The message is one of the channel's texts.
 */
class ChannelError : public TransportError {
public:
    using TransportError::TransportError;
    QString className() const override { return QStringLiteral("EChannelError"); }
};

/** The socket under the supertcp channel failed while a call was on its way. */
class ChannelSocketError : public TransportError {
public:
    using TransportError::TransportError;
    QString className() const override { return QStringLiteral("EChannelSocketError"); }
};

/** The server no longer knows the supertcp session; a new login is needed. */
class SessionNotFoundError : public RemoteError {
public:
    using RemoteError::RemoteError;
    QString className() const override { return QStringLiteral("ESessionNotFound"); }
};

/** Marks an error the server raised that the supertcp channel carried back to us. */
class ServerCallError {
public:
    virtual ~ServerCallError() = default;
};

/** The database refused a statement sent over the supertcp channel. */
class ChannelSqlError : public SqlError, public ServerCallError {
public:
    using SqlError::SqlError;
};

/** The server refused a call made over the supertcp channel. */
class ChannelRemoteError : public RemoteError, public ServerCallError {
public:
    using RemoteError::RemoteError;
};

/** Texts of the channel's own failures, as the error translation knows them. */
namespace channeltext {
inline const QString kNoConnection = QStringLiteral("No connection available");
inline const QString kQueueFull = QStringLiteral("Server queue full");
inline const QString kTimeout = QStringLiteral("Timeout waiting for response");
inline const QString kTooLarge = QStringLiteral("Message from server too large");
} // namespace channeltext

/** The server's error classes the client treats specially. */
namespace remoteclass {
inline const QString kSessionNotFound = QStringLiteral("ESessionNotFound");
inline const QString kSqlError = QStringLiteral("ESqlError");
inline const QString kQueueFull = QStringLiteral("EServerQueueFull");
inline const QString kTooLarge = QStringLiteral("EMessageTooLarge");
} // namespace remoteclass

/**
 * Raises the typed error for a remote exception: SqlError, SessionNotFoundError or RemoteError;
 * viaChannel picks the supertcp channel's variants.
 */
[[noreturn]] void throwRemote(const QString& remoteClass, const QString& message, bool viaChannel = false);

} // namespace qadrex
