#include "plandesigner.h"

#include "attachmenttab.h"
#include "columnlistmodel.h"
#include "core/text.h"
#include "fontpanel.h"
#include "generaltab.h"
#include "pagetab.h"
#include "widgets/windowsize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qadrex {

namespace {

constexpr int kPageTabIndex = 1;

QPushButton* barButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Memos hold lines separated by LF; the plan tables keep the CR LF of the desktop.
QString fromStored(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

PlanDesigner::PlanDesigner(ClientDataSet& workSet, ClientDataSet& planSet, Mode mode, int planKind,
                           QWidget* parent)
    : DesignerDialog(QStringLiteral("报表设计"), QStringLiteral("frmppm"), parent), m_work(workSet),
      m_plan(planSet), m_mode(mode), m_store(workSet, planSet, planKind) {
    setObjectName(QStringLiteral("planDesigner"));
    build();
    if (m_mode == Mode::Attachment)
        switchToAttachmentMode();
    FitToFont(this, QSize(792, 524));
}

PlanDesigner::~PlanDesigner() = default;

void PlanDesigner::build() {
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("designerTabs"));
    generalTab = new GeneralTab(tabs);
    pageTab = new PageTab(tabs);
    customSettingsPage = new QWidget(tabs);
    customSettingsPage->setObjectName(QStringLiteral("customSettingsPage"));
    macroPage = new QWidget(tabs);
    macroPage->setObjectName(QStringLiteral("macroPage"));
    attachmentPage = new QWidget(tabs);
    attachmentPage->setObjectName(QStringLiteral("attachmentPage"));
    auto* ownSqlPage = new QWidget(tabs);
    ownSqlMemo = new QPlainTextEdit(ownSqlPage);
    ownSqlMemo->setObjectName(QStringLiteral("ownSqlMemo"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    ownSqlMemo->setFont(tahoma);
    auto* ownSqlLayout = new QVBoxLayout(ownSqlPage);
    ownSqlLayout->addWidget(ownSqlMemo);
    tabs->addTab(generalTab, QStringLiteral("常规"));
    tabs->addTab(pageTab, QStringLiteral("页面设置&&过滤条件"));
    tabs->addTab(customSettingsPage, QStringLiteral("自定义设置"));
    tabs->addTab(macroPage, QStringLiteral("Excel宏语句"));
    tabs->addTab(attachmentPage, QStringLiteral("附属表设置"));
    tabs->addTab(ownSqlPage, QStringLiteral("自定义SQL"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTopBar());
    layout->addWidget(tabs, 1);
    layout->addWidget(buildBottomBar());
    tabs->setCurrentIndex(0);

    connect(generalTab, &GeneralTab::sortClicked, this, &PlanDesigner::SortPlan);
    buildPlanTabs();
}

QWidget* PlanDesigner::buildTopBar() {
    auto* bar = new QWidget(this);
    categoryLabel = new QLabel(QStringLiteral("报表类别:"), bar);
    categoryList = new QComboBox(bar);
    categoryList->setObjectName(QStringLiteral("categoryList"));
    planLabel = new QLabel(QStringLiteral("打印方案:"), bar);
    planList = new QComboBox(bar);
    planList->setObjectName(QStringLiteral("planList"));
    planList->setMaxVisibleItems(15);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(categoryLabel);
    layout->addWidget(categoryList, 1);
    layout->addSpacing(12);
    layout->addWidget(planLabel);
    layout->addWidget(planList, 1);
    connect(categoryList, &QComboBox::currentIndexChanged, this, &PlanDesigner::categoryChosen);
    connect(planList, &QComboBox::currentIndexChanged, this, &PlanDesigner::planChosen);
    return bar;
}

QWidget* PlanDesigner::buildBottomBar() {
    auto* bar = new QWidget(this);
    attachmentButton = barButton(QStringLiteral("附属表"), "attachmentButton", bar);
    exportButton = barButton(QStringLiteral("导出(&E)"), "exportButton", bar);
    importButton = barButton(QStringLiteral("导入(&I)"), "importButton", bar);
    checkButton = barButton(QStringLiteral("校验(&H)"), "checkButton", bar);
    refreshButton = barButton(QStringLiteral("刷新(R)"), "refreshButton", bar);
    newButton = barButton(QStringLiteral("新增(&N)"), "newButton", bar);
    renameButton = barButton(QStringLiteral("改名保存"), "renameButton", bar);
    saveButton = barButton(QStringLiteral("修改(&S)"), "saveButton", bar);
    deleteButton = barButton(QStringLiteral("删除(&D)"), "deleteButton", bar);
    closeButton = barButton(QStringLiteral("关闭(&C)"), "closeButton", bar);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {attachmentButton, exportButton, importButton, checkButton, refreshButton,
                                newButton, renameButton, saveButton, deleteButton, closeButton})
        layout->addWidget(button);
    connect(attachmentButton, &QPushButton::clicked, this, &PlanDesigner::OpenAttachmentDesigner);
    connect(refreshButton, &QPushButton::clicked, this, &PlanDesigner::reload);
    connect(newButton, &QPushButton::clicked, this, &PlanDesigner::NewPlan);
    connect(renameButton, &QPushButton::clicked, this, &PlanDesigner::RenamePlan);
    connect(saveButton, &QPushButton::clicked, this, &PlanDesigner::SavePlan);
    connect(deleteButton, &QPushButton::clicked, this, &PlanDesigner::DeletePlan);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void PlanDesigner::switchToAttachmentMode() {
    tabs->setTabText(kPageTabIndex, QStringLiteral("过滤条件"));
    pageTab->pagePanel->hide();
    for (QWidget* page : {customSettingsPage, macroPage, attachmentPage})
        tabs->setTabVisible(tabs->indexOf(page), false);
    for (QPushButton* button : {attachmentButton, importButton, exportButton})
        button->hide();
    for (QPushButton* button : {renameButton, newButton, deleteButton})
        button->setEnabled(false);
    planLabel->setText(QStringLiteral("附属表"));
}

QString PlanDesigner::category() const {
    return categoryList->currentText();
}

QString PlanDesigner::planName() const {
    return planList->currentText();
}

ReportContext PlanDesigner::reportContext() const {
    return {&m_work, &m_plan, planKind()};
}

ColumnListModel& PlanDesigner::columnModel() const {
    return generalTab->columnModel();
}

void PlanDesigner::openPlans(const QString& category, const QString& planName) {
    {
        const QSignalBlocker blocker(categoryList);
        for (const CategoryLinks& links : m_store.categories()) {
            const QString views =
                links.detailView.isEmpty() ? links.masterView : links.masterView + u';' + links.detailView;
            categoryList->addItem(links.category, views);
        }
        categoryList->setCurrentIndex(categoryList->findText(category, Qt::MatchExactly));
    }
    FillPlanNames(planName);
    m_store.ensureMacroTable();
    attachmentTab->fillViews();
    LoadPlan(category, planName);
}

bool PlanDesigner::openAttachments(const QString& category, const QString& planName, int parentKind) {
    PlanStore parentStore(m_work, m_plan, parentKind);
    m_parentKey = parentStore.planKey(category, planName);
    m_planKey = m_parentKey;
    const QList<PlanAttachment> attachments = m_store.attachmentTables(m_parentKey);
    if (attachments.isEmpty()) {
        AppMessage(QStringLiteral("当前打印方案未设置附加表!"), Dialogs::Icon::Information);
        return false;
    }
    {
        const QSignalBlocker categories(categoryList);
        const QSignalBlocker plans(planList);
        categoryList->addItem(category);
        categoryList->setCurrentIndex(0);
        for (const PlanAttachment& a : attachments)
            planList->addItem(
                a.name, QString(a.masterTable + u';' + a.detailTable + u';' + QString::number(m_parentKey)));
        planList->setCurrentIndex(0);
    }
    LoadPlan(category, attachments.first().name);
    return true;
}

void PlanDesigner::FillPlanNames(const QString& name) {
    const QSignalBlocker blocker(planList);
    planList->clear();
    planList->addItems(m_store.planNames(category()));
    selectPlanName(name);
}

void PlanDesigner::selectPlanName(const QString& name) {
    const QSignalBlocker blocker(planList);
    planList->setCurrentIndex(name.isEmpty() ? -1 : planList->findText(name, Qt::MatchExactly));
}

void PlanDesigner::categoryChosen() {
    FillPlanNames({});
    LoadPlan(category(), {});
}

void PlanDesigner::planChosen() {
    LoadPlan(category(), planName());
}

void PlanDesigner::reload() {
    LoadPlan(category(), planName());
}

void PlanDesigner::LoadPlan(const QString& category, const QString& name) {
    generalTab->clear();
    const QComboBox* entries = m_mode == Mode::Plan ? categoryList : planList;
    if (entries->currentIndex() < 0)
        return;
    const QString viewText = entries->currentData().toString();
    const PrintPlan plan = m_store.readPlan(category, name);
    generalTab->setColumns(plan.columns);
    if (plan.header) {
        m_planKey = plan.header->planId;
        showHeader(*plan.header);
        m_extras.macros = m_mode == Mode::Plan ? plan.macros : QList<PlanMacro>();
        m_extras.attachments = plan.attachments;
    } else {
        m_planKey = 0;
        pageTab->showPageDefaults();
        // A plan before its first save has none: rows added now carry key 0 and join it then.
        m_extras.macros.clear();
        m_extras.attachments.clear();
    }
    generalTab->buildTree(readFieldTree(category, name, viewText));
    if (m_mode == Mode::Plan) {
        m_extras.expressions = plan.expressions;
        m_extras.fixedLines = plan.fixedLines;
    } else {
        m_extras.expressions.clear();
        m_extras.fixedLines.clear();
    }
    Q_EMIT planLoaded();
}

void PlanDesigner::showHeader(const PlanHeader& h) {
    m_sort = {h.orderKeys, h.orderCaptions};
    generalTab->sortBox->setText(m_sort.captions);
    if (const int paper = PaperIndex(h.paper); paper >= 0)
        pageTab->paperList->setCurrentIndex(paper);
    const int orientation = h.orientation - 1;
    pageTab->orientationList->setCurrentIndex(
        orientation >= 0 && orientation < pageTab->orientationList->count() ? orientation : -1);
    pageTab->leftMarginEdit->setText(QString::number(h.leftMargin));
    pageTab->rightMarginEdit->setText(QString::number(h.rightMargin));
    pageTab->topMarginEdit->setText(QString::number(h.topMargin));
    pageTab->bottomMarginEdit->setText(QString::number(h.bottomMargin));
    pageTab->captionFontPanel->setPlanFontText(h.captionFont);
    pageTab->headFontPanel->setPlanFontText(h.headFont);
    pageTab->summaryFontPanel->setPlanFontText(h.summaryFont);
    pageTab->titleMemo->setPlainText(fromStored(h.title));
    generalTab->rowNumbersBox->setChecked(h.rowNumbers);
    generalTab->detailSummaryBox->setChecked(h.detailList == 1);
    QComboBox* display = generalTab->masterDisplayList;
    display->setCurrentIndex(h.masterDisplay >= 0 && h.masterDisplay < display->count() ? h.masterDisplay
                                                                                        : -1);
    pageTab->masterFilterEdit->setText(h.masterCondition);
    pageTab->detailFilterEdit->setText(h.detailCondition);
    ownSqlMemo->setPlainText(fromStored(h.ownSql));
}

FieldTreeData PlanDesigner::readFieldTree(const QString& category, const QString& name,
                                          const QString& viewText) {
    FieldTreeData data;
    data.masterView = GetPart(viewText, QStringLiteral(";"), 1);
    data.detailView = GetPart(viewText, QStringLiteral(";"), 2);
    data.masterFields = m_store.unusedMasterFields(data.masterView, category, name);
    if (!data.detailView.isEmpty())
        data.detailFields = m_store.unusedDetailFields(data.detailView, category, name);
    for (const ValueListGroup& group : m_store.valueListGroups(category))
        data.groups.append({group, m_store.groupValues(group)});
    return data;
}

bool PlanDesigner::entersMoveOn(const QWidget* focused) const {
    return qobject_cast<const QLineEdit*>(focused) != nullptr ||
           qobject_cast<const QComboBox*>(focused) != nullptr;
}

} // namespace qadrex
