#include "system.h"

#include "text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSysInfo>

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
