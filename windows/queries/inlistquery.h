#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

/** The states of the warehouse-in list's status list, in list order. */
enum class InStatus { PreAllocated, Received, InStock, ShippedOut, PreAllocatedAndInStock, All };

/** What the warehouse-in list query is built from: the top bar and the forwarder picker. */
struct InListFilter {
    QDate from;
    QDate to;
    InStatus status = InStatus::PreAllocatedAndInStock;
    /** The id of the forwarder the picker names; none (全部) selects every id of forwarderIds. */
    std::optional<int> forwarderId;
    QList<int> forwarderIds;
};

/** The items of the warehouse-in status list, in the order of InStatus. */
QStringList InStatusItems();

/** The label between the two date pickers, naming the date column the status filters on. */
QString InListDateLabel(InStatus status);

/** Builds the warehouse-in list query, ordered by the expected-arrival date. */
QString InListQuery(const InListFilter& filter);

/** Print categories whose plan names the list-print menus offer. */
inline const QString kInListPrintCategory = QStringLiteral("货代进仓列表打印");
inline const QString kOutListPrintCategory = QStringLiteral("货代出仓列表打印");
inline const QString kPackingListCategory = QStringLiteral("装箱单");

/** Lists the distinct plan names of a print category; ordinaryOnly keeps plans of kind 0 only. */
QString PlanNamesQuery(const QString& category, bool ordinaryOnly);

} // namespace qadrex
