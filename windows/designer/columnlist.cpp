#include "columnlist.h"

#include "columnlistmodel.h"
#include "fieldtree.h"
#include "widgets/fontscale.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace qadrex {

namespace {

// The width of a standard list column of the designed font.
constexpr int kStandardWidth = 64;

} // namespace

ColumnList::ColumnList(ColumnListModel* model, const void* owner, QWidget* parent)
    : QTableView(parent), m_model(model), m_owner(owner) {
    setObjectName(QStringLiteral("columnList"));
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    sizeColumns();
}

void ColumnList::sizeColumns() {
    QHeaderView* header = horizontalHeader();
    const double scale = FontScale(font());
    for (int column = 0; column < ColumnListModel::ColumnCount; ++column) {
        const int design = ColumnListModel::designWidth(column);
        if (design == 0) {
            setColumnHidden(column, true);
            continue;
        }
        const int scaled = qRound((design < 0 ? kStandardWidth : design) * scale);
        // A caption is never cut off, whatever font the desktop gives the header.
        const int caption = header->fontMetrics().horizontalAdvance(ColumnListModel::caption(column)) + 16;
        setColumnWidth(column, std::max(scaled, caption));
    }
}

int ColumnList::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ColumnList::focusRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, 0));
    selectRow(row);
    setFocus();
}

void ColumnList::startDrag(Qt::DropActions supportedActions) {
    if (currentRow() < 0)
        return;
    auto* mime = new QMimeData;
    mime->setData(kPlanColumnFormat, DragOwnerMark(m_owner));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(supportedActions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
}

bool ColumnList::acceptsDrop(const QMimeData* mime) const {
    const QByteArray mark = DragOwnerMark(m_owner);
    return mime != nullptr && (mime->data(kPlanColumnFormat) == mark || mime->data(kFieldNodeFormat) == mark);
}

void ColumnList::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColumnList::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColumnList::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!acceptsDrop(mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QModelIndex under = indexAt(event->position().toPoint());
    const int before = under.isValid() ? under.row() : -1;
    if (mime->hasFormat(kPlanColumnFormat))
        Q_EMIT rowDropped(currentRow(), before);
    else
        Q_EMIT nodeDropped(before);
}

} // namespace qadrex
