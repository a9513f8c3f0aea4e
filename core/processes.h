#pragma once

#include <QString>

namespace qadrex {

/** Ends the own process at once with exit code -1, without any clean-up. */
[[noreturn]] void KillSelf();

/** Counts running processes whose executable name or path equals exeName ignoring case; kills them with
 * terminate. */
int KillProcessesByName(const QString& exeName, bool terminate);

/** The peak resident memory (VmHWM) of a running process in KiB; -1 when it cannot be read. */
qint64 PeakResidentKiB(qint64 pid);

/** Quotes text for a POSIX shell: the whole text in single quotes, inner quotes escaped. */
QString ShellQuote(const QString& text);

/** Writes and starts "_deleteme.sh", which puts newFileName (in the program's folder) in place of the program
 * once it has exited. */
bool ScheduleSelfReplace(const QString& newFileName);

/** Like ScheduleSelfReplace for any program file and the process that runs it. */
bool ScheduleReplace(const QString& programPath, qint64 pid, const QString& newFileName);

} // namespace qadrex
