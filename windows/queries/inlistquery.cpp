#include "inlistquery.h"

#include "sqltext.h"

namespace qadrex {

QStringList InStatusItems() {
    return {QStringLiteral("预配"), QStringLiteral("进仓"),       QStringLiteral("库存"),
            QStringLiteral("出仓"), QStringLiteral("预配和库存"), QStringLiteral("全部")};
}

QString InListDateLabel(InStatus status) {
    switch (status) {
    case InStatus::PreAllocated:
        return QStringLiteral("<=预进日期<=");
    case InStatus::Received:
    case InStatus::InStock:
    case InStatus::ShippedOut:
        return QStringLiteral("<=进仓日期<=");
    case InStatus::PreAllocatedAndInStock:
    case InStatus::All:
        break;
    }
    return QStringLiteral("<=日期<=");
}

QString InListQuery(const InListFilter& filter) {
    const QString d1 = SqlDate(filter.from);
    const QString d2 = SqlDate(filter.to) + QStringLiteral(" 23:59:59");
    const QString range =
        QStringLiteral(" between '") + d1 + QStringLiteral("' and '") + d2 + QStringLiteral("'");
    QString sql = QStringLiteral("select * from vwjc2 where ");
    switch (filter.status) {
    case InStatus::PreAllocated:
        sql += QStringLiteral("yjrq") + range + QStringLiteral(" and jcqr=0");
        break;
    case InStatus::Received:
        sql += QStringLiteral("jcrq") + range + QStringLiteral(" and jcqr=1");
        break;
    case InStatus::InStock:
        sql += QStringLiteral("jcrq") + range + QStringLiteral(" and jcqr=1 and kcjs>0");
        break;
    case InStatus::ShippedOut:
        sql += QStringLiteral("jcrq") + range + QStringLiteral(" and jcqr=1 and kcjs=0");
        break;
    case InStatus::PreAllocatedAndInStock:
        sql += QStringLiteral("((yjrq") + range + QStringLiteral(" and jcqr=0)or(jcrq") + range +
               QStringLiteral(" and jcqr=1 and kcjs>0))");
        break;
    case InStatus::All:
        sql += QStringLiteral("((yjrq") + range + QStringLiteral(")or(jcrq") + range + QStringLiteral("))");
        break;
    }
    return sql + ForwarderPickerCondition(filter.forwarderId, filter.forwarderIds) +
           QStringLiteral(" order by ") + kInOrder;
}

QString PlanNamesQuery(const QString& category, bool ordinaryOnly) {
    return QStringLiteral("select distinct mc from pp2 where lb=") + SqlLiteral(category) +
           (ordinaryOnly ? QStringLiteral(" and dynamiced=0") : QString()) + QStringLiteral(" order by mc");
}

} // namespace qadrex
