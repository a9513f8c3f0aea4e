#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex {

/** Position of the first element equal to text (exact, case-sensitive); -1 when none is. */
qsizetype IndexOfText(const QStringList& list, const QString& text);

/**
 * Moves every merge entry that copies or attaches to another merged column after that column's
 * entry, in the four parallel lists at once, so merge runs are known before the columns that
 * follow them. Returns false, leaving the lists as they were, when the merge references form a
 * cycle (no order could satisfy them).
 */
bool OrderMergeEntries(QList<int>& modes, QList<int>& columns, QStringList& keys, QStringList& fields);

} // namespace qadrex
