#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qadrex {

/** The forwarder picker's item that stands for every forwarder the user may see. */
inline const QString kAllForwarders = QStringLiteral("全部");

/** The order text of every warehouse-in list and search. */
inline const QString kInOrder = QStringLiteral("yjrq");

/** The order text of every container list and search. */
inline const QString kOutOrder = QStringLiteral("xhzt,jcrq");

/** Writes forwarder ids as decimal integers joined by "," with no spaces, e.g. 12,40,41. */
QString ForwarderIdList(const QList<int>& ids);

/** Returns " and hdid in(<ids>)", the condition that limits a query to the forwarder's own records. */
QString ForwarderIdCondition(const QList<int>& ids);

/**
 * Returns the condition that limits a list to the forwarder picker's choice: one forwarder by its
 * id (two forwarders may share a name), or every id when none is chosen (kAllForwarders).
 */
QString ForwarderPickerCondition(std::optional<int> forwarderId, const QList<int>& ids);

/** Writes a date as "yyyy-MM-dd", the form dates take inside SQL. */
QString SqlDate(const QDate& date);

/**
 * Writes a date picker with a check box: its date when ticked, otherwise "2050-12-31" for an
 * upper bound and "1899-12-31" for a lower one.
 */
QString SqlPickerDate(const std::optional<QDate>& date, bool upperBound);

/** Returns text between single quotes, each apostrophe inside doubled. */
QString SqlLiteral(const QString& text);

} // namespace qadrex
