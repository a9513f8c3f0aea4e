#pragma once

#include "serversettings.h"

#include <QString>

namespace qadrex::appserver {

/** Sets the level below which lines are dropped; lines go to standard error. */
void setLogLevel(LogLevel level);
/** Writes one time-stamped line when level is enabled; safe from any thread. */
void logLine(LogLevel level, const QString& text);
bool logEnabled(LogLevel level);

/**
 * The SQL text as it may appear in a log: shortened, on one line, and replaced by "<redacted>"
 * when it reads or writes the password column ppp.
 */
QString sqlForLog(const QString& sql);

} // namespace qadrex::appserver
