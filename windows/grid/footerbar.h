#pragma once

#include <QWidget>

class QTableView;

namespace qadrex {

class DataGrid;

/** The footer row under a DataGrid's table, its cells lined up with the table's columns. */
class GridFooterBar : public QWidget {
    Q_OBJECT

public:
    GridFooterBar(DataGrid* grid, QTableView* view);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
    QTableView* m_view;
};

} // namespace qadrex
