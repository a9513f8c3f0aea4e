#pragma once

#include "dataset/clientdataset.h"
#include "gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qadrex {

class DataGrid;

/** The name of the local index that title clicks build on a grid's dataset. */
inline const QString kTitleSortIndex = QStringLiteral("abc");

/**
 * Sorts the grid's dataset locally by its marked titles in marking order (index "abc",
 * case-insensitive, "up" markers descending); with no marker the rows return to the query's order.
 * Does nothing for a column without a field.
 */
void SortByTitleMarkers(DataGrid& grid, int column);

/**
 * Appends a column with its title, field, width (designed pixels, scaled by the grid's font),
 * optional display format, title button and footer kind.
 */
GridColumn& AddGridColumn(DataGrid& grid, const QString& caption, const QString& fieldName,
                          const QString& displayFormat, bool titleButton, FooterKind footerKind, int width);

/**
 * Runs reload, which fills the grid's dataset again, and then gives the rows back the order of
 * the marked titles and makes the record with the same value of keyField current again (the
 * position reload chose stays when that record is gone).
 */
void ReloadKeepingView(DataGrid& grid, const QString& keyField, const std::function<void()>& reload);

/**
 * Computes one aggregate per field name (sum, average or count) over a copy of the grid's data and
 * writes it, in each matching column's footer format, into the footers. Needs a footer row.
 */
void ComputeGridFooters(DataGrid& grid, const QStringList& fieldNames, const QList<Aggregate>& operations);

} // namespace qadrex
