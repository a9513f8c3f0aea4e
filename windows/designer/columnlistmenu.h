#pragma once

#include "reports/planfont.h"

#include <QMenu>

namespace qadrex {

class ColumnList;
struct PlanColumn;

/**
 * The popup menu of the column list: quick changes of the focused row (width, wrap, header,
 * format, total, alignment, merge, font, subtotal, expression, condition). Its items show the
 * row's state each time the menu opens.
 */
class ColumnListMenu : public QMenu {
    Q_OBJECT

public:
    explicit ColumnListMenu(ColumnList* list);

    /** Sets the items' enabled and checked states from the focused row (done when the menu opens). */
    void updateItems();
    /** The item of a caption, for instance "自动列宽" or "求和"; nullptr when there is none. */
    QAction* item(const QString& caption) const;

private:
    QAction* addItem(QMenu* menu, const QString& caption, bool checkable, void (ColumnListMenu::*slot)());
    /** Runs change on the focused row and shows the result; nothing without a row. */
    void changeRow(const std::function<bool(PlanColumn&)>& change);

    void autoWidth();
    void typedWidth();
    void switchWrap();
    void askHeader();
    void askFormat();
    void chooseTotal();
    void chooseAlign();
    void switchMerge();
    void chooseFont();
    void switchSubtotal();
    void askSubtotalCaption();
    void askExpression();
    void askCondition();

    ColumnList* m_list;
    QList<QAction*> m_totals;
    QList<QAction*> m_aligns;
    QList<QAction*> m_rowItems;
    PlanFont m_lastFont;
};

} // namespace qadrex
