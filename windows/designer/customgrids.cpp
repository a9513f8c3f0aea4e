#include "customgrids.h"

#include "core/dialogs.h"
#include "fontpanel.h"

#include <QComboBox>
#include <QMenu>
#include <QStyledItemDelegate>

namespace qadrex {

namespace {

const QString kHeadLine = QStringLiteral("头");
const QString kTailLine = QStringLiteral("尾");

// The pick list of the 预读 cells: nothing, head or tail.
class PlacementDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& /*index*/) const override {
        auto* box = new QComboBox(parent);
        box->addItems({QString(), kHeadLine, kTailLine});
        // A pick from the list is the answer: the cell takes it at once.
        connect(box, &QComboBox::activated, this, [this, box] {
            Q_EMIT const_cast<PlacementDelegate*>(this)->commitData(box);
            Q_EMIT const_cast<PlacementDelegate*>(this)->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString().trimmed())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

ExpressionGrid::ExpressionGrid(QWidget* parent)
    : TextGrid({{QStringLiteral("汇总字段"), 90},
                {QStringLiteral("说明文字"), 83},
                {QStringLiteral("单元格公式"), 556}},
               kLines, parent) {
    setObjectName(QStringLiteral("expressionGrid"));
    prepareLines();
}

void ExpressionGrid::showExpressions(const QList<SummaryExpression>& expressions) {
    for (int line = 0; line < kLines; ++line)
        clearLine(line);
    for (int line = 0; line < kLines && line < expressions.size(); ++line) {
        setCellText(line, FieldColumn, expressions[line].field);
        setCellText(line, CaptionColumn, expressions[line].caption);
        setCellText(line, FormulaColumn, expressions[line].formula);
    }
}

QList<SummaryExpression> ExpressionGrid::storedExpressions() const {
    QList<SummaryExpression> stored;
    for (int line = 0; line < kLines; ++line) {
        const QString field = cellText(line, FieldColumn);
        const QString formula = cellText(line, FormulaColumn);
        if (!field.isEmpty() && !formula.isEmpty())
            stored.append({field, cellText(line, CaptionColumn), formula, line + 1});
    }
    return stored;
}

void ExpressionGrid::insertLine(int line) {
    if (line < 0 || line >= kLines)
        return;
    shiftDown(line, kLines - 1);
    clearLine(line);
}

void ExpressionGrid::deleteLine(int line) {
    if (line < 0 || line >= kLines)
        return;
    shiftUp(line, kLines - 1);
    clearLine(kLines - 1);
}

FixedLineGrid::FixedLineGrid(QWidget* parent)
    : TextGrid({{QStringLiteral("预读(头/尾)"), 74},
                {QStringLiteral("Excel中的行"), 83},
                {QStringLiteral("Excel中的列"), 88},
                {QStringLiteral("固定字符值"), 359},
                {QStringLiteral("字体"), 124}},
               kInitialLines, parent) {
    setObjectName(QStringLiteral("fixedLineGrid"));
    setItemDelegateForColumn(PlacementColumn, new PlacementDelegate(this));
    // A double-click picks the line's font, so cells start editing on a key or a second click.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int line, int) { chooseFont(line); });
    prepareLines();
}

QTableWidgetItem* FixedLineGrid::newCell(int column) const {
    auto* cell = new QTableWidgetItem();
    if (column == FontColumn)
        cell->setFlags(Qt::ItemIsEnabled); // neither selected nor typed into
    return cell;
}

void FixedLineGrid::showFixedLines(const QList<FixedLine>& lines) {
    for (int line = 0; line < rowCount(); ++line)
        clearLine(line);
    if (lines.size() > rowCount()) {
        const int first = rowCount();
        setRowCount(int(lines.size()));
        for (int line = first; line < rowCount(); ++line)
            prepareLine(line);
    }
    for (int line = 0; line < lines.size(); ++line) {
        const FixedLine& f = lines[line];
        setCellText(line, PlacementColumn, f.placement);
        setCellText(line, RowColumn, f.row);
        setCellText(line, ColColumn, f.col);
        setCellText(line, ValueColumn, f.value);
        setCellText(line, FontColumn, f.font);
    }
}

QList<FixedLine> FixedLineGrid::storedFixedLines() const {
    QList<FixedLine> stored;
    for (int line = 0; line < rowCount(); ++line) {
        QString placement = cellText(line, PlacementColumn).trimmed();
        if (placement != kHeadLine && placement != kTailLine)
            placement.clear();
        FixedLine f{placement,
                    placement.isEmpty() ? cellText(line, RowColumn) : QString(),
                    placement.isEmpty() ? cellText(line, ColColumn) : QString(),
                    cellText(line, ValueColumn),
                    cellText(line, FontColumn),
                    line + 1};
        if (!f.value.isEmpty())
            stored.append(f);
    }
    return stored;
}

void FixedLineGrid::insertLine(int line) {
    if (line < 0 || line >= rowCount())
        return;
    insertRow(rowCount());
    prepareLine(rowCount() - 1);
    shiftDown(line, rowCount() - 1);
    clearLine(line);
}

void FixedLineGrid::deleteLine(int line) {
    if (line < 0 || line >= rowCount())
        return;
    shiftUp(line, rowCount() - 1);
    if (rowCount() > 1)
        removeRow(rowCount() - 1);
    else
        clearLine(0);
}

void FixedLineGrid::clearFont(int line) {
    if (line >= 0 && line < rowCount())
        setCellText(line, FontColumn, QString());
}

void FixedLineGrid::chooseFont(int line) {
    if (line < 0 || line >= rowCount())
        return;
    const QString stored = cellText(line, FontColumn);
    const PlanFont current = stored.isEmpty() ? m_lastFont : ParseCellFontText(stored);
    const std::optional<QFont> chosen = dialogs().font(ToQFont(current));
    if (!chosen)
        return;
    // The font dialog has no colour: the line keeps the one it had.
    m_lastFont = FromQFont(*chosen, current.color);
    setCellText(line, FontColumn, CellFontText(m_lastFont));
}

QMenu* FixedLineGrid::popupMenuAt(const QPoint& viewportPos) {
    QMenu* menu = TextGrid::popupMenuAt(viewportPos);
    const int line = rowAt(viewportPos.y());
    menu->addAction(QStringLiteral("删除字体"), this, [this, line] { clearFont(line); })
        ->setEnabled(line >= 0);
    return menu;
}

} // namespace qadrex
