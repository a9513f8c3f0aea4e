#pragma once

#include <QString>
#include <functional>

namespace qadrex {

class ClientDataSet;

/** Whether RefreshListRow adds the row it reads or replaces the list's current row. */
enum class ListRowMode { Add, Edit };

/**
 * Re-reads one row with keyQuery into scratch and copies it into list: appended for Add, over the
 * current row for Edit. When the query finds nothing an edited row leaves the list. Then
 * showRow runs, so the fields beside the list show the row.
 */
void RefreshListRow(ClientDataSet& scratch, ClientDataSet& list, const QString& keyQuery, ListRowMode mode,
                    const std::function<void()>& showRow);

/** The key of the list's current row; 0 when the list is closed or empty or the row was never stored. */
int CurrentRowKey(ClientDataSet& list, const QString& keyField);

/** Appends an empty row and makes it current; the row shows in the grid at once. */
void AppendEmptyRow(ClientDataSet& list);

} // namespace qadrex
