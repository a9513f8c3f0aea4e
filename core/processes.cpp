#include "processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace qadrex {

void KillSelf() {
    std::_Exit(-1);
}

namespace {

// The executable path of a process, or its command name when the link cannot be read.
QString executableOf(const QString& pidDir) {
    QString exe = QFile::symLinkTarget(pidDir + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        // A replaced or removed executable is shown with this suffix.
        const QLatin1String deleted(" (deleted)");
        if (exe.endsWith(deleted)) {
            exe.chop(deleted.size());
        }
        return exe;
    }
    QFile comm(pidDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(comm.readAll()).trimmed();
    }
    return {};
}

} // namespace

qint64 PeakResidentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            bool ok = false;
            const qint64 kib = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kib : -1;
        }
    }
    return -1;
}

int KillProcessesByName(const QString& exeName, bool terminate) {
    if (exeName.isEmpty()) {
        return 0;
    }
    const pid_t self = ::getpid();
    bool killSelf = false;
    int count = 0;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&isPid));
        if (!isPid || pid <= 0) {
            continue;
        }
        const QString exe = executableOf(proc.filePath(entry));
        if (exe.isEmpty()) {
            continue;
        }
        const QString name = QFileInfo(exe).fileName();
        if (name.compare(exeName, Qt::CaseInsensitive) != 0 &&
            exe.compare(exeName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        ++count;
        if (!terminate) {
            continue;
        }
        if (pid == self) {
            killSelf = true; // last, so the others are ended too
        } else {
            ::kill(pid, SIGKILL);
        }
    }
    if (killSelf) {
        KillSelf();
    }
    return count;
}

QString ShellQuote(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace qadrex
