#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

/** The states of the 进仓编号 search's status list, in list order. */
enum class InNumberStatus { PreAllocated, InStock, ShippedOut, PreAllocatedAndInStock, All };

/** The items of the 进仓编号 search's status list, in the order of InNumberStatus. */
QStringList InNumberStatusItems();

/** The label between the 进仓编号 search's date pickers for a status. */
QString InNumberDateLabel(InNumberStatus status);

/** The 进仓编号 search: number text, exact or contained, status and two optional date bounds. */
struct InNumberSearch {
    QString text;
    bool exact = true;
    InNumberStatus status = InNumberStatus::All;
    /** Bounds whose picker is ticked; an unset bound adds no condition. */
    std::optional<QDate> from;
    std::optional<QDate> to;
    QList<int> forwarderIds;
};

/** Builds the 进仓编号 search; nullopt when the text is empty. */
std::optional<QString> InNumberSearchQuery(const InNumberSearch& search);

/**
 * Builds the goods search over the expected-arrival date (unticked bounds cover everything) by goods
 * name and/or article number; nullopt when both are empty.
 */
std::optional<QString> GoodsSearchQuery(const std::optional<QDate>& from, const std::optional<QDate>& to,
                                        const QString& goodsName, const QString& articleNumber,
                                        const QList<int>& forwarderIds);

/** Builds the delivering-party search; nullopt when the text is empty. */
std::optional<QString> DeliverySearchQuery(const std::optional<QDate>& from, const std::optional<QDate>& to,
                                           const QString& text, const QList<int>& forwarderIds);

/** The text columns a warehouse-in search can match on its own. */
enum class InTextField { ShippingMarks, Contract, Remark, ArticleNumber };

/** Builds an exact (=) or contained (like) search on one text column; nullopt when the text is empty. */
std::optional<QString> InTextSearchQuery(InTextField field, const QString& text, bool exact,
                                         const QList<int>& forwarderIds);

/** The quantity columns of the quantity search, in list order. */
enum class QuantityColumn { Pieces, StockPieces, GrossWeight, StockGrossWeight, Volume, StockVolume };

/** The comparisons of the quantity search, in list order. */
enum class Comparison { Equal, AtLeast, AtMost };

/** The items of the quantity list, in the order of QuantityColumn. */
QStringList QuantityItems();

/** The items of the comparison list, in the order of Comparison. */
QStringList ComparisonItems();

/** Builds the quantity search; nullopt when value is not a number. */
std::optional<QString> QuantitySearchQuery(QuantityColumn column, Comparison comparison, const QString& value,
                                           const QList<int>& forwarderIds);

} // namespace qadrex
