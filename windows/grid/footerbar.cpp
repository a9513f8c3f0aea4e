#include "footerbar.h"

#include "datagrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace qadrex {

GridFooterBar::GridFooterBar(DataGrid* grid, QTableView* view) : QWidget(grid), m_grid(grid), m_view(view) {
    QHeaderView* header = view->horizontalHeader();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize GridFooterBar::sizeHint() const {
    return {m_view->sizeHint().width(), fontMetrics().height() + 8};
}

void GridFooterBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QHeaderView* header = m_view->horizontalHeader();
    // Cells start where the table's viewport starts, right of the row indicator.
    const int left = m_view->frameWidth() +
                     (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setClipRect(QRect(left, 0, width() - left, height()));
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) {
            continue;
        }
        const QRect cell(left + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         height());
        if (cell.right() < left || cell.left() > width()) {
            continue;
        }
        painter.setPen(palette().mid().color());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const GridColumn* own = m_grid->findColumn(column);
        Qt::Alignment alignment = own != nullptr ? own->footerAlignment : Qt::Alignment();
        if (!(alignment & Qt::AlignHorizontal_Mask)) {
            alignment |= Qt::AlignLeft;
        }
        painter.setPen(palette().windowText().color());
        painter.drawText(cell.adjusted(3, 0, -3, 0), int(alignment | Qt::AlignVCenter),
                         m_grid->footerText(column));
    }
}

} // namespace qadrex
