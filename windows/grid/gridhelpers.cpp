#include "gridhelpers.h"

#include "datagrid.h"
#include "formatfloat.h"
#include "widgets/fontscale.h"

namespace qadrex {

void SortByTitleMarkers(DataGrid& grid, int column) {
    if (grid.boundFieldName(column).isEmpty()) {
        return;
    }
    if (grid.multiSelect() && !grid.selectedRows().isEmpty()) {
        grid.clearSelection();
    }
    QString fields;
    QString descending;
    for (const DataGrid::MarkedColumn& marked : grid.sortMarkers()) {
        const QString name = grid.boundFieldName(marked.first);
        if (name.isEmpty()) {
            continue;
        }
        fields += name + QLatin1Char(';');
        if (marked.second == SortMarker::Descending) {
            descending += name + QLatin1Char(';');
        }
    }
    fields.chop(1);
    descending.chop(1);

    ClientDataSet* dataSet = grid.dataSet();
    if (dataSet == nullptr || !dataSet->isOpen()) {
        return;
    }
    if (dataSet->hasIndex(kTitleSortIndex)) {
        // Leave the index before deleting it, so the grid never sees a dataset without "abc"
        // while it is still sorted by it (which is how it recognises a reload).
        dataSet->setIndexName(QString());
        dataSet->deleteIndex(kTitleSortIndex);
    }
    if (!fields.isEmpty()) {
        dataSet->addIndex(kTitleSortIndex, fields, descending, true);
        dataSet->setIndexName(kTitleSortIndex);
    }
}

void ReloadKeepingView(DataGrid& grid, const QString& keyField, const std::function<void()>& reload) {
    const QList<DataGrid::MarkedColumn> markers = grid.sortMarkers();
    QVariant key;
    if (ClientDataSet* before = grid.dataSet(); before && before->isOpen() && !before->isEmpty()) {
        if (const std::optional<Field> field = before->findField(keyField)) {
            key = field->value();
        }
    }
    reload();
    ClientDataSet* dataSet = grid.dataSet();
    if (dataSet == nullptr || !dataSet->isOpen()) {
        return;
    }
    if (!markers.isEmpty()) {
        // A reload drops the local sort and the grid its markers; both come back as they were.
        grid.clearSortMarkers();
        for (const DataGrid::MarkedColumn& marked : markers) {
            grid.setSortMarker(marked.first, marked.second);
        }
        SortByTitleMarkers(grid, markers.first().first);
    }
    if (key.isValid() && !dataSet->isEmpty()) {
        dataSet->locate(keyField, {key});
    }
}

GridColumn& AddGridColumn(DataGrid& grid, const QString& caption, const QString& fieldName,
                          const QString& displayFormat, bool titleButton, FooterKind footerKind, int width) {
    GridColumn column;
    column.caption = caption;
    column.fieldName = fieldName;
    // Widths were laid out for a smaller font; they grow with the font the grid writes in.
    column.width = ScaledPixels(width, &grid);
    column.displayFormat = displayFormat;
    column.titleButton = titleButton;
    column.footerKind = footerKind;
    switch (footerKind) {
    case FooterKind::Sum:
        column.footerAlignment = Qt::AlignHCenter;
        column.footerValue = QStringLiteral("[]");
        column.footerDisplayFormat = QStringLiteral("合计[0]");
        break;
    case FooterKind::Int:
        column.footerValue = QStringLiteral("0");
        break;
    case FooterKind::Num:
        column.footerValue = QStringLiteral("0");
        column.footerDisplayFormat = QStringLiteral("0.######");
        break;
    case FooterKind::None:
        break;
    }
    return grid.addColumn(column);
}

void ComputeGridFooters(DataGrid& grid, const QStringList& fieldNames, const QList<Aggregate>& operations) {
    ClientDataSet* dataSet = grid.dataSet();
    if (grid.footerRowCount() == 0 || dataSet == nullptr || !dataSet->isOpen()) {
        return;
    }
    // The totals are taken over a copy, so the grid's own dataset does not move meanwhile.
    ClientDataSet copy;
    copy.copyDataFrom(*dataSet);
    for (qsizetype i = 0; i < fieldNames.size() && i < operations.size(); ++i) {
        const QVariant total = copy.aggregate(fieldNames.at(i), operations.at(i));
        // An empty list counts and sums to 0.
        const double value = total.isNull() || !total.isValid() ? 0.0 : total.toDouble();
        for (int column = 0; column < grid.columnCount(); ++column) {
            const GridColumn* own = grid.findColumn(column);
            if (own != nullptr && own->fieldName.compare(fieldNames.at(i), Qt::CaseInsensitive) == 0) {
                grid.column(column).footerValue = FormatFloat(own->footerDisplayFormat, value);
            }
        }
    }
    grid.updateFooters();
}

} // namespace qadrex
