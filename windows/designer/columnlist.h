#pragma once

#include <QTableView>

namespace qadrex {

class ColumnListModel;

/**
 * The view of the plan's columns: whole rows, several may be selected, nothing edited in place.
 * Rows can be dragged inside the list and onto the field tree; nodes of the tree can be dropped
 * on it. What a drop does is left to the designer (signals).
 */
class ColumnList : public QTableView {
    Q_OBJECT

public:
    ColumnList(ColumnListModel* model, const void* owner, QWidget* parent = nullptr);

    ColumnListModel* columnModel() const { return m_model; }
    /** The focused row; -1 when there is none. */
    int currentRow() const;
    /** Focuses and selects one row. */
    void focusRow(int row);

Q_SIGNALS:
    /** A row of the list was dropped before the row before (-1: below the last row). */
    void rowDropped(int from, int before);
    /** A node of the field tree was dropped before the row before (-1: below the last row). */
    void nodeDropped(int before);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sizeColumns();
    bool acceptsDrop(const QMimeData* mime) const;

    ColumnListModel* m_model;
    const void* m_owner;
};

} // namespace qadrex
