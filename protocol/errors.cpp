#include "errors.h"

#include <utility>

namespace qadrex {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

RemoteError::RemoteError(QString remoteClass, QString message)
    : Error(std::move(message)), m_remoteClass(std::move(remoteClass)) {}

} // namespace qadrex
