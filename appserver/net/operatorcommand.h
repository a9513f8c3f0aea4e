#pragma once

#include "serversettings.h"

#include <QString>

namespace qadrex::appserver {

/**
 * Sends a message to the sessions of the server running on settings.databasePath, using the
 * port and key that server wrote next to its database. Returns the number of sessions reached;
 * raises qadrex::Error when the server cannot be reached or refuses.
 */
int sendOperatorMessage(const ServerSettings& settings, const QString& to, const QString& from,
                        const QString& text);

} // namespace qadrex::appserver
