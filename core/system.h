#pragma once

#include <QString>

namespace qadrex {

/** Returns the computer name: the host name without domain, upper case, at most 15 characters. */
QString GetComputerNameText();

/** Returns the folder for temporary files, ending in "/". */
QString TempFolder();

/** Returns the computer name followed by the current time as "yyyyMMddhhmmss". */
QString TimestampName();

/** Returns the program's title: its file name without extension. */
QString ApplicationTitle();

} // namespace qadrex
