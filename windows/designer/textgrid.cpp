#include "textgrid.h"

#include "widgets/fontscale.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace qadrex {

TextGrid::TextGrid(const QList<TextGridColumn>& columns, int lines, QWidget* parent)
    : QTableWidget(lines, int(columns.size()), parent), m_columns(columns) {
    QStringList titles;
    for (const TextGridColumn& column : columns)
        titles << column.title;
    setHorizontalHeaderLabels(titles);
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int c = 0; c < columns.size(); ++c) {
        const int titleWidth =
            horizontalHeader()->fontMetrics().horizontalAdvance(columns[c].title) + padding;
        setColumnWidth(c, std::max(ScaledPixels(columns[c].width, this), titleWidth));
    }
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
}

void TextGrid::prepareLines() {
    for (int line = 0; line < rowCount(); ++line)
        prepareLine(line);
}

QTableWidgetItem* TextGrid::newCell(int /*column*/) const {
    return new QTableWidgetItem();
}

void TextGrid::prepareLine(int line) {
    for (int c = 0; c < columnCount(); ++c)
        if (item(line, c) == nullptr)
            setItem(line, c, newCell(c));
}

QString TextGrid::cellText(int line, int column) const {
    const QTableWidgetItem* cell = item(line, column);
    return cell != nullptr ? cell->text() : QString();
}

void TextGrid::setCellText(int line, int column, const QString& text) {
    prepareLine(line);
    item(line, column)->setText(text);
}

void TextGrid::clearLine(int line) {
    for (int c = 0; c < columnCount(); ++c)
        setCellText(line, c, QString());
}

void TextGrid::shiftDown(int from, int to) {
    for (int line = to; line > from; --line)
        for (int c = 0; c < columnCount(); ++c)
            setCellText(line, c, cellText(line - 1, c));
}

void TextGrid::shiftUp(int from, int to) {
    for (int line = from; line < to; ++line)
        for (int c = 0; c < columnCount(); ++c)
            setCellText(line, c, cellText(line + 1, c));
}

QMenu* TextGrid::popupMenuAt(const QPoint& viewportPos) {
    const int line = rowAt(viewportPos.y());
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("插入(&I)"), this, [this, line] { insertLine(line); })
        ->setEnabled(line >= 0);
    menu->addAction(QStringLiteral("删除(&D)"), this, [this, line] { deleteLine(line); })
        ->setEnabled(line >= 0);
    return menu;
}

void TextGrid::contextMenuEvent(QContextMenuEvent* event) {
    // The scroll area hands over the viewport's event: the position is in viewport coordinates.
    QMenu* menu = popupMenuAt(event->pos());
    menu->exec(event->globalPos());
    menu->deleteLater();
}

} // namespace qadrex
