#include "serverlog.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>

namespace qadrex::appserver {

namespace {

std::atomic<int> g_level{int(LogLevel::Info)};
QMutex g_mutex;
constexpr qsizetype kMaxSqlInLog = 200;

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Warning:
        return "WARN";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Debug:
        return "DEBUG";
    }
    return "";
}

} // namespace

void setLogLevel(LogLevel level) {
    g_level = int(level);
}

bool logEnabled(LogLevel level) {
    return int(level) <= g_level.load();
}

void logLine(LogLevel level, const QString& text) {
    if (!logEnabled(level))
        return;
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                            levelName(level) + ' ' + text.toUtf8() + '\n';
    QMutexLocker lock(&g_mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString sqlForLog(const QString& sql) {
    // Any mention of the password column, however written ([ppp], PPP, wlh.ppp), hides the text.
    static const QRegularExpression password(QStringLiteral("(?<![A-Za-z0-9_])ppp(?![A-Za-z0-9_])"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (password.match(sql).hasMatch())
        return QStringLiteral("<redacted>");
    QString oneLine = sql.simplified();
    if (oneLine.size() > kMaxSqlInLog)
        oneLine = oneLine.left(kMaxSqlInLog) + QStringLiteral("...");
    return oneLine;
}

} // namespace qadrex::appserver
