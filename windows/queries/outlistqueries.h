#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

/** The server parameter that opens the container statuses 审核箱 and 出场箱 to forwarders. */
inline const QString kAllContainerStatusesParam = QStringLiteral("rsql_allxhzt");

/** True when the "rsql_allxhzt" parameter's value switches every container status on. */
bool AllContainerStatusesOn(const QString& value);

/** The container list's date kinds, in list order. */
enum class ContainerDateKind { PreAllocation, GateIn, Stuffing, GateOut };

/** The container list's status filters, in list order (the last two only with every status on). */
enum class ContainerStatus { All, PreAllocated, GateIn, StuffingConfirmed, Audited, GateOut };

/** The items of the date-kind list, in the order of ContainerDateKind. */
QStringList ContainerDateKindItems();

/** The items of the container status list: four, or six when every status is on. */
QStringList ContainerStatusItems(bool allStatuses);

/** The date kind the status list moves to when a status is chosen. */
ContainerDateKind DateKindForStatus(ContainerStatus status);

/** The text shown for a container status number; "" for any other value. */
QString ContainerStatusText(int xhzt);

/** What the container list query is built from: the top bar and the forwarder picker. */
struct OutListFilter {
    QDate from;
    QDate to;
    ContainerDateKind dateKind = ContainerDateKind::PreAllocation;
    ContainerStatus status = ContainerStatus::All;
    /** Whether "rsql_allxhzt" switches every container status on. */
    bool allStatuses = false;
    /** The id of the forwarder the picker names; none (全部) selects every id of forwarderIds. */
    std::optional<int> forwarderId;
    QList<int> forwarderIds;
};

/** Builds the container list query. */
QString OutListQuery(const OutListFilter& filter);

/** The fields a container search can look for. */
enum class ContainerSearchField { ContainerNumber, InNumber, BillOfLading };

/** Builds a container search, exact or contained; nullopt when the text is empty. */
std::optional<QString> ContainerSearchQuery(ContainerSearchField field, const QString& text, bool exact,
                                            bool allStatuses, const QList<int>& forwarderIds);

/** Reads the lines of one container. */
QString ContainerLinesQuery(qint64 xhid);

/** Reads no lines, leaving the line grid empty with its columns. */
QString NoContainerLinesQuery();

} // namespace qadrex
