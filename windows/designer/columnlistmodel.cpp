#include "columnlistmodel.h"

#include "columnrules.h"
#include "reports/columnkeys.h"

#include <QFont>

namespace qadrex {

namespace {

struct ListColumnInfo {
    const char* caption;
    int width;
};

constexpr ListColumnInfo kListColumns[] = {
    {"顺序", 40},     {"字段名", 120},           {"列宽", 40},     {"显示名称", 80},
    {"别名", 80},     {"是否汇总条件字段", 108}, {"显示格式", 60}, {"计算方式", 72},
    {"对齐方式", 72}, {"自动换行", 65},          {"分类汇总", 62}, {"分类汇总名称", 95},
    {"字体", -1},     {"单元格合并", 88},        {"计算函数", 62}, {"自定义字段表达式", 155},
    {"过滤条件", 80}, {"字段类别", 0},           {"别名2", 0},     {"合并方式", 0},
    {"合并字段", 0},
};
static_assert(std::size(kListColumns) == ColumnListModel::ColumnCount);

QString yesOrEmpty(bool set) {
    return set ? kYes : QString();
}

QString yesOrNo(bool set) {
    return set ? kYes : kNo;
}

bool drawnBold(int kind) {
    return kind >= ColumnKind::DetailSpread && kind != 9 && kind != 10;
}

} // namespace

QString ColumnListModel::caption(int listColumn) {
    return QString::fromUtf8(kListColumns[listColumn].caption);
}

int ColumnListModel::designWidth(int listColumn) {
    return kListColumns[listColumn].width;
}

ColumnListModel::ColumnListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ColumnListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int ColumnListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ColumnListModel::text(const PlanColumn& c, int listColumn) const {
    switch (listColumn) {
    case Position:
        return QString::number(c.position);
    case FieldName:
        return c.field;
    case Width:
        return c.width;
    case Header:
        return c.display;
    case Key:
        return c.shownKey();
    case SummaryCondition:
        return yesOrEmpty(c.grouped);
    case Format:
        return c.displayFormat;
    case Total:
        return c.totalFunction;
    case Align:
        return c.align;
    case Wrap:
        return yesOrEmpty(c.wrap);
    case Subtotal:
        return yesOrNo(c.subtotal);
    case SubtotalCaption:
        return c.subtotalCaption;
    case Font:
        return c.font;
    case Merge:
        return yesOrNo(c.merged);
    case Aggregate:
        return c.aggregate;
    case Expression:
        return c.expression;
    case Condition:
        return c.condition;
    case Kind:
        return QString::number(c.kind);
    case BaseKey:
        return c.alias2.isEmpty() ? QString() : c.alias;
    case MergeMode:
        return QString::number(c.mergeMode);
    case MergeField:
        return c.mergeField;
    default:
        return {};
    }
}

QVariant ColumnListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_columns.size())
        return {};
    const PlanColumn& c = m_columns.at(index.row());
    if (role == Qt::DisplayRole)
        return text(c, index.column());
    if (role == Qt::FontRole && drawnBold(c.kind)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant ColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < ColumnCount ? caption(section) : QVariant();
}

void ColumnListModel::setColumns(const QList<PlanColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ColumnListModel::setColumn(int row, const PlanColumn& column) {
    m_columns[row] = column;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ColumnListModel::insertColumn(int row, const PlanColumn& column) {
    beginInsertRows({}, row, row);
    m_columns.insert(row, column);
    endInsertRows();
}

void ColumnListModel::removeColumn(int row) {
    beginRemoveRows({}, row, row);
    m_columns.removeAt(row);
    endRemoveRows();
}

void ColumnListModel::moveColumn(int from, int before) {
    const int count = int(m_columns.size());
    if (before < 0 || before > count)
        before = count;
    if (from == before || from + 1 == before)
        return;
    beginMoveRows({}, from, from, {}, before);
    m_columns.move(from, before > from ? before - 1 : before);
    endMoveRows();
}

void ColumnListModel::renumber() {
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].position = i;
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, Position), index(int(m_columns.size()) - 1, Position));
}

} // namespace qadrex
