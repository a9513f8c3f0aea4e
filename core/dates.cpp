#include "dates.h"

#include <QRegularExpression>

namespace qadrex {

QString FormatDate(const QDate& date) {
    return date.toString(QLatin1String(kShortDateFormat));
}

QString FormatDateTime(const QDateTime& dateTime) {
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

std::optional<QDateTime> ParseDateTime(const QString& text) {
    // Like the original toolkit, day and month may have one or two digits and a time may
    // follow the date or stand alone (then the date is the zero date 1899-12-30).
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{4})-(\d{1,2})-(\d{1,2}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const bool hasDate = m.capturedLength(1) > 0;
    const bool hasTime = m.capturedLength(4) > 0;
    if (!hasDate && !hasTime) {
        return std::nullopt;
    }
    QDate date(1899, 12, 30);
    if (hasDate) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid()) {
            return std::nullopt;
        }
    }
    QTime time(0, 0);
    if (hasTime) {
        const QString ms = m.captured(7);
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     ms.isEmpty() ? 0 : ms.leftJustified(3, QLatin1Char('0')).toInt());
        if (!time.isValid()) {
            return std::nullopt;
        }
    }
    return QDateTime(date, time);
}

} // namespace qadrex
