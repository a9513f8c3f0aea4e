#include "gridmodel.h"

#include "datagrid.h"
#include "dataset/clientdataset.h"
#include "dataset/datasetmodel.h"
#include "formatfloat.h"

#include <QBrush>
#include <QDateTime>

namespace qadrex {

GridModel::GridModel(DataGrid* grid) : QIdentityProxyModel(grid), m_grid(grid) {}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const GridColumn* own = m_grid->findColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (own != nullptr && !own->displayFormat.isEmpty() && m_grid->dataSet() != nullptr) {
            return formattedText(index, own->displayFormat);
        }
        break;
    case Qt::BackgroundRole: {
        const QVariant rgba = QIdentityProxyModel::data(index, DataSetModel::RowColorRole);
        if (rgba.isValid()) {
            return QBrush(QColor::fromRgba(rgba.toUInt()));
        }
        return {};
    }
    case Qt::TextAlignmentRole:
        if (own != nullptr && own->alignment != Qt::Alignment()) {
            return QVariant::fromValue(own->alignment | Qt::AlignVCenter);
        }
        break;
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

QString GridModel::formattedText(const QModelIndex& index, const QString& format) const {
    ClientDataSet* dataSet = m_grid->dataSet();
    const auto* source = static_cast<const DataSetModel*>(sourceModel());
    const int field = source->fieldIndexOf(index.column());
    if (field < 0) {
        return {};
    }
    // A display handler decides the text itself.
    if (Field(dataSet, field, index.row()).hasOnGetText()) {
        return dataSet->displayTextAt(index.row(), field);
    }
    const QVariant value = dataSet->valueAt(index.row(), field);
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QtDateFormat(format));
    case QMetaType::QDate:
        return value.toDate().toString(QtDateFormat(format));
    case QMetaType::QTime:
        return value.toTime().toString(QtDateFormat(format));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FormatFloat(format, value.toDouble());
    default:
        break;
    }
    return dataSet->displayTextAt(index.row(), field);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Vertical) {
            return section == m_indicatorRow ? QStringLiteral("▶") : QString();
        }
        return m_grid->titleText(section);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

void GridModel::setIndicatorRow(int row) {
    const int previous = m_indicatorRow;
    m_indicatorRow = row;
    const int count = rowCount();
    if (previous >= 0 && previous < count) {
        Q_EMIT headerDataChanged(Qt::Vertical, previous, previous);
    }
    if (row >= 0 && row < count) {
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }
}

void GridModel::titlesChanged() {
    if (columnCount() > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

QString QtDateFormat(const QString& displayFormat) {
    QString format = displayFormat;
    format.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    format.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    return format;
}

} // namespace qadrex
