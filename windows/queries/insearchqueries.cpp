#include "insearchqueries.h"

#include "core/checks.h"
#include "core/text.h"
#include "sqltext.h"

namespace qadrex {

namespace {

QString SearchEnd(const QList<int>& ids) {
    return ForwarderIdCondition(ids) + QStringLiteral(" order by ") + kInOrder;
}

// The end of a day: a range that ends on a date takes in everything of that date.
const QString kEndOfDay = QStringLiteral(" 23:59:59");

// column='text' for an exact search, column like '%text%' for a contained one. "%" and "_" stay
// wildcards as typed; "[" would open a character class, so it is bracketed to match itself.
QString Match(const QString& column, const QString& text, bool exact) {
    if (exact) {
        return column + QStringLiteral("=") + SqlLiteral(text);
    }
    QString pattern = QuoteSql(text);
    pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));
    return column + QStringLiteral(" like '%") + pattern + QStringLiteral("%'");
}

} // namespace

QStringList InNumberStatusItems() {
    return {QStringLiteral("预配"), QStringLiteral("库存"), QStringLiteral("出仓"),
            QStringLiteral("预配和库存"), QStringLiteral("全部")};
}

QString InNumberDateLabel(InNumberStatus status) {
    switch (status) {
    case InNumberStatus::PreAllocated:
    case InNumberStatus::PreAllocatedAndInStock:
        return QStringLiteral("<=预进日期<=");
    case InNumberStatus::InStock:
    case InNumberStatus::ShippedOut:
    case InNumberStatus::All:
        break;
    }
    return QStringLiteral("<=进仓日期<=");
}

std::optional<QString> InNumberSearchQuery(const InNumberSearch& search) {
    if (search.text.isEmpty()) {
        return std::nullopt;
    }
    QString sql = QStringLiteral("select * from vwjc2 where ") +
                  Match(QStringLiteral("jcbh"), search.text, search.exact) +
                  ForwarderIdCondition(search.forwarderIds);
    QString dateColumn = QStringLiteral("jcrq");
    switch (search.status) {
    case InNumberStatus::PreAllocated:
        sql += QStringLiteral(" and jcqr=0 and kcjs>0");
        dateColumn = QStringLiteral("yjrq");
        break;
    case InNumberStatus::InStock:
        sql += QStringLiteral(" and jcqr=1 and kcjs>0");
        break;
    case InNumberStatus::ShippedOut:
        sql += QStringLiteral(" and jcqr=1 and kcjs=0");
        break;
    case InNumberStatus::PreAllocatedAndInStock:
        sql += QStringLiteral(" and kcjs>0");
        dateColumn = QStringLiteral("yjrq");
        break;
    case InNumberStatus::All:
        break;
    }
    if (search.from) {
        sql += QStringLiteral(" and ") + dateColumn + QStringLiteral(">='") + SqlDate(*search.from) +
               QStringLiteral("'");
    }
    if (search.to) {
        sql += QStringLiteral(" and ") + dateColumn + QStringLiteral("<='") + SqlDate(*search.to) +
               kEndOfDay + QStringLiteral("'");
    }
    return sql + QStringLiteral(" order by ") + kInOrder;
}

std::optional<QString> GoodsSearchQuery(const std::optional<QDate>& from, const std::optional<QDate>& to,
                                        const QString& goodsName, const QString& articleNumber,
                                        const QList<int>& forwarderIds) {
    if (goodsName.isEmpty() && articleNumber.isEmpty()) {
        return std::nullopt;
    }
    QString sql = QStringLiteral("select * from vwjc2 where yjrq between '") + SqlPickerDate(from, false) +
                  QStringLiteral("' and '") + SqlPickerDate(to, true) + kEndOfDay + QStringLiteral("'");
    if (!goodsName.isEmpty()) {
        sql += QStringLiteral(" and hwmc=") + SqlLiteral(goodsName);
    }
    if (!articleNumber.isEmpty()) {
        sql += QStringLiteral(" and hh=") + SqlLiteral(articleNumber);
    }
    return sql + SearchEnd(forwarderIds);
}

std::optional<QString> DeliverySearchQuery(const std::optional<QDate>& from, const std::optional<QDate>& to,
                                           const QString& text, const QList<int>& forwarderIds) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("select * from vwjc2 where yjrq between '") + SqlPickerDate(from, false) +
           QStringLiteral("' and '") + SqlPickerDate(to, true) + kEndOfDay + QStringLiteral("' and hz=") +
           SqlLiteral(text) + SearchEnd(forwarderIds);
}

std::optional<QString> InTextSearchQuery(InTextField field, const QString& text, bool exact,
                                         const QList<int>& forwarderIds) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString column;
    switch (field) {
    case InTextField::ShippingMarks:
        column = QStringLiteral("mt");
        break;
    case InTextField::Contract:
        column = QStringLiteral("hth");
        break;
    case InTextField::Remark:
        column = QStringLiteral("bz2");
        break;
    case InTextField::ArticleNumber:
        column = QStringLiteral("hh");
        break;
    }
    return QStringLiteral("select * from vwjc2 where ") + Match(column, text, exact) +
           SearchEnd(forwarderIds);
}

QStringList QuantityItems() {
    return {QStringLiteral("件数"),     QStringLiteral("库存件数"), QStringLiteral("毛重"),
            QStringLiteral("库存毛重"), QStringLiteral("体积"),     QStringLiteral("库存体积")};
}

QStringList ComparisonItems() {
    return {QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<=")};
}

std::optional<QString> QuantitySearchQuery(QuantityColumn column, Comparison comparison, const QString& value,
                                           const QList<int>& forwarderIds) {
    // The value goes into the statement as it is typed, so it must be a plain number.
    if (!IsFloat(value)) {
        return std::nullopt;
    }
    static const char* const columns[] = {" js", " kcjs", " mz", " kcmz", " tj", " kctj"};
    const QString op = ComparisonItems().at(static_cast<int>(comparison));
    return QStringLiteral("select * from vwjc2 where ") + QLatin1String(columns[static_cast<int>(column)]) +
           op + value.trimmed() + SearchEnd(forwarderIds);
}

} // namespace qadrex
