// Plans for the tests of the plan store and of plan files: one that sets every stored value.

#include "sampleplans.h"

#include "printers.h"
#include "reports/planfont.h"

#include <gtest/gtest.h>

namespace qadrex::testing {

PlanColumn PlanColumnOf(int kind, const QString& key, const QString& display) {
    PlanColumn c;
    c.kind = kind;
    c.alias = key;
    c.display = display;
    c.field = display;
    c.width = QStringLiteral("自动");
    c.align = QStringLiteral("自动");
    return c;
}

// A plan that sets every stored value once, with quotes where text can hold them.
PrintPlan FullPlan(const QString& category, const QString& name) {
    PrintPlan plan;
    plan.identity = {category, name, 0};
    PlanColumn master = PlanColumnOf(0, "ywm", "英文船名");
    master.alias2 = "cm_en"; // the dictionary's second name is the column's shown key
    master.grouped = true;
    master.displayFormat = "@";
    master.totalFunction = "计数";
    master.align = "居左";
    master.wrap = true;
    master.subtotal = true;
    master.subtotalCaption = "船名:";
    master.font = PlanFontText({"宋体", 12, 0x0000FF, true, true, false});
    master.merged = true;
    master.width = "12.5";
    PlanColumn spread = PlanColumnOf(2, "lf_1", "%s件数");
    spread.aggregate = "sum";
    spread.expression = "js";
    spread.condition = "hd<>'O''Neil'";
    spread.merged = true;
    spread.mergeMode = 1;
    spread.mergeField = "cm_en";
    spread.font = PlanFontText({"黑体", 9, 0, false, false, false}); // no style: three fields
    PlanColumn formula = PlanColumnOf(6, "efd1", "公式");
    formula.expression = "=[js]*2";
    plan.columns = {master, spread, formula};
    for (int i = 0; i < plan.columns.size(); ++i)
        plan.columns[i].position = i;
    PlanHeader h;
    h.paper = 8;
    h.orientation = 2;
    h.leftMargin = 10;
    h.rightMargin = 11;
    h.topMargin = 12;
    h.bottomMargin = 13;
    h.orderKeys = "cm_en desc";
    h.orderCaptions = "英文船名 降序";
    h.rowNumbers = true;
    h.detailList = 1;
    h.detailCondition = "lf<>''";
    h.masterCondition = "hd<>'O''Neil'";
    h.captionFont = PlanFontText({"宋体", 11, 0, true, false, true});
    h.headFont = PlanFontText({"黑体", 16, 0x800000, false, true, false});
    h.groupKeys = PlanGroupKeys(plan.columns);
    h.onlyDetailed = PlanIsOnlyDetailed(plan.columns);
    h.masterDisplay = 2;
    h.title = "出仓\r\n'汇总'\r\n";
    h.ownSql = "--";
    plan.header = h;
    plan.expressions = {{"cm_en", "船名'合计", "sum([js])", 1}, {"lf_1", "", "count([lf_1])", 3}};
    plan.fixedLines = {{"头", "", "", "抬头'", CellFontText({"宋体", 12, 0, true, false, true}), 1},
                       {"", "[rows]+2", "2", "盖章", "", 2},
                       {"尾", "", "", "制单", "", 4}};
    return plan;
}

// What a read gives back of a saved plan: the database assigns the keys.
PrintPlan AsStored(PrintPlan plan, const PrintPlan& read) {
    for (int i = 0; i < plan.columns.size() && i < read.columns.size(); ++i)
        plan.columns[i].columnId = read.columns[i].columnId;
    if (plan.header && read.header)
        plan.header->planId = read.header->planId;
    plan.macros = read.macros;
    plan.attachments = read.attachments;
    return plan;
}

void ExpectSamePlan(const PrintPlan& actual, const PrintPlan& expected) {
    ASSERT_EQ(actual.columns.size(), expected.columns.size());
    for (int i = 0; i < actual.columns.size(); ++i) {
        const PlanColumn& a = actual.columns[i];
        const PlanColumn& e = expected.columns[i];
        SCOPED_TRACE(e.alias.toStdString());
        EXPECT_EQ(a.columnId, e.columnId);
        EXPECT_EQ(a.position, e.position);
        EXPECT_EQ(a.field, e.field);
        EXPECT_EQ(a.width, e.width);
        EXPECT_EQ(a.alias, e.alias);
        EXPECT_EQ(a.alias2, e.alias2);
        EXPECT_EQ(a.shownKey(), e.shownKey());
        EXPECT_EQ(a.grouped, e.grouped);
        EXPECT_EQ(a.display, e.display);
        EXPECT_EQ(a.displayFormat, e.displayFormat);
        EXPECT_EQ(a.totalFunction, e.totalFunction);
        EXPECT_EQ(a.align, e.align);
        EXPECT_EQ(a.wrap, e.wrap);
        EXPECT_EQ(a.subtotal, e.subtotal);
        EXPECT_EQ(a.subtotalCaption, e.subtotalCaption);
        EXPECT_EQ(a.font, e.font);
        EXPECT_EQ(a.merged, e.merged);
        EXPECT_EQ(a.mergeMode, e.mergeMode);
        EXPECT_EQ(a.mergeField, e.mergeField);
        EXPECT_EQ(a.aggregate, e.aggregate);
        EXPECT_EQ(a.expression, e.expression);
        EXPECT_EQ(a.condition, e.condition);
        EXPECT_EQ(a.kind, e.kind);
    }
    ASSERT_EQ(actual.header.has_value(), expected.header.has_value());
    if (expected.header) {
        const PlanHeader& a = *actual.header;
        const PlanHeader& e = *expected.header;
        EXPECT_EQ(a.planId, e.planId);
        EXPECT_EQ(
            QList<int>({a.paper, a.orientation, a.leftMargin, a.rightMargin, a.topMargin, a.bottomMargin}),
            QList<int>({e.paper, e.orientation, e.leftMargin, e.rightMargin, e.topMargin, e.bottomMargin}));
        EXPECT_EQ(a.orderKeys, e.orderKeys);
        EXPECT_EQ(a.orderCaptions, e.orderCaptions);
        EXPECT_EQ(a.rowNumbers, e.rowNumbers);
        EXPECT_EQ(a.detailList, e.detailList);
        EXPECT_EQ(a.detailCondition, e.detailCondition);
        EXPECT_EQ(a.masterCondition, e.masterCondition);
        EXPECT_EQ(a.captionFont, e.captionFont);
        EXPECT_EQ(a.headFont, e.headFont);
        EXPECT_EQ(a.summaryFont, e.summaryFont);
        EXPECT_EQ(a.groupKeys, e.groupKeys);
        EXPECT_EQ(a.onlyDetailed, e.onlyDetailed);
        EXPECT_EQ(a.masterDisplay, e.masterDisplay);
        EXPECT_EQ(a.title, e.title);
        EXPECT_EQ(a.parentPlanId, e.parentPlanId);
        EXPECT_EQ(a.ownSql, e.ownSql);
    }
    ASSERT_EQ(actual.expressions.size(), expected.expressions.size());
    for (int i = 0; i < actual.expressions.size(); ++i) {
        const SummaryExpression& a = actual.expressions[i];
        const SummaryExpression& e = expected.expressions[i];
        EXPECT_EQ(QStringList({a.field, a.caption, a.formula, QString::number(a.line)}),
                  QStringList({e.field, e.caption, e.formula, QString::number(e.line)}));
    }
    ASSERT_EQ(actual.fixedLines.size(), expected.fixedLines.size());
    for (int i = 0; i < actual.fixedLines.size(); ++i) {
        const FixedLine& a = actual.fixedLines[i];
        const FixedLine& e = expected.fixedLines[i];
        EXPECT_EQ(QStringList({a.placement, a.row, a.col, a.value, a.font, QString::number(a.line)}),
                  QStringList({e.placement, e.row, e.col, e.value, e.font, QString::number(e.line)}));
    }
}

} // namespace qadrex::testing
