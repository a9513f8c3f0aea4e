#include "sqltext.h"

#include "core/text.h"

#include <QStringList>

namespace qadrex {

QString ForwarderIdList(const QList<int>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (const int id : ids) {
        parts.append(QString::number(id));
    }
    return parts.join(QLatin1Char(','));
}

QString ForwarderIdCondition(const QList<int>& ids) {
    return QStringLiteral(" and hdid in(") + ForwarderIdList(ids) + QStringLiteral(")");
}

QString ForwarderPickerCondition(std::optional<int> forwarderId, const QList<int>& ids) {
    if (!forwarderId) {
        return ForwarderIdCondition(ids);
    }
    return QStringLiteral(" and hdid=") + QString::number(*forwarderId);
}

QString SqlDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqlPickerDate(const std::optional<QDate>& date, bool upperBound) {
    if (date) {
        return SqlDate(*date);
    }
    return upperBound ? QStringLiteral("2050-12-31") : QStringLiteral("1899-12-31");
}

QString SqlLiteral(const QString& text) {
    return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\'');
}

} // namespace qadrex
