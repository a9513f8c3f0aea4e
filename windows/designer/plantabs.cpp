// The designer's parts beyond columns and page: the tabs "自定义设置", "Excel宏语句" and
// "附属表设置", and the buttons for plan files and the check.

#include "attachmenttab.h"
#include "customsettingstab.h"
#include "macrotab.h"
#include "plandesigner.h"
#include "reports/plancheck.h"
#include "reports/planexchange.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qadrex {

namespace {

void fillPage(QWidget* page, QWidget* tab) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tab);
}

} // namespace

void PlanDesigner::buildPlanTabs() {
    customSettingsTab = new CustomSettingsTab(customSettingsPage);
    macroTab = new MacroTab(*this, macroPage);
    attachmentTab = new AttachmentTab(*this, attachmentPage);
    fillPage(customSettingsPage, customSettingsTab);
    fillPage(macroPage, macroTab);
    fillPage(attachmentPage, attachmentTab);
    connect(this, &PlanDesigner::planLoaded, this, &PlanDesigner::showPlanTabs);
    connect(this, &PlanDesigner::aboutToSave, this, &PlanDesigner::takePlanTabs);
    connect(exportButton, &QPushButton::clicked, this, &PlanDesigner::ExportPlan);
    connect(importButton, &QPushButton::clicked, this, &PlanDesigner::ImportPlan);
    connect(checkButton, &QPushButton::clicked, this, &PlanDesigner::CheckPlan);
}

void PlanDesigner::showPlanTabs() {
    // The tabs exist in plan mode only; an attachment plan keeps no such rows.
    if (m_mode != Mode::Plan)
        return;
    customSettingsTab->showLines(m_extras.expressions, m_extras.fixedLines);
    macroTab->showPlan();
    attachmentTab->showPlan();
}

void PlanDesigner::takePlanTabs() {
    if (m_mode != Mode::Plan)
        return;
    m_extras.expressions = customSettingsTab->storedExpressions();
    m_extras.fixedLines = customSettingsTab->storedFixedLines();
    m_extras.macros = macroTab->listedMacros();
}

void PlanDesigner::ExportPlan() {
    PrintPlan plan = planToSave();
    plan.macros = m_extras.macros;
    qadrex::ExportPlan(m_store, plan);
}

void PlanDesigner::ImportPlan() {
    const PlanImport imported =
        qadrex::ImportPlan(m_store, categoryList->currentIndex() < 0 ? QString() : category());
    if (imported.outcome == PlanImport::Outcome::NoCategory)
        categoryList->setFocus();
    if (imported.outcome != PlanImport::Outcome::Imported)
        return;
    FillPlanNames(imported.planName);
    LoadPlan(category(), imported.planName);
}

void PlanDesigner::CheckPlan() {
    qadrex::CheckPlan(reportContext(), category(), planName());
}

} // namespace qadrex
