#include "linkerrors.h"

namespace qadrex {

void throwRemote(const QString& remoteClass, const QString& message) {
    if (remoteClass == remoteclass::kSqlError)
        throw SqlError(message);
    if (remoteClass == remoteclass::kSessionNotFound)
        throw SessionNotFoundError(remoteClass, message);
    throw RemoteError(remoteClass, message);
}

} // namespace qadrex
