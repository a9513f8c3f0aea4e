#pragma once

#include "datatable.h"

#include <QString>
#include <vector>

namespace qadrex {

/** A local index definition: fields joined by ";", which of them sort descending, text case. */
struct IndexDef {
    QString name;
    QString fields;
    QString descFields;
    bool caseInsensitive = false;
    bool operator==(const IndexDef&) const = default;
};

/** One sort key resolved against a table. */
struct SortKey {
    int column = 0;
    bool descending = false;
    bool caseInsensitive = false;
};

/** Resolves the field names of a definition; raises DataSetError for a field the table lacks. */
std::vector<SortKey> resolveSortKeys(const DataTable& table, const IndexDef& def);

/**
 * The rows of the table in index order, as a stable permutation of row numbers. Nulls come
 * first, numbers and dates compare by value, text by code point (folded case when asked).
 */
std::vector<int> sortedRows(const DataTable& table, const std::vector<SortKey>& keys);

/** Compares two rows of one column the way an index does, ascending; -1, 0 or 1. */
int compareCells(const Column& column, int a, int b, bool caseInsensitive);

/** Compares UTF-8 texts by code point, folding case when asked; -1, 0 or 1. */
int compareText(QByteArrayView a, QByteArrayView b, bool caseInsensitive);

} // namespace qadrex
