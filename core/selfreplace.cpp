#include "processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qadrex {

bool ScheduleSelfReplace(const QString& newFileName) {
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    return ScheduleReplace(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid(),
                           newFileName);
}

bool ScheduleReplace(const QString& programPath, qint64 pid, const QString& newFileName) {
    // Only a plain file name beside the program is accepted, never a path elsewhere.
    if (newFileName.isEmpty() || newFileName.contains(QLatin1Char('/')) ||
        newFileName == QLatin1String(".") || newFileName == QLatin1String("..") || pid <= 0) {
        return false;
    }
    const QFileInfo program(programPath);
    const QDir folder = program.absoluteDir();
    const QString newPath = folder.absoluteFilePath(newFileName);
    if (!QFileInfo(newPath).isFile()) {
        return false;
    }
    const QString target = program.absoluteFilePath();
    const QString scriptPath = folder.absoluteFilePath(QStringLiteral("_deleteme.sh"));
    QFile::remove(scriptPath);

    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "# Puts the new program file in place once the old one has exited.\n"
                       "while kill -0 %1 2>/dev/null; do sleep 1; done\n"
                       "mv -f -- %2 %3 && chmod +x -- %3\n"
                       "rm -f -- %4\n")
            .arg(QString::number(pid), ShellQuote(newPath), ShellQuote(target), ShellQuote(scriptPath));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = script.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written) {
        QFile::remove(scriptPath);
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Low priority and detached, so it outlives the program it waits for.
    if (!QProcess::startDetached(
            QStringLiteral("nice"),
            {QStringLiteral("-n"), QStringLiteral("19"), QStringLiteral("/bin/sh"), scriptPath},
            folder.absolutePath())) {
        QFile::remove(scriptPath);
        return false;
    }
    return true;
}

} // namespace qadrex
