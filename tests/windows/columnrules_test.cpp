// The designer's column rules: node kinds, new columns by kind, the checks before a save, the
// sort that follows the list, and the model of the column list.

#include "reports/columnkeys.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/columnrules.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

PlanColumn column(int kind, const QString& alias, const QString& field = {}, const QString& alias2 = {}) {
    PlanColumn c;
    c.kind = kind;
    c.alias = alias;
    c.alias2 = alias2;
    c.field = field.isEmpty() ? alias : field;
    c.display = c.field;
    return c;
}

PlanColumn grouped(PlanColumn c) {
    c.grouped = true;
    return c;
}

PlanColumn mergedInto(PlanColumn c, int mode, const QString& field) {
    c.merged = true;
    c.mergeMode = mode;
    c.mergeField = field;
    return c;
}

TEST(ColumnRules, NodeKinds) {
    struct Case {
        const char* rootTag;
        bool isRoot;
        bool asList;
        int kind;
    };
    const Case cases[] = {
        {"0", false, false, 0},   {"0", false, true, 8},   {"1", false, false, 1}, {"1", false, true, 2},
        {"11", false, false, 11}, {"11", false, true, 11}, {"3", true, false, 3},  {"6", true, false, 6},
        {"0", true, true, 0},     {"x", false, false, -1}, {"", true, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeKind(c.rootTag, c.isRoot, c.asList), c.kind) << c.rootTag << c.isRoot << c.asList;
}

TEST(ColumnRules, NewColumnsByKind) {
    const QList<PlanColumn> list{
        column(0, "mfd1", "NULL"), column(1, "dfd3"), column(3, "mufd2", "主表自定义字段2"),
        column(2, "ts_js_1"),      column(8, "js_2"), column(12, "defield1")};
    struct Case {
        int kind;
        const char* caption;
        const char* tag;
        // alias, alias2, header, field, expression
        QStringList expected;
    };
    const Case cases[] = {
        {0, "货号", "hh", {"hh", "", "货号", "货号", ""}},
        {0, "英文船名", "ywm#cm_en", {"ywm", "cm_en", "英文船名", "英文船名", ""}},
        {0, "NULL", "NULL", {"mfd2", "", " ", "NULL", ""}},
        {1, "颜色", "ts_color", {"dfd4", "", "颜色", "颜色", "ts_color"}},
        {11, "A号库", "A号库", {"defield2", "", "A号库", "A号库", ""}},
        {3, "主表自定义字段", "3", {"mufd3", "", "主表自定义字段3", "主表自定义字段3", ""}},
        {4, "从表汇总字段", "4", {"dufd1", "", "从表汇总字段1", "从表汇总字段1", ""}},
        {5, "全局自定义字段", "5", {"gfd1", "", "全局自定义字段1", "全局自定义字段1", ""}},
        {6, "单元格自定义公式", "6", {"efd1", "", "单元格公式字段1", "单元格公式字段1", ""}},
        // spreads: the first free number, whatever kind holds the others
        {2, "件数", "ts_js", {"ts_js_2", "", "件数列表", "件数列表", ""}},
        {8, "件数", "js", {"js_1", "", "件数列表", "件数列表", ""}},
        {2, "件数", "js", {"js_1", "", "件数列表", "件数列表", ""}},
    };
    for (const Case& c : cases) {
        const PlanColumn made = NewPlanColumn(c.kind, c.caption, c.tag, list);
        EXPECT_EQ(QStringList({made.alias, made.alias2, made.display, made.field, made.expression}),
                  c.expected)
            << c.kind << ' ' << c.caption;
        EXPECT_EQ(made.kind, c.kind);
        EXPECT_EQ(made.position, 6);
        EXPECT_EQ(QStringList({made.width, made.totalFunction, made.align}),
                  QStringList({"自动", "无", "自动"}));
        EXPECT_FALSE(made.grouped || made.wrap || made.subtotal || made.merged);
        EXPECT_EQ(made.mergeMode, 0);
    }
}

TEST(ColumnRules, SpreadKeysSkipEveryKeyShown) {
    // "_2" sits before "_1" after a move; a master spread of the same column holds "_3"
    QList<PlanColumn> list{column(2, "js_2"), column(2, "js_1"), column(8, "js_3")};
    EXPECT_EQ(NewPlanColumn(2, "件数", "js", list).alias, QStringLiteral("js_4"));
    list.removeAt(1);
    EXPECT_EQ(NewPlanColumn(2, "件数", "js", list).alias, QStringLiteral("js_1"));
}

TEST(ColumnRules, MergeChoicesAreTheOtherMergedColumns) {
    const QList<PlanColumn> list{mergedInto(column(0, "a"), 0, {}), column(0, "b"),
                                 mergedInto(column(0, "x", "X", "c"), 0, {}),
                                 mergedInto(column(1, "d"), 1, "a")};
    EXPECT_EQ(MergeChoices(list), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(MergeChoices(list, 2), (QStringList{"a", "d"}));
}

TEST(ColumnRules, SaveChecksInTheirOrder) {
    const PlanColumn master = column(0, "hh");
    const PlanColumn detail = column(1, "dfd1");
    PlanColumn unnamed = column(3, "mufd1");
    unnamed.display.clear();
    const QString warningToGroup = QStringLiteral("主表字段或从表字段都必须同时作为条件汇总字段!");
    struct Case {
        const char* what;
        QList<PlanColumn> columns;
        bool detailSummary;
        QStringList texts;
        bool refused;
    };
    const Case cases[] = {
        {"no column", {}, true, {"你要保存的打印方案没有选取任何字段!"}, true},
        {"empty header", {master, unnamed, unnamed}, true, {"第2列的显示名称不能为空值!"}, true},
        {"detail list without detail summary",
         {master, column(2, "js_1")},
         false,
         {"从表未汇总不能存在列表字段!"},
         true},
        {"master summary without grouped master",
         {master, column(7, "mufd1")},
         true,
         {"有主表汇总字段或主表列表字段存在必须有被汇总的主表字段存在!"},
         true},
        {"master spread and nothing grouped",
         {column(8, "js_1"), detail},
         true,
         {"请增加条件汇总字段!"},
         true},
        {"two columns, one key",
         {master, detail, column(0, "HH", "货号2")},
         true,
         {"第3列与第1列的别名都是\"HH\",请删除其中一列后再保存!"},
         true},
        {"merges copying each other",
         {master, mergedInto(column(0, "a"), 1, "b"), mergedInto(column(0, "b"), 2, "a")},
         true,
         {"第2列的单元格合并字段与其他列互相引用(拷贝或依附),请修改合并方式后再保存!"},
         true},
        {"a spread merging with itself",
         {grouped(master), mergedInto(column(8, "js_1"), 1, "js_1")},
         true,
         {"第2列的单元格合并字段与其他列互相引用(拷贝或依附),请修改合并方式后再保存!"},
         true},
        {"a merge chain is fine",
         {master, mergedInto(column(0, "a"), 1, "hh"), mergedInto(column(0, "hh2"), 0, {})},
         true,
         {},
         false},
        {"a column merging with itself is fine", {mergedInto(master, 1, "hh")}, true, {}, false},
        {"ungrouped master and detail columns warn, one each",
         {grouped(master), column(0, "b"), detail, column(3, "m")},
         true,
         {warningToGroup, warningToGroup},
         false},
        {"only detail columns pass", {detail, column(2, "ts_js_1")}, true, {}, false},
        {"grouped master with a summary passes", {grouped(master), column(7, "mufd1")}, true, {}, false},
    };
    for (const Case& c : cases) {
        const QList<SaveMessage> messages = CheckColumnsForSave(c.columns, c.detailSummary);
        QStringList texts;
        for (const SaveMessage& m : messages)
            texts << m.text;
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(!messages.isEmpty() && messages.last().refuses, c.refused) << c.what;
    }
    EXPECT_EQ(CheckColumnsForSave({}, false).first().icon, Dialogs::Icon::Information);
    EXPECT_EQ(CheckColumnsForSave({unnamed}, false).first().icon, Dialogs::Icon::Warning);
}

TEST(ColumnRules, SortKeepsOnlyKeysOfSortableColumns) {
    const QList<PlanColumn> list{column(0, "jcbh", "进仓编号"), column(0, "x", "英文船名", "cm_en"),
                                 column(2, "js_1", "件数列表"), column(6, "efd1", "单元格公式字段1")};
    struct Case {
        SortOrder order;
        SortOrder kept;
    };
    const Case cases[] = {
        {{"jcbh,cm_en desc", "进仓编号,船名 降序"}, {"jcbh,cm_en desc", "进仓编号,船名 降序"}},
        {{"", ""}, {"", ""}},
        {{"gone,jcbh desc", "没了,进仓编号 降序"}, {"jcbh desc", "进仓编号 降序"}},
        {{"js_1,efd1", "件数列表,单元格公式字段1"}, {"", ""}},
        {{"JCBH DESC,cm_en", "x,y"}, {"JCBH DESC,cm_en", "x,y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepSortableKeys(c.order, list), c.kept) << c.order.keys.toStdString();
}

TEST(ColumnRules, PaperCodes) {
    EXPECT_EQ(PaperIndex(9), 0);
    EXPECT_EQ(PaperIndex(124), 1);
    EXPECT_EQ(PaperIndex(8), 2);
    EXPECT_EQ(PaperIndex(0), -1);
}

TEST(ColumnListModelTest, RowsMovesAndLooks) {
    ColumnListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    PlanColumn withBase = column(0, "ywm", "英文船名", "cm_en");
    withBase.subtotal = true;
    withBase.subtotalCaption = QStringLiteral("小计");
    withBase.position = 5;
    model.setColumns(
        {withBase, column(1, "dfd1"), column(2, "js_1"), column(10, "defield1"), column(11, "defield2")});
    EXPECT_EQ(model.columnCount(), 21);
    EXPECT_EQ(model.headerData(ColumnListModel::SummaryCondition, Qt::Horizontal).toString(),
              "是否汇总条件字段");
    auto text = [&model](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(text(0, ColumnListModel::Position), "5"); // loading keeps the stored position
    EXPECT_EQ(text(0, ColumnListModel::Key), "cm_en");
    EXPECT_EQ(text(0, ColumnListModel::BaseKey), "ywm");
    EXPECT_EQ(text(1, ColumnListModel::BaseKey), "");
    EXPECT_EQ(text(0, ColumnListModel::Subtotal), "是");
    EXPECT_EQ(text(1, ColumnListModel::Subtotal), "否");
    EXPECT_EQ(text(1, ColumnListModel::Merge), "否");
    EXPECT_EQ(text(1, ColumnListModel::Wrap), "");
    auto bold = [&model](int row) { return model.index(row, 1).data(Qt::FontRole).value<QFont>().bold(); };
    EXPECT_EQ(QList<bool>({bold(0), bold(1), bold(2), bold(3), bold(4)}),
              QList<bool>({false, false, true, false, true}));

    model.moveColumn(0, -1); // after the last row
    model.moveColumn(3, 1);  // before the row at 1
    model.renumber();
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << text(row, ColumnListModel::Position) + u':' + text(row, ColumnListModel::Key);
    EXPECT_EQ(keys, (QStringList{"0:dfd1", "1:defield2", "2:js_1", "3:defield1", "4:cm_en"}));
    model.removeColumn(0);
    model.insertColumn(4, column(3, "mufd1"));
    EXPECT_EQ(text(4, ColumnListModel::Key), "mufd1");
}

} // namespace
} // namespace qadrex
