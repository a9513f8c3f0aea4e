#include "datasetmodel.h"

#include "clientdataset.h"

#include <exception>

namespace qadrex {

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet) {
    // m_changing spans from the begin to the end notification, including the slots that the end
    // notification runs; fetchMore() ignores calls made from there (see below).
    connect(dataSet, &ClientDataSet::aboutToReset, this, [this] {
        m_changing = true;
        beginResetModel();
    });
    connect(dataSet, &ClientDataSet::reset, this, [this] {
        mapColumns();
        endResetModel();
        m_changing = false;
    });
    connect(dataSet, &ClientDataSet::rowsAboutToBeAppended, this, [this](int first, int last) {
        m_changing = true;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(dataSet, &ClientDataSet::rowsAppended, this, [this] {
        endInsertRows();
        m_changing = false;
    });
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_fieldIndex.clear();
        m_shown.clear();
        endResetModel();
    });
    mapColumns();
}

void DataSetModel::setColumns(const QList<DataSetColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void DataSetModel::mapColumns() {
    m_shown.clear();
    m_fieldIndex.clear();
    if (!m_dataSet)
        return;
    if (m_columns.isEmpty()) {
        for (const protocol::FieldDef& def : m_dataSet->fieldDefs())
            m_shown.append(DataSetColumn{def.name, def.name, 0, {}});
    } else {
        m_shown = m_columns;
    }
    for (const DataSetColumn& column : m_shown)
        m_fieldIndex.append(m_dataSet->fieldIndex(column.fieldName));
}

int DataSetModel::fieldIndexOf(int column) const {
    return column >= 0 && column < m_fieldIndex.size() ? m_fieldIndex[column] : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->loadedRecordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataSet || index.row() >= m_dataSet->loadedRecordCount())
        return {};
    // A display handler or colour hook that fails must not throw through the view's painting:
    // the cell shows nothing instead.
    try {
        return cellData(index, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant DataSetModel::cellData(const QModelIndex& index, int role) const {
    const int field = fieldIndexOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return field < 0 ? QString() : m_dataSet->displayTextAt(index.row(), field);
    case Qt::EditRole:
        return field < 0 ? QVariant() : m_dataSet->valueAt(index.row(), field);
    case Qt::TextAlignmentRole: {
        Qt::Alignment alignment = m_shown[index.column()].alignment;
        if (alignment == Qt::Alignment()) {
            const bool number = field >= 0 && protocol::isNumericType(m_dataSet->fieldDefs()[field].type);
            alignment = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        }
        return int(alignment); // an int is what every delegate reads, whatever the Qt version
    }
    case RowColorRole:
        if (m_rowColor) {
            if (const std::optional<quint32> color = m_rowColor(index.row()))
                return QVariant::fromValue(*color);
        }
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (section < 0 || section >= m_shown.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_shown[section].title;
    case FieldNameRole:
        return m_shown[section].fieldName;
    case WidthRole:
        return m_shown[section].width;
    default:
        return {};
    }
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataSet && m_dataSet->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    // A view that asks for more rows while it is still being told about the last change would
    // nest one change inside another; it asks again once its layout is done.
    if (parent.isValid() || !m_dataSet || m_changing)
        return;
    try {
        m_dataSet->fetchMoreRows();
    } catch (...) {
        if (!m_onError)
            throw;
        m_onError(std::current_exception());
    }
}

} // namespace qadrex
