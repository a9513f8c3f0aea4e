#include "outlistqueries.h"

#include "sqltext.h"

namespace qadrex {

namespace {

const QString kOutKinds = QStringLiteral(" and (xhlb='装箱出仓' or xhlb='提货出仓')");

QString StatusLimit(bool allStatuses) {
    return allStatuses ? QString() : QStringLiteral(" and xhzt<4");
}

// column='text' for an exact search, charindex('text',column)>0 for a contained one.
QString Match(const QString& column, const QString& text, bool exact) {
    if (exact) {
        return column + QStringLiteral("=") + SqlLiteral(text);
    }
    return QStringLiteral("charindex(") + SqlLiteral(text) + QStringLiteral(",") + column +
           QStringLiteral(")>0");
}

} // namespace

bool AllContainerStatusesOn(const QString& value) {
    return value == QStringLiteral("是");
}

QStringList ContainerDateKindItems() {
    return {QStringLiteral("预配日期"), QStringLiteral("进场日期"), QStringLiteral("装箱日期"),
            QStringLiteral("出场日期")};
}

QStringList ContainerStatusItems(bool allStatuses) {
    QStringList items{QStringLiteral("全部"), QStringLiteral("预配箱"), QStringLiteral("进场箱"),
                      QStringLiteral("装箱确认箱")};
    if (allStatuses) {
        items << QStringLiteral("审核箱") << QStringLiteral("出场箱");
    }
    return items;
}

ContainerDateKind DateKindForStatus(ContainerStatus status) {
    switch (status) {
    case ContainerStatus::All:
    case ContainerStatus::PreAllocated:
        return ContainerDateKind::PreAllocation;
    case ContainerStatus::GateIn:
        return ContainerDateKind::GateIn;
    case ContainerStatus::StuffingConfirmed:
    case ContainerStatus::Audited:
        return ContainerDateKind::Stuffing;
    case ContainerStatus::GateOut:
        break;
    }
    return ContainerDateKind::GateOut;
}

QString ContainerStatusText(int xhzt) {
    static const char* const texts[] = {"临时箱", "预配箱", "进场箱", "装箱确认箱", "审核箱", "出场箱"};
    if (xhzt < 0 || xhzt > 5) {
        return {};
    }
    return QString::fromUtf8(texts[xhzt]);
}

QString OutListQuery(const OutListFilter& filter) {
    static const char* const dateColumns[] = {"yprq", "jcrq", "zxrq", "ccrq"};
    QString sql = QStringLiteral("select * from vwxh where ") +
                  QLatin1String(dateColumns[static_cast<int>(filter.dateKind)]) +
                  QStringLiteral(" between '") + SqlDate(filter.from) + QStringLiteral("' and '") +
                  SqlDate(filter.to) + QStringLiteral(" 23:59:59'") + kOutKinds;
    switch (filter.status) {
    case ContainerStatus::All:
        // Temporary containers (status 0) are part of the list unless every status is on.
        sql += filter.allStatuses ? QString() : QStringLiteral(" and xhzt<=3");
        break;
    case ContainerStatus::PreAllocated:
    case ContainerStatus::GateIn:
    case ContainerStatus::StuffingConfirmed:
    case ContainerStatus::Audited:
    case ContainerStatus::GateOut:
        sql += QStringLiteral(" and xhzt=") + QString::number(static_cast<int>(filter.status));
        break;
    }
    return sql + ForwarderPickerCondition(filter.forwarderId, filter.forwarderIds) +
           QStringLiteral(" order by ") + kOutOrder;
}

std::optional<QString> ContainerSearchQuery(ContainerSearchField field, const QString& text, bool exact,
                                            bool allStatuses, const QList<int>& forwarderIds) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString sql;
    switch (field) {
    case ContainerSearchField::ContainerNumber:
        sql = QStringLiteral("select * from vwxh where ") + Match(QStringLiteral("xh"), text, exact) +
              QStringLiteral(" and xhzt>0 ") + StatusLimit(allStatuses);
        break;
    case ContainerSearchField::InNumber:
        sql = QStringLiteral("select * from vwxh where xhzt>0") + StatusLimit(allStatuses) +
              QStringLiteral(
                  " and exists(select xhid from cc,jc where jc.jcid=cc.jcid and cc.xhid=vwxh.xhid and ") +
              Match(QStringLiteral("jcbh"), text, exact) + QStringLiteral(")");
        break;
    case ContainerSearchField::BillOfLading:
        sql = QStringLiteral("select * from vwxh where xhzt>0") + StatusLimit(allStatuses) +
              QStringLiteral(" and exists(select xhid from cc where cc.xhid=vwxh.xhid and ") +
              Match(QStringLiteral("tdh"), text, exact) + QStringLiteral(")");
        break;
    }
    return sql + kOutKinds + ForwarderIdCondition(forwarderIds) + QStringLiteral(" order by ") + kOutOrder;
}

QString ContainerLinesQuery(qint64 xhid) {
    return QStringLiteral("select * from vwcc where xhid=") + QString::number(xhid) +
           QStringLiteral(" order by x,tdh");
}

QString NoContainerLinesQuery() {
    return QStringLiteral("select * from vwcc where xhid=0");
}

} // namespace qadrex
