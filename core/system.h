#pragma once

#include <QString>

namespace qadrex {

/** Returns the computer name: the host name without domain, upper case, at most 15 characters. */
QString GetComputerNameText();

/** Returns the folder for temporary files, ending in "/". */
QString TempFolder();

/**
 * Returns the user's private settings folder ($XDG_CONFIG_HOME/qadrex/, else ~/.config/qadrex/),
 * ending in "/": created with mode 0700 when missing, a mode of the user's own folder that lets
 * others in is tightened to 0700. Returns "" when the folder cannot be made or is not a private
 * folder of this user (a link, or another owner), so nothing is read from or written to it.
 */
QString SettingsFolder();

/** Where SettingsFolder lies, ending in "/", whether or not it can be used (for messages). */
QString SettingsFolderPath();

/** The message shown when a settings file could not be saved (fileName may be ""). */
QString SettingsSaveFailureText(const QString& fileName);

/** Returns the computer name followed by the current time as "yyyyMMddhhmmss". */
QString TimestampName();

/** Returns the program's title: its file name without extension. */
QString ApplicationTitle();

} // namespace qadrex
