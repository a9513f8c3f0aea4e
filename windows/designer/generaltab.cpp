#include "generaltab.h"

#include "columneditor.h"
#include "columnlist.h"
#include "columnlistmenu.h"
#include "columnlistmodel.h"
#include "columnrules.h"
#include "core/dialogs.h"
#include "reports/columnkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace qadrex {

namespace {

// Kinds whose node leaves the tree while it is a column: master and detail fields and values.
bool leavesTree(int kind) {
    return kind == ColumnKind::Master || kind == ColumnKind::Detail || kind > ColumnKind::ValueListBase;
}

QPushButton* arrowButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

GeneralTab::GeneralTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("generalTab"));
    m_model = new ColumnListModel(this);
    build();
}

void GeneralTab::build() {
    fieldTree = new FieldTree(this, this);
    columnList = new ColumnList(m_model, this, this);
    columnMenu = new ColumnListMenu(columnList);
    columnList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(columnList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { columnMenu->popup(columnList->viewport()->mapToGlobal(pos)); });

    addButton = arrowButton(QStringLiteral("->"), "addButton", this);
    removeButton = arrowButton(QStringLiteral("<-"), "removeButton", this);
    addAllButton = arrowButton(QStringLiteral("->>"), "addAllButton", this);
    removeAllButton = arrowButton(QStringLiteral("<<-"), "removeAllButton", this);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    for (QPushButton* button : {addButton, removeButton, addAllButton, removeAllButton})
        arrows->addWidget(button);
    arrows->addStretch(1);

    auto* lists = new QHBoxLayout;
    lists->addWidget(fieldTree, 2);
    lists->addLayout(arrows);
    lists->addWidget(columnList, 5);

    detailSummaryBox = new QCheckBox(QStringLiteral("从表汇总"), this);
    detailSummaryBox->setObjectName(QStringLiteral("detailSummaryBox"));
    rowNumbersBox = new QCheckBox(QStringLiteral("显示序号"), this);
    rowNumbersBox->setObjectName(QStringLiteral("rowNumbersBox"));
    masterDisplayLabel = new QLabel(QStringLiteral("主表统计方式"), this);
    masterDisplayList = new QComboBox(this);
    masterDisplayList->setObjectName(QStringLiteral("masterDisplayList"));
    masterDisplayList->addItems({QStringLiteral("仅统计有从表记录的主表记录"),
                                 QStringLiteral("仅统计无从表记录的主表记录"),
                                 QStringLiteral("不区分是否有从表记录")});
    masterDisplayList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sortButton = arrowButton(QStringLiteral("排序"), "sortButton", this);
    sortBox = new QLineEdit(this);
    sortBox->setObjectName(QStringLiteral("sortBox"));
    sortBox->setReadOnly(true);
    auto* bar = new QHBoxLayout;
    bar->addWidget(detailSummaryBox);
    bar->addWidget(rowNumbersBox);
    bar->addWidget(masterDisplayLabel);
    bar->addWidget(masterDisplayList);
    bar->addWidget(sortButton);
    bar->addWidget(sortBox, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bar);

    connect(addButton, &QPushButton::clicked, this, &GeneralTab::addSelected);
    connect(removeButton, &QPushButton::clicked, this, &GeneralTab::removeSelected);
    connect(addAllButton, &QPushButton::clicked, this, &GeneralTab::addAllMasterFields);
    connect(removeAllButton, &QPushButton::clicked, this, &GeneralTab::removeAll);
    connect(sortButton, &QPushButton::clicked, this, &GeneralTab::sortClicked);
    connect(fieldTree, &FieldTree::addAsListChosen, this, &GeneralTab::addAsList);
    connect(fieldTree, &FieldTree::columnDropped, this, &GeneralTab::dropOnTree);
    connect(columnList, &ColumnList::rowDropped, this, &GeneralTab::moveRow);
    connect(columnList, &ColumnList::nodeDropped, this, &GeneralTab::dropNode);
    connect(columnList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { editRow(index.row()); });
}

void GeneralTab::clear() {
    fieldTree->clear();
    m_model->setColumns({});
}

void GeneralTab::setColumns(const QList<PlanColumn>& columns) {
    m_model->setColumns(columns);
}

void GeneralTab::buildTree(const FieldTreeData& data) {
    fieldTree->build(data);
    setDetailEnabled(!data.detailView.isEmpty());
}

void GeneralTab::setDetailEnabled(bool enabled) {
    detailSummaryBox->setEnabled(enabled);
    if (!enabled)
        masterDisplayList->setCurrentIndex(-1);
    masterDisplayList->setEnabled(enabled);
}

bool GeneralTab::AddColumn(QTreeWidgetItem* node, int before, bool asList, bool takeOutOfTree) {
    const QList<PlanColumn>& columns = m_model->columns();
    const int row = before >= 0 && before < columns.size() ? before : int(columns.size());
    const int kind = FieldTree::kindOf(node, asList);
    if (kind < 0)
        return false;
    PlanColumn column = NewPlanColumn(kind, node->text(0), FieldTree::tag(node), columns);
    if (kind != ColumnKind::Master && !EditPlanColumn(column, MergeChoices(columns)))
        return false;
    if (column.totalFunction == kNoTotal)
        column.totalFunction.clear();
    m_model->insertColumn(row, column);
    columnList->focusRow(row);
    if (takeOutOfTree && node->text(0) != kNullField && leavesTree(kind))
        delete node;
    return true;
}

void GeneralTab::RemoveColumn(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const PlanColumn column = m_model->column(row);
    if (leavesTree(column.kind) && column.field != kNullField) {
        QTreeWidgetItem* root = nullptr;
        QString tag;
        if (column.kind == ColumnKind::Master) {
            root = fieldTree->topLevelItem(0);
            tag = column.alias2.isEmpty() ? column.alias : column.alias + u'#' + column.alias2;
        } else if (column.kind == ColumnKind::Detail) {
            root = fieldTree->rootStartingWith(QStringLiteral("从表"));
            tag = column.expression;
        } else {
            root = fieldTree->rootWithTag(QString::number(column.kind));
            tag = column.field;
        }
        if (root != nullptr)
            fieldTree->giveBack(root, column.field, tag);
    }
    m_model->removeColumn(row);
    m_model->renumber();
}

void GeneralTab::addSelected() {
    QTreeWidgetItem* node = fieldTree->currentItem();
    // A field, a value, the "NULL" node or a root of custom columns: master, detail and value-list
    // roots are no columns of their own.
    if (node == nullptr || node->childCount() > 0 ||
        (node->parent() == nullptr && !FieldTree::isCustomRoot(node)))
        return;
    const bool rowSelected = columnList->selectionModel()->hasSelection();
    if (AddColumn(node, rowSelected ? columnList->currentRow() : -1, false, true))
        m_model->renumber();
}

void GeneralTab::removeSelected() {
    if (columnList->selectionModel()->hasSelection())
        RemoveColumn(columnList->currentRow());
}

void GeneralTab::addAllMasterFields() {
    QTreeWidgetItem* master = fieldTree->topLevelItem(0);
    if (master == nullptr)
        return;
    QList<QTreeWidgetItem*> nodes;
    for (int i = master->childCount() - 1; i >= 0; --i)
        nodes << master->child(i);
    for (QTreeWidgetItem* node : std::as_const(nodes))
        AddColumn(node, -1, false, true);
    m_model->renumber();
}

void GeneralTab::removeAll() {
    for (int row = m_model->rowCount() - 1; row >= 0; --row)
        RemoveColumn(row);
}

void GeneralTab::addAsList(QTreeWidgetItem* node) {
    if (node == nullptr || node->parent() == nullptr)
        return;
    if (FieldTree::rootTag(node) == QStringLiteral("1") && !detailSummaryBox->isChecked()) {
        AppMessage(QStringLiteral("请先选择\"从表汇总\"!"), Dialogs::Icon::Information);
        return;
    }
    if (AddColumn(node, -1, true, true))
        m_model->renumber();
}

void GeneralTab::editRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const PlanColumn& shown = m_model->column(row);
    PlanColumn edited = shown;
    if (!EditPlanColumn(edited, MergeChoices(m_model->columns(), row)))
        return;
    // The editor changes settings only: place, source, key and kind stay.
    edited.position = shown.position;
    edited.field = shown.field;
    edited.alias = shown.alias;
    edited.alias2 = shown.alias2;
    edited.kind = shown.kind;
    if (edited.totalFunction == kNoTotal)
        edited.totalFunction.clear();
    m_model->setColumn(row, edited);
}

void GeneralTab::moveRow(int from, int before) {
    const int count = m_model->rowCount();
    if (from < 0 || from >= count || from == before)
        return;
    const int target = before < 0 || before >= count ? count - 1 : (before > from ? before - 1 : before);
    m_model->moveColumn(from, before);
    columnList->focusRow(target);
    m_model->renumber();
}

void GeneralTab::dropNode(int before) {
    QTreeWidgetItem* node = fieldTree->currentItem();
    if (node == nullptr || (node->parent() == nullptr && !FieldTree::isCustomRoot(node)))
        return;
    if (AddColumn(node, before, false, true))
        m_model->renumber();
}

void GeneralTab::dropOnTree() {
    const int row = columnList->currentRow();
    if (row >= 0)
        RemoveColumn(row);
}

} // namespace qadrex
