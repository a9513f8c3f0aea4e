#include "columnlistmenu.h"

#include "columnlist.h"
#include "columnlistmodel.h"
#include "columnrules.h"
#include "core/checks.h"
#include "core/dialogs.h"
#include "core/system.h"
#include "fontpanel.h"
#include "reports/columnkeys.h"

#include <QItemSelectionModel>

namespace qadrex {

namespace {

const QStringList kTotalItems{"求和", "平均值", "计数", "最大值", "最小值"};
const QStringList kAlignItems{kAutoWidth, "居左", "居中", "居右"};

std::optional<QString> ask(const QString& prompt, const QString& defaultText = {},
                           const QString& caption = ApplicationTitle()) {
    return dialogs().inputBox(caption, prompt, defaultText);
}

// Kinds whose expression and condition can be typed in from the menu.
bool takesExpression(int kind) {
    return (kind >= ColumnKind::Detail && kind <= ColumnKind::DetailSummary) || kind == 11;
}

} // namespace

ColumnListMenu::ColumnListMenu(ColumnList* list) : QMenu(list), m_list(list) {
    setObjectName(QStringLiteral("columnListMenu"));
    QMenu* width = addMenu(QStringLiteral("列宽"));
    m_rowItems << width->menuAction()
               << addItem(width, QStringLiteral("自动列宽"), true, &ColumnListMenu::autoWidth)
               << addItem(width, QStringLiteral("手工输入"), true, &ColumnListMenu::typedWidth);
    m_rowItems << addItem(this, QStringLiteral("自动换行"), true, &ColumnListMenu::switchWrap);
    addItem(this, QStringLiteral("显示名称"), false, &ColumnListMenu::askHeader);
    addItem(this, QStringLiteral("显示格式"), false, &ColumnListMenu::askFormat);
    QMenu* totals = addMenu(QStringLiteral("计算方式"));
    m_rowItems << totals->menuAction();
    for (const QString& caption : kTotalItems)
        m_totals << addItem(totals, caption, true, &ColumnListMenu::chooseTotal);
    QMenu* aligns = addMenu(QStringLiteral("对齐方式"));
    m_rowItems << aligns->menuAction();
    for (const QString& caption : kAlignItems)
        m_aligns << addItem(aligns, caption, true, &ColumnListMenu::chooseAlign);
    m_rowItems << m_totals << m_aligns;
    m_rowItems << addItem(this, QStringLiteral("相同内容单元格合并"), true, &ColumnListMenu::switchMerge)
               << addItem(this, QStringLiteral("字体设置"), false, &ColumnListMenu::chooseFont);
    addItem(this, QStringLiteral("是否分类汇总"), true, &ColumnListMenu::switchSubtotal);
    addItem(this, QStringLiteral("分类汇总名称"), false, &ColumnListMenu::askSubtotalCaption);
    m_rowItems << addItem(this, QStringLiteral("自定义表达式"), false, &ColumnListMenu::askExpression)
               << addItem(this, QStringLiteral("过滤条件"), false, &ColumnListMenu::askCondition);
    connect(this, &QMenu::aboutToShow, this, &ColumnListMenu::updateItems);
}

QAction* ColumnListMenu::addItem(QMenu* menu, const QString& caption, bool checkable,
                                 void (ColumnListMenu::*slot)()) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction* ColumnListMenu::item(const QString& caption) const {
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->text() == caption)
            return action;
    return nullptr;
}

void ColumnListMenu::updateItems() {
    const int row = m_list->currentRow();
    const bool selected = row >= 0 && m_list->selectionModel()->hasSelection();
    for (QAction* action : std::as_const(m_rowItems)) {
        action->setEnabled(selected);
        action->setChecked(false);
    }
    item(QStringLiteral("是否分类汇总"))->setChecked(false);
    if (selected) {
        const PlanColumn& c = m_list->columnModel()->column(row);
        for (QAction* action : std::as_const(m_totals))
            action->setChecked(action->text() == c.totalFunction);
        for (QAction* action : std::as_const(m_aligns))
            action->setChecked(action->text() == c.align);
        item(QStringLiteral("自动列宽"))->setChecked(c.width == kAutoWidth);
        item(QStringLiteral("手工输入"))->setChecked(IsInteger(c.width));
        item(QStringLiteral("自动换行"))->setChecked(c.wrap);
        item(QStringLiteral("是否分类汇总"))->setChecked(c.subtotal);
        item(QStringLiteral("相同内容单元格合并"))->setChecked(c.merged);
        item(QStringLiteral("自定义表达式"))->setEnabled(takesExpression(c.kind));
        item(QStringLiteral("过滤条件"))->setEnabled(takesExpression(c.kind));
    }
    item(QStringLiteral("分类汇总名称"))->setEnabled(item(QStringLiteral("是否分类汇总"))->isChecked());
}

void ColumnListMenu::changeRow(const std::function<bool(PlanColumn&)>& change) {
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    PlanColumn column = m_list->columnModel()->column(row);
    if (change(column))
        m_list->columnModel()->setColumn(row, column);
}

void ColumnListMenu::autoWidth() {
    changeRow([](PlanColumn& c) {
        c.width = kAutoWidth;
        return true;
    });
}

void ColumnListMenu::typedWidth() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer = ask(QStringLiteral("请输入新的宽度:"), c.width);
        if (!answer)
            return false;
        c.width = IsFloat(*answer) ? *answer : QString();
        return true;
    });
}

void ColumnListMenu::switchWrap() {
    changeRow([](PlanColumn& c) {
        c.wrap = !c.wrap;
        return true;
    });
}

void ColumnListMenu::askHeader() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer = ask(QStringLiteral("请输入新的显示名称:"));
        if (!answer || answer->isEmpty())
            return false;
        c.display = *answer;
        return true;
    });
}

void ColumnListMenu::askFormat() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer =
            ask(QStringLiteral("请输入显示格式:\r(说明:文本格式:@、小数位数保留两位:0.00)"));
        if (!answer)
            return false;
        c.displayFormat = *answer;
        return true;
    });
}

void ColumnListMenu::chooseTotal() {
    const auto* action = qobject_cast<QAction*>(sender());
    const QString total = action->text();
    changeRow([&total](PlanColumn& c) {
        // Choosing the function the column has already takes it away.
        c.totalFunction = c.totalFunction == total ? QString() : total;
        return true;
    });
}

void ColumnListMenu::chooseAlign() {
    const QString align = qobject_cast<QAction*>(sender())->text();
    changeRow([&align](PlanColumn& c) {
        c.align = align;
        return true;
    });
}

void ColumnListMenu::switchMerge() {
    changeRow([](PlanColumn& c) {
        c.merged = !c.merged;
        return true;
    });
}

void ColumnListMenu::chooseFont() {
    changeRow([this](PlanColumn& c) {
        const PlanFont current = c.font.isEmpty() ? m_lastFont : ParsePlanFontText(c.font);
        const std::optional<QFont> chosen = dialogs().font(ToQFont(current));
        if (!chosen)
            return false;
        m_lastFont = FromQFont(*chosen, current.color);
        c.font = PlanFontText(m_lastFont);
        return true;
    });
}

void ColumnListMenu::switchSubtotal() {
    changeRow([](PlanColumn& c) {
        c.subtotal = !c.subtotal;
        // Only a subtotal has a caption.
        if (!c.subtotal)
            c.subtotalCaption.clear();
        return true;
    });
}

void ColumnListMenu::askSubtotalCaption() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer = ask(QStringLiteral("请输入分类汇总名称:"));
        if (!answer)
            return false;
        c.subtotalCaption = *answer;
        return true;
    });
}

void ColumnListMenu::askExpression() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer =
            ask(QStringLiteral("请输入自定义字段表达式:"), {}, QStringLiteral("自定义字段"));
        if (!answer || answer->isEmpty())
            return false;
        c.expression = *answer;
        return true;
    });
}

void ColumnListMenu::askCondition() {
    changeRow([](PlanColumn& c) {
        const std::optional<QString> answer =
            ask(QStringLiteral("请输入过滤条件:"), {}, QStringLiteral("过滤条件"));
        if (!answer)
            return false;
        c.condition = *answer;
        return true;
    });
}

} // namespace qadrex
