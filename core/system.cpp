#include "system.h"

#include "text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qadrex {

QString GetComputerNameText() {
    QString name = QSysInfo::machineHostName();
    // NetBIOS names carry no domain and hold at most 15 characters.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    return name.left(15).toUpper();
}

QString TempFolder() {
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString SettingsFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qadrex/");
}

QString SettingsSaveFailureText(const QString& fileName) {
    const QString name = fileName.isEmpty() ? SettingsFolderPath() : fileName;
    return QStringLiteral("设置保存失败,不能写入") + name + QStringLiteral("!") + QLatin1Char('\n') +
           QStringLiteral("请检查个人设置文件夹") + SettingsFolderPath() +
           QStringLiteral("是否为本用户所有且可以写入.");
}

QString SettingsFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty() || !QDir().mkpath(base)) {
        return {};
    }
    const QString folder = base + QStringLiteral("/qadrex");
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    // lstat: a link planted in place of the folder is refused, never followed.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        return {};
    }
    return folder + QLatin1Char('/');
}

QString TimestampName() {
    return GetComputerNameText() + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString ApplicationTitle() {
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return FileNameOf(QCoreApplication::applicationFilePath(), false);
}

} // namespace qadrex
