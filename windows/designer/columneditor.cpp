#include "columneditor.h"

#include "columnrules.h"
#include "core/checks.h"
#include "core/dialogs.h"
#include "fontpanel.h"
#include "reports/columnkeys.h"
#include "widgets/windowsize.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QStringList kTotals{kNoTotal, "求和", "平均值", "计数", "最大值", "最小值"};
const QStringList kAligns{kAutoWidth, "居左", "居中", "居右"};
const QStringList kNoYes{kNo, kYes};
const QStringList kMergeModes{"独立", "拷贝", "依附"};
const QStringList kAggregates{"", "sum", "avg", "count", "max", "min"};

// "Off" for an edit: read-only, grey and skipped by Tab.
void setEditOff(QWidget* edit, bool off) {
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(off);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
        memo->setReadOnly(off);
    edit->setFocusPolicy(off ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, off ? edit->palette().color(QPalette::Window) : QColor(Qt::white));
    edit->setPalette(palette);
}

QComboBox* newList(const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->addItems(items);
    return list;
}

void selectText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly));
}

} // namespace

ColumnEditor::ColumnEditor(const PlanColumn& column, const QStringList& mergeChoices, QWidget* parent)
    : DesignerDialog(QStringLiteral("列字段编辑"), QStringLiteral("frmppmfield"), parent), m_column(column) {
    setObjectName(QStringLiteral("columnEditor"));
    build();
    fill(mergeChoices);
    applySubtotalRule();
    applyMergeRule();
    applyKindRules();
    connect(subtotalList, &QComboBox::currentIndexChanged, this, &ColumnEditor::applySubtotalRule);
    connect(mergeList, &QComboBox::currentIndexChanged, this, &ColumnEditor::applyMergeRule);
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    FitToFont(this, QSize(407, 396));
}

void ColumnEditor::build() {
    auto* grid = new QGridLayout;
    int row = 0;
    int column = 0;
    auto add = [&](const QString& caption, QWidget* field, int span = 1) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
        column += 1 + span;
        if (column >= 4) {
            column = 0;
            ++row;
        }
        return label;
    };
    positionEdit = new QLineEdit(this);
    fieldNameEdit = new QLineEdit(this);
    widthEdit = new QLineEdit(this);
    headerEdit = new QLineEdit(this);
    keyEdit = new QLineEdit(this);
    formatEdit = new QLineEdit(this);
    totalList = newList(kTotals, this);
    alignList = newList(kAligns, this);
    wrapList = newList(kNoYes, this);
    mergeList = newList(kNoYes, this);
    mergeModeList = newList(kMergeModes, this);
    mergeFieldList = new QComboBox(this);
    subtotalList = newList(kNoYes, this);
    subtotalCaptionEdit = new QLineEdit(this);
    fontPanel = new FontPanel(QStringLiteral("默认"), QStringLiteral("自定义字体"), this);
    summaryConditionBox = new QCheckBox(QStringLiteral("是否汇总条件字段"), this);
    aggregateList = newList(kAggregates, this);
    expressionMemo = new QPlainTextEdit(this);
    expressionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    expressionMemo->setTabChangesFocus(true);
    conditionEdit = new QLineEdit(this);

    add(QStringLiteral("顺序"), positionEdit);
    add(QStringLiteral("字段名"), fieldNameEdit);
    add(QStringLiteral("列宽"), widthEdit);
    add(QStringLiteral("显示名称"), headerEdit);
    add(QStringLiteral("别名"), keyEdit);
    add(QStringLiteral("显示格式"), formatEdit);
    add(QStringLiteral("计算方式"), totalList);
    add(QStringLiteral("对齐方式"), alignList);
    add(QStringLiteral("自动换行"), wrapList);
    add(QStringLiteral("单元格合并"), mergeList);
    add(QStringLiteral("合并方式"), mergeModeList);
    add(QStringLiteral("合并字段"), mergeFieldList);
    add(QStringLiteral("分类汇总"), subtotalList);
    add(QStringLiteral("汇总名称"), subtotalCaptionEdit);
    add(QStringLiteral("字体"), fontPanel, 3);
    grid->addWidget(summaryConditionBox, row, 0, 1, 2);
    column = 2;
    add(QStringLiteral("计算函数"), aggregateList);
    expressionLabel = add(QStringLiteral("表达式"), expressionMemo, 3);
    expressionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    add(QStringLiteral("过滤条件"), conditionEdit, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row - 1, 1);

    okButton = new QPushButton(QStringLiteral("确定(&Y)"), this);
    closeButton = new QPushButton(QStringLiteral("关闭(&C)"), this);
    okButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    setEditOff(positionEdit, true);
    fieldNameEdit->setReadOnly(true);
    keyEdit->setReadOnly(true);
}

void ColumnEditor::fill(const QStringList& mergeChoices) {
    const PlanColumn& c = m_column;
    positionEdit->setText(QString::number(c.position));
    fieldNameEdit->setText(c.field);
    widthEdit->setText(c.width);
    const bool spread = c.kind == ColumnKind::DetailSpread || c.kind == ColumnKind::MasterSpread;
    headerEdit->setText(spread && !c.display.contains(QStringLiteral("%s")) ? QStringLiteral("%s")
                                                                            : c.display);
    keyEdit->setText(c.shownKey());
    formatEdit->setText(c.displayFormat);
    selectText(totalList, c.totalFunction.isEmpty() ? kNoTotal : c.totalFunction);
    selectText(alignList, c.align);
    wrapList->setCurrentIndex(c.wrap ? 1 : 0);
    mergeList->setCurrentIndex(c.merged ? 1 : 0);
    mergeModeList->setCurrentIndex(c.mergeMode >= 0 && c.mergeMode < kMergeModes.size() ? c.mergeMode : -1);
    mergeFieldList->addItems(mergeChoices);
    selectText(mergeFieldList, c.mergeField);
    subtotalList->setCurrentIndex(c.subtotal ? 1 : 0);
    subtotalCaptionEdit->setText(c.subtotalCaption);
    fontPanel->setPlanFontText(c.font);
    summaryConditionBox->setChecked(c.grouped);
    selectText(aggregateList, c.aggregate);
    expressionMemo->setPlainText(c.expression);
    conditionEdit->setText(c.condition);
}

void ColumnEditor::applySubtotalRule() {
    const bool off = subtotalList->currentText() != kYes || m_column.kind == ColumnKind::Formula;
    setEditOff(subtotalCaptionEdit, off);
}

void ColumnEditor::applyMergeRule() {
    const bool merging = mergeList->currentText() == kYes;
    if (!merging) {
        mergeModeList->setCurrentIndex(-1);
        mergeFieldList->setCurrentIndex(-1);
    }
    mergeModeList->setEnabled(merging);
    mergeFieldList->setEnabled(merging);
}

void ColumnEditor::applyKindRules() {
    const int kind = m_column.kind;
    bool aggregateOff = false;
    bool expressionOff = false;
    bool conditionOff = false;
    switch (kind) {
    case ColumnKind::Master:
        aggregateOff = expressionOff = conditionOff = true;
        break;
    case ColumnKind::Detail:
        aggregateOff = expressionOff = true;
        break;
    case ColumnKind::MasterComputed:
        aggregateOff = true;
        break;
    case ColumnKind::Global:
        aggregateOff = conditionOff = true;
        break;
    case ColumnKind::Formula:
        expressionLabel->setText(QStringLiteral("公式"));
        aggregateOff = conditionOff = true;
        subtotalList->setEnabled(false);
        setEditOff(subtotalCaptionEdit, true);
        break;
    case ColumnKind::MasterSummary:
        conditionOff = true;
        break;
    default:
        if (kind > ColumnKind::ValueListBase)
            expressionOff = conditionOff = true;
        break;
    }
    aggregateList->setEnabled(!aggregateOff);
    setEditOff(expressionMemo, expressionOff);
    setEditOff(conditionEdit, conditionOff);
    m_expressionOff = expressionOff;
}

bool ColumnEditor::refuse(const QString& text, QWidget* field) {
    AppMessage(text, Dialogs::Icon::Information);
    field->setFocus();
    return false;
}

bool ColumnEditor::confirm() {
    if (widthEdit->text().isEmpty())
        widthEdit->setText(kAutoWidth);
    const QString width = widthEdit->text();
    if (width != kAutoWidth && !(IsFloat(width) && width.toDouble() >= 0))
        return refuse(QStringLiteral("请输入正确的列宽!"), widthEdit);
    if (headerEdit->text().isEmpty())
        return refuse(QStringLiteral("请输入显示名称!"), headerEdit);
    if (!m_expressionOff && expressionMemo->toPlainText().isEmpty())
        return refuse(QStringLiteral("请输入") + expressionLabel->text() + u'!', expressionMemo);
    const int mode = mergeModeList->currentIndex();
    if ((mode == 1 || mode == 2) && mergeFieldList->currentText().isEmpty())
        return refuse(QStringLiteral("请选择合并所要") + mergeModeList->currentText() +
                          QStringLiteral("的字段!"),
                      mergeFieldList);

    PlanColumn& c = m_column;
    c.width = width;
    c.display = headerEdit->text();
    c.displayFormat = formatEdit->text();
    c.grouped = summaryConditionBox->isChecked();
    c.totalFunction = totalList->currentText();
    c.align = alignList->currentText();
    c.merged = mergeList->currentText() == kYes;
    if (c.merged) {
        if (mergeModeList->currentIndex() < 0)
            mergeModeList->setCurrentIndex(0);
        c.mergeMode = mergeModeList->currentIndex();
        c.mergeField = c.mergeMode == 0 ? QString() : mergeFieldList->currentText();
    } else {
        c.mergeMode = 0;
        c.mergeField.clear();
    }
    c.subtotal = subtotalList->currentText() == kYes;
    c.subtotalCaption = subtotalCaptionEdit->text();
    c.wrap = wrapList->currentText() == kYes;
    c.font = fontPanel->planFontText();
    c.aggregate = aggregateList->currentText();
    c.expression = expressionMemo->toPlainText();
    c.condition = conditionEdit->text();
    if (c.kind == ColumnKind::MasterComputed && !c.aggregate.isEmpty())
        c.kind = ColumnKind::MasterSummary;
    if (c.kind == ColumnKind::MasterSummary)
        c.condition.clear();
    return true;
}

bool ColumnEditor::entersMoveOn(const QWidget* focused) const {
    // The expression memo takes Enter as a new line itself; buttons are pressed by it.
    return qobject_cast<const QPushButton*>(focused) == nullptr;
}

bool EditPlanColumn(PlanColumn& column, const QStringList& mergeChoices) {
    ColumnEditor editor(column, mergeChoices, QApplication::activeWindow());
    if (editor.exec() != QDialog::Accepted)
        return false;
    column = editor.column();
    return true;
}

} // namespace qadrex
