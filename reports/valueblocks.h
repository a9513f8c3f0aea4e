#pragma once

#include <QString>
#include <QStringList>

namespace qadrex {

/**
 * Expands the value blocks of a plan's own SQL. A block is the text between "{" and "}": side,
 * column, template and condition separated by ":". Each block becomes its template once per
 * distinct value of the column (on the master view for side "主", else the detail view), joined
 * by ","; the number of values goes to counts and the values themselves to values.
 */
QString ExpandValueBlocks(const QString& ownSql, const QString& masterView, const QString& detailView,
                          const QString& link, const QString& detailFilter, const QString& masterFilter,
                          QStringList& counts, QStringList& values);

/** The query that lists the distinct values of one block. */
QString ValueBlockQuery(const QString& block, const QString& masterView, const QString& detailView,
                        const QString& link, const QString& detailFilter, const QString& masterFilter);

} // namespace qadrex
