// The designer's operations that change plans: new, save, rename, delete, sort and attachments.

#include "columnlistmodel.h"
#include "core/checks.h"
#include "core/dialogs.h"
#include "core/system.h"
#include "fontpanel.h"
#include "generaltab.h"
#include "pagetab.h"
#include "plandesigner.h"
#include "showdesigner.h"
#include "windows/grid/sortdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <limits>

namespace qadrex {

namespace {

const QString kNameTaken = QStringLiteral("该报表类别下已经存在该名称的打印方案,请重新输入打印方案的名称!");
const QString kAskNewName = QStringLiteral("请输入新增打印方案的名称:");

std::optional<QString> askName(const QString& prompt, const QString& defaultText = {}) {
    return dialogs().inputBox(ApplicationTitle(), prompt, defaultText);
}

// Memos hold lines separated by LF; the plan tables keep the CR LF of the desktop.
QString toStored(QString text) {
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

// A margin as the plan stores it: whole millimetres, as the database keeps a typed "12.5".
std::optional<int> margin(const QLineEdit* edit) {
    const QString text = edit->text();
    if (!IsFloat(text))
        return std::nullopt;
    const double value = text.toDouble();
    if (value < 0 || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

void PlanDesigner::NewPlan() {
    if (categoryList->currentIndex() < 0)
        return;
    const std::optional<QString> name = askName(kAskNewName);
    if (!name)
        return;
    if (m_store.isNameTaken(category(), *name)) {
        AppMessage(kNameTaken, Dialogs::Icon::Information);
        return;
    }
    {
        const QSignalBlocker blocker(planList);
        planList->addItem(*name);
        planList->setCurrentIndex(planList->count() - 1);
    }
    LoadPlan(category(), *name);
}

bool PlanDesigner::marginsAreNumbers() {
    const std::pair<QLineEdit*, const char*> margins[] = {{pageTab->leftMarginEdit, "左边距"},
                                                          {pageTab->rightMarginEdit, "右边距"},
                                                          {pageTab->topMarginEdit, "上边距"},
                                                          {pageTab->bottomMarginEdit, "下边距"}};
    for (const auto& [edit, caption] : margins) {
        if (margin(edit))
            continue;
        AppMessage(QStringLiteral("请输入正确的") + QString::fromUtf8(caption) + u'!',
                   Dialogs::Icon::Information);
        tabs->setCurrentWidget(pageTab);
        edit->setFocus();
        return false;
    }
    return true;
}

bool PlanDesigner::SavePlan() {
    if (planList->currentText().isEmpty()) {
        const std::optional<QString> name = askName(kAskNewName);
        if (name && !name->isEmpty()) {
            if (m_store.isNameTaken(category(), *name)) {
                AppMessage(kNameTaken, Dialogs::Icon::Information);
                return false;
            }
            const QSignalBlocker blocker(planList);
            planList->addItem(*name);
            planList->setCurrentIndex(planList->count() - 1);
        }
    }
    const QList<SaveMessage> messages =
        CheckColumnsForSave(columnModel().columns(), generalTab->detailSummaryBox->isChecked());
    if (!messages.isEmpty() && messages.last().refuses) {
        AppMessage(messages.last().text, messages.last().icon);
        return false;
    }
    if (!marginsAreNumbers())
        return false;
    for (const SaveMessage& warning : messages)
        AppMessage(warning.text, warning.icon);

    const PrintPlan plan = planToSave();
    m_planKey = m_store.savePlan(plan, m_planKey);
    // The save moved the plan's macros and attachment rows to the new key.
    for (PlanMacro& macro : m_extras.macros)
        macro.planId = m_planKey;
    for (PlanAttachment& attachment : m_extras.attachments)
        attachment.planId = m_planKey;
    return true;
}

PrintPlan PlanDesigner::planToSave() {
    Q_EMIT aboutToSave();
    PrintPlan plan;
    plan.identity = m_store.identity(category(), planName());
    for (PlanColumn column : columnModel().columns()) {
        if (column.align.isEmpty())
            column.align = kAutoWidth;
        if (!column.subtotal)
            column.subtotalCaption.clear();
        plan.columns << column;
    }
    plan.header = headerToSave(plan.columns);
    if (m_mode == Mode::Plan) {
        plan.expressions = m_extras.expressions;
        plan.fixedLines = m_extras.fixedLines;
    }
    return plan;
}

PlanHeader PlanDesigner::headerToSave(const QList<PlanColumn>& columns) {
    PlanHeader h;
    h.planId = m_planKey;
    const int paper = pageTab->paperList->currentIndex();
    h.paper = paper >= 0 ? kPaperCodes[paper] : kPaperCodes[0];
    h.orientation = pageTab->orientationList->currentIndex() + 1;
    h.leftMargin = margin(pageTab->leftMarginEdit).value_or(0);
    h.rightMargin = margin(pageTab->rightMarginEdit).value_or(0);
    h.topMargin = margin(pageTab->topMarginEdit).value_or(0);
    h.bottomMargin = margin(pageTab->bottomMarginEdit).value_or(0);
    // A sort over a column that has left the list would make the report's query fail.
    m_sort = KeepSortableKeys(m_sort, columns);
    generalTab->sortBox->setText(m_sort.captions);
    h.orderKeys = m_sort.keys;
    h.orderCaptions = m_sort.captions;
    h.rowNumbers = generalTab->rowNumbersBox->isChecked();
    h.detailList = generalTab->detailSummaryBox->isChecked() ? 1 : 0;
    h.detailCondition = pageTab->detailFilterEdit->text();
    h.masterCondition = pageTab->masterFilterEdit->text();
    h.captionFont = pageTab->captionFontPanel->planFontText();
    h.headFont = pageTab->headFontPanel->planFontText();
    h.summaryFont = pageTab->summaryFontPanel->planFontText();
    h.groupKeys = PlanGroupKeys(columns);
    h.onlyDetailed = PlanIsOnlyDetailed(columns);
    QComboBox* display = generalTab->masterDisplayList;
    if (display->isEnabled() && display->currentIndex() < 0)
        display->setCurrentIndex(0);
    h.masterDisplay = display->isEnabled() ? display->currentIndex() : -1;
    h.title = toStored(pageTab->titleMemo->toPlainText());
    h.parentPlanId = m_parentKey;
    h.ownSql = toStored(ownSqlMemo->toPlainText());
    return h;
}

void PlanDesigner::RenamePlan() {
    const QString oldName = planList->currentText();
    if (oldName.isEmpty())
        return;
    const std::optional<QString> name = askName(QStringLiteral("请输入新的名称:"), oldName);
    if (!name || name->isEmpty())
        return;
    if (m_store.isNameTaken(category(), *name)) {
        AppMessage(kNameTaken, Dialogs::Icon::Information);
        return;
    }
    m_store.renamePlan(category(), oldName, *name);
    {
        const QSignalBlocker blocker(planList);
        planList->setItemText(planList->currentIndex(), *name);
    }
    SavePlan();
}

void PlanDesigner::DeletePlan() {
    if (categoryList->currentIndex() < 0 || planList->currentIndex() < 0)
        return;
    if (AppMessage(QStringLiteral("真的要删除这个打印方案吗?"), Dialogs::Icon::Question,
                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    m_store.deletePlan(category(), planName());
    {
        const QSignalBlocker blocker(planList);
        planList->removeItem(planList->currentIndex());
        planList->setCurrentIndex(planList->count() > 0 ? 0 : -1);
    }
    LoadPlan(category(), planName());
}

void PlanDesigner::SortPlan() {
    if (!m_store.categoryMasterView(category())) {
        AppMessage(QStringLiteral("请先选择报表类别!"), Dialogs::Icon::Warning);
        return;
    }
    QStringList keys;
    QStringList names;
    for (const PlanColumn& column : columnModel().columns()) {
        if (!IsSortableKind(column.kind))
            continue;
        keys << column.shownKey();
        names << column.field;
    }
    SortDialog dialog(this);
    dialog.setFields(keys, names);
    dialog.setDisplayOrder(m_sort.captions);
    dialog.setTitle(category(), planName());
    dialog.exec();
    if (!dialog.confirmed())
        return;
    m_sort = dialog.sqlOrder().isEmpty() ? SortOrder{} : SortOrder{dialog.sqlOrder(), dialog.displayOrder()};
    generalTab->sortBox->setText(m_sort.captions);
}

void PlanDesigner::OpenAttachmentDesigner() {
    ShowAttachmentDesigner(m_work, m_plan, planKind(), planName(), category(), {});
}

} // namespace qadrex
