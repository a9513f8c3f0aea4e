#include "linkerrors.h"

namespace qadrex {

void throwRemote(const QString& remoteClass, const QString& message, bool viaChannel) {
    if (remoteClass == remoteclass::kSessionNotFound)
        throw SessionNotFoundError(remoteClass, message);
    if (remoteClass == remoteclass::kSqlError) {
        if (viaChannel)
            throw ChannelSqlError(message);
        throw SqlError(message);
    }
    if (viaChannel)
        throw ChannelRemoteError(remoteClass, message);
    throw RemoteError(remoteClass, message);
}

} // namespace qadrex
