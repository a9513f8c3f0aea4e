#pragma once

#include "serversettings.h"

#include <QString>

namespace qadrex::appserver {

/**
 * Runs the server until SIGINT or SIGTERM: creates the demo database when the file is missing,
 * listens, prints the ports and the demo accounts. Returns the process exit code.
 */
int runServer(const ServerSettings& settings);

/** Writes one line of UTF-8 text to standard output at once. */
void printLine(const QString& text);

} // namespace qadrex::appserver
