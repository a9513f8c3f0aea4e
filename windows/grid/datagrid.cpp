#include "datagrid.h"

#include "core/dialogs.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "dataset/datasetmodel.h"
#include "footerbar.h"
#include "gridhelpers.h"
#include "gridmodel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qadrex {

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    m_view = new QTableView(this);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    QHeaderView* titles = m_view->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    QHeaderView* indicator = m_view->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    indicator->setFixedWidth(m_view->fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 10);
    indicator->setDefaultAlignment(Qt::AlignCenter);

    m_model = new GridModel(this);
    m_view->setModel(m_model);
    m_footer = new GridFooterBar(this, m_view);
    m_footer->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int /*old*/, int size) {
        // Keep the user's widths, so a re-sort or reload does not undo them.
        if (!m_syncing && column >= 0 && column < int(m_columns.size())) {
            m_columns[std::size_t(column)].width = size;
            m_userSized.insert(column);
        }
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            Q_EMIT doubleClicked(index.row());
        }
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onViewRowChanged(current.isValid() ? current.row() : -1); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);

    m_view->installEventFilter(this);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // Keys of the table itself rather than window shortcuts, so several grids in one window
    // each search their own rows.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            find();
            return true;
        }
        if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
            findAgain();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(ClientDataSet* dataSet) {
    if (m_dataSet) {
        disconnect(m_dataSet, nullptr, this, nullptr);
    }
    m_dataSet = dataSet;
    DataSetModel* previous = m_source;
    m_source = dataSet != nullptr ? new DataSetModel(dataSet, this) : nullptr;
    if (m_source != nullptr) {
        m_source->setColumns(modelColumns());
        if (m_rowColor) {
            setRowColorHook(m_rowColor);
        }
    }
    m_model->setSourceModel(m_source);
    delete previous;
    m_markers.clear();
    if (dataSet != nullptr) {
        connect(dataSet, &ClientDataSet::reset, this, &DataGrid::onDataSetReset);
        connect(dataSet, &ClientDataSet::currentChanged, this, &DataGrid::onDataSetRowChanged);
        onDataSetRowChanged(dataSet->currentRow());
    }
    applyColumns();
}

ClientDataSet* DataGrid::dataSet() const {
    return m_dataSet;
}

GridColumn& DataGrid::addColumn(const GridColumn& column) {
    m_columns.push_back(column);
    refreshColumns();
    return m_columns.back();
}

void DataGrid::clearColumns() {
    m_columns.clear();
    m_markers.clear();
    m_userSized.clear();
    refreshColumns();
}

int DataGrid::columnCount() const {
    return m_model->columnCount();
}

GridColumn& DataGrid::column(int index) {
    return m_columns.at(std::size_t(index));
}

const GridColumn& DataGrid::column(int index) const {
    return m_columns.at(std::size_t(index));
}

const GridColumn* DataGrid::findColumn(int index) const {
    return index >= 0 && index < int(m_columns.size()) ? &m_columns[std::size_t(index)] : nullptr;
}

void DataGrid::refreshColumns() {
    if (m_source != nullptr) {
        m_source->setColumns(modelColumns()); // resets the model, which applies the widths
    } else {
        applyColumns();
    }
}

QList<DataSetColumn> DataGrid::modelColumns() const {
    QList<DataSetColumn> columns;
    for (const GridColumn& column : m_columns) {
        columns.append(DataSetColumn{column.fieldName, column.caption, column.width, column.alignment});
    }
    return columns;
}

void DataGrid::applyColumns() {
    m_syncing = true;
    QHeaderView* titles = m_view->horizontalHeader();
    for (int i = 0; i < int(m_columns.size()) && i < titles->count(); ++i) {
        titles->resizeSection(i, m_columns[std::size_t(i)].width);
    }
    m_syncing = false;
    m_model->titlesChanged();
    m_footer->update();
}

QString DataGrid::boundFieldName(int column) const {
    if (m_source == nullptr || !m_dataSet || column < 0 || column >= columnCount()) {
        return {};
    }
    const int field = m_source->fieldIndexOf(column);
    return field < 0 ? QString() : m_dataSet->fieldDefs().at(field).name;
}

void DataGrid::setSortMarker(int column, std::optional<SortMarker> marker) {
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i].first == column) {
            if (marker) {
                m_markers[i].second = *marker;
            } else {
                m_markers.removeAt(i);
            }
            m_model->titlesChanged();
            return;
        }
    }
    if (marker) {
        m_markers.append({column, *marker});
        m_model->titlesChanged();
    }
}

void DataGrid::clearSortMarkers() {
    m_markers.clear();
    m_model->titlesChanged();
}

QString DataGrid::titleText(int column) const {
    QString caption;
    if (const GridColumn* own = findColumn(column)) {
        caption = own->caption;
    } else if (m_source != nullptr) {
        caption = m_source->headerData(column, Qt::Horizontal).toString();
    }
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        if (m_markers[i].first == column) {
            const QString arrow =
                m_markers[i].second == SortMarker::Ascending ? QStringLiteral("▲") : QStringLiteral("▼");
            return caption + QLatin1Char(' ') + arrow + QString::number(i + 1);
        }
    }
    return caption;
}

void DataGrid::onTitleClicked(int column) {
    const GridColumn* own = findColumn(column);
    if (own != nullptr && own->titleButton && m_sortOnTitleClick && !boundFieldName(column).isEmpty()) {
        // Each click moves a title along: unmarked, ascending, descending, unmarked again.
        std::optional<SortMarker> next = SortMarker::Ascending;
        for (const MarkedColumn& marked : std::as_const(m_markers)) {
            if (marked.first == column) {
                next = marked.second == SortMarker::Ascending ? std::optional(SortMarker::Descending)
                                                              : std::nullopt;
            }
        }
        setSortMarker(column, next);
        SortByTitleMarkers(*this, column);
    }
    Q_EMIT titleClicked(column);
}

void DataGrid::onDataSetReset() {
    // A reload drops the local index, and with it the order the markers promised.
    if (!m_markers.isEmpty() && m_dataSet && !m_dataSet->hasIndex(kTitleSortIndex)) {
        clearSortMarkers();
    }
    fitColumnsToValues();
}

void DataGrid::fitColumnsToValues() {
    // A designed width that cuts the values it shows (a container number, a date with its time)
    // grows to the widest value of the rows at both ends of the list, up to three times its
    // width; a width the user set stays.
    constexpr int kSampleRows = 300;
    constexpr int kMostGrowth = 3;
    const int rows = m_view->model()->rowCount();
    if (rows == 0) {
        return;
    }
    const QFontMetrics metrics = m_view->fontMetrics();
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 8;
    QHeaderView* titles = m_view->horizontalHeader();
    m_syncing = true;
    for (int column = 0; column < int(m_columns.size()) && column < titles->count(); ++column) {
        if (m_userSized.contains(column)) {
            continue;
        }
        GridColumn& own = m_columns[std::size_t(column)];
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            if (row == kSampleRows && rows > 2 * kSampleRows) {
                row = rows - kSampleRows;
            }
            const QString text = m_view->model()->index(row, column).data(Qt::DisplayRole).toString();
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        const int wanted = std::min(widest + padding, kMostGrowth * own.width);
        if (wanted > own.width) {
            own.width = wanted;
            titles->resizeSection(column, wanted);
        }
    }
    m_syncing = false;
    m_footer->update();
}

void DataGrid::onDataSetRowChanged(int row) {
    m_model->setIndicatorRow(row);
    if (m_syncing) {
        return;
    }
    m_syncing = true;
    const QModelIndex current = m_view->currentIndex();
    if (row < 0) {
        m_view->selectionModel()->clearCurrentIndex();
    } else if (!current.isValid() || current.row() != row) {
        const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
        // With several rows selectable, the selection is the user's list; following the dataset
        // only moves the current row.
        const QItemSelectionModel::SelectionFlags flags =
            m_multiSelect ? QItemSelectionModel::NoUpdate
                          : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        m_view->selectionModel()->setCurrentIndex(target, flags);
        m_view->scrollTo(target);
    }
    m_syncing = false;
}

void DataGrid::onViewRowChanged(int row) {
    if (m_syncing || !m_dataSet || row < 0 || row == m_dataSet->currentRow()) {
        return;
    }
    m_syncing = true;
    m_dataSet->setRecNo(row + 1);
    m_model->setIndicatorRow(m_dataSet->currentRow());
    m_syncing = false;
}

void DataGrid::setFooterRowCount(int rows) {
    m_footerRows = rows > 0 ? 1 : 0;
    m_footer->setVisible(m_footerRows > 0);
}

QString DataGrid::footerText(int column) const {
    const GridColumn* own = findColumn(column);
    return own != nullptr ? own->footerValue : QString();
}

void DataGrid::updateFooters() {
    m_footer->update();
}

void DataGrid::setRowColorHook(RowColorHook hook) {
    m_rowColor = std::move(hook);
    if (m_source == nullptr) {
        return;
    }
    if (!m_rowColor) {
        m_source->setRowColorHook(nullptr);
        return;
    }
    m_source->setRowColorHook([this](int row) -> std::optional<quint32> {
        if (const std::optional<QColor> color = m_rowColor(row)) {
            return color->rgba();
        }
        return std::nullopt;
    });
}

void DataGrid::setMultiSelect(bool on) {
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DataGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::clearSelection() {
    m_view->selectionModel()->clearSelection();
}

void DataGrid::find() {
    const std::optional<QString> text =
        dialogs().inputBox(QStringLiteral("查找"), QStringLiteral("查找内容:"), m_lastFind);
    if (!text || text->isEmpty()) {
        return;
    }
    m_lastFind = *text;
    findAgain();
}

void DataGrid::findAgain() {
    if (m_lastFind.isEmpty()) {
        find();
        return;
    }
    if (!findNext(m_lastFind)) {
        dialogs().message(ApplicationTitle(),
                          QStringLiteral("没有找到\"") + m_lastFind + QStringLiteral("\"!"),
                          Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    }
}

bool DataGrid::findNext(const QString& text) {
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || text.isEmpty()) {
        return false;
    }
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const int row = (start + step) % rows;
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = m_model->index(row, column);
            if (m_model->data(index).toString().contains(text, Qt::CaseInsensitive)) {
                m_view->setCurrentIndex(index);
                m_view->scrollTo(index);
                return true;
            }
        }
    }
    return false;
}

} // namespace qadrex
