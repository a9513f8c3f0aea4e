// The designer's tabs for custom settings, macros and attachments: real widgets on the offscreen
// platform against a real appserver, every message asserted through the scripted dialogs.

#include "../reports/reportfixture.h"
#include "core/scripteddialogs.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "reports/planfont.h"
#include "reports/planstore.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/designer/attachmenttab.h"
#include "windows/designer/customgrids.h"
#include "windows/designer/customsettingstab.h"
#include "windows/designer/designertabshost.h"
#include "windows/designer/macrotab.h"
#include "windows/designer/refreshlistrow.h"
#include "windows/grid/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::QueryRows;

struct Shown {
    QString text;
    Dialogs::Icon icon;
    Dialogs::Buttons buttons = Dialogs::Buttons::Ok;
};

// The designer as the tabs see it: a plan key, a category and the store.
class TestHost : public DesignerTabsHost {
public:
    PlanStore& store() override { return m_store; }
    int planKey() const override { return key; }
    QString category() const override { return lb; }

    int key = 0;
    QString lb;

private:
    PlanStore m_store{rdm()->dt1, rdm()->dt2, 0};
};

class DesignerTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        testing::ConnectClient(false);
        m_host = std::make_unique<TestHost>();
    }
    void TearDown() override {
        m_host.reset();
        testing::DisconnectClient();
    }

    // Shows a tab as a window of its own and makes it active, so focus can be asserted.
    void showActive(QWidget& tab, QSize size = {792, 480}) {
        tab.resize(size);
        tab.show();
        QApplication::setActiveWindow(&tab);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
        saveScreenshot(tab);
    }

    // With QADREX_SCREENSHOTS set, keeps a picture of each tab for a look by eye.
    static void saveScreenshot(QWidget& tab, const QString& moment = QString()) {
        const QString folder = qEnvironmentVariable("QADREX_SCREENSHOTS");
        if (!folder.isEmpty())
            tab.grab().save(QDir(folder).filePath(tab.objectName() + moment + QStringLiteral(".png")));
    }

    // Expects exactly these messages since the last clear, captioned with the application title.
    void expectMessages(const QList<Shown>& expected) {
        QList<DialogCall> messages;
        for (const DialogCall& call : m_dialogs.calls())
            if (call.kind == DialogCall::Kind::Message)
                messages << call;
        ASSERT_EQ(messages.size(), expected.size())
            << (messages.isEmpty() ? std::string("no message") : messages[0].text.toStdString());
        for (int i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].caption, ApplicationTitle());
            EXPECT_EQ(messages[i].text, expected[i].text);
            EXPECT_EQ(messages[i].icon, expected[i].icon) << expected[i].text.toStdString();
            EXPECT_EQ(messages[i].buttons, expected[i].buttons) << expected[i].text.toStdString();
        }
        m_dialogs.clearCalls();
    }

    // A plan header stored under a category of this test, so the tabs have a real plan key.
    int storedPlan(const QString& lb, const QString& name) {
        PrintPlan plan;
        plan.identity = {lb, name, 0};
        PlanColumn column;
        column.alias = "xh";
        column.display = "箱号";
        plan.columns = {column};
        plan.header = PlanHeader();
        return m_host->store().savePlan(plan, 0);
    }

    std::unique_ptr<TestHost> m_host;
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

// --- 自定义设置 ---------------------------------------------------------------------------------

QStringList expressionTexts(const ExpressionGrid& grid) {
    QStringList lines;
    for (int line = 0; line < grid.rowCount(); ++line)
        lines << grid.cellText(line, ExpressionGrid::FieldColumn);
    return lines;
}

QStringList fixedValues(const FixedLineGrid& grid) {
    QStringList lines;
    for (int line = 0; line < grid.rowCount(); ++line)
        lines << grid.cellText(line, FixedLineGrid::ValueColumn);
    return lines;
}

TEST_F(DesignerTabsTest, GridsLoadAndSaveThroughThePlan) {
    const QString lb = "自定义设置";
    PlanStore& store = m_host->store();
    PrintPlan plan;
    plan.identity = {lb, "九行", 0};
    plan.columns = {PlanColumn()};
    plan.columns[0].alias = "xh";
    plan.header = PlanHeader();
    for (int i = 1; i <= 9; ++i) // nine stored lines, with a gap after the first
        plan.expressions.append(
            {QStringLiteral("f%1").arg(i), "说明", QStringLiteral("sum([f%1])").arg(i), i == 1 ? 1 : i + 1});
    for (int i = 1; i <= 10; ++i)
        plan.fixedLines.append({"", QString::number(i), "1", QStringLiteral("值%1").arg(i), "", i});
    store.savePlan(plan, 0);

    CustomSettingsTab tab;
    showActive(tab);
    ExpressionGrid& expressions = *tab.expressionGrid();
    FixedLineGrid& fixed = *tab.fixedLineGrid();
    EXPECT_EQ(expressions.rowCount(), 8);
    EXPECT_EQ(fixed.rowCount(), 7);
    const PrintPlan read = store.readPlan(lb, "九行");
    tab.showLines(read.expressions, read.fixedLines);
    // consecutive lines from the first, the first eight only; the fixed grid grows to ten
    EXPECT_EQ(expressionTexts(expressions), (QStringList{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}));
    ASSERT_EQ(fixed.rowCount(), 10);
    EXPECT_EQ(fixed.verticalHeaderItem(9) ? fixed.verticalHeaderItem(9)->text()
                                          : fixed.model()->headerData(9, Qt::Vertical).toString(),
              "10");
    EXPECT_EQ(fixed.cellText(9, FixedLineGrid::ValueColumn), "值10");
    saveScreenshot(tab, "-loaded");

    // a save keeps the first eight, numbered by their lines
    plan.expressions = tab.storedExpressions();
    plan.fixedLines = tab.storedFixedLines();
    ASSERT_EQ(plan.expressions.size(), 8);
    EXPECT_EQ(plan.expressions[1].line, 2);
    store.savePlan(plan, read.header->planId);
    EXPECT_EQ(QueryRows("select x,field from pp2hz where lb='自定义设置' and mc='九行' order by x").size(),
              8);
    EXPECT_EQ(QueryRows("select count(*) from pp2string where lb='自定义设置' and mc='九行'"),
              QStringList{"10"});

    // loading another plan empties what the first one showed
    tab.showLines({{"a", "", "=1", 1}}, {});
    EXPECT_EQ(expressionTexts(expressions), (QStringList{"a", "", "", "", "", "", "", ""}));
    EXPECT_EQ(fixedValues(fixed), QStringList(10, QString()));
}

TEST_F(DesignerTabsTest, WhatTheGridsStore) {
    CustomSettingsTab tab;
    ExpressionGrid& expressions = *tab.expressionGrid();
    expressions.setCellText(0, ExpressionGrid::FieldColumn, "js");
    expressions.setCellText(0, ExpressionGrid::FormulaColumn, "sum([js])");
    expressions.setCellText(2, ExpressionGrid::FieldColumn, "js"); // no formula: not stored
    expressions.setCellText(2, ExpressionGrid::CaptionColumn, "说明");
    expressions.setCellText(5, ExpressionGrid::CaptionColumn, "件数");
    expressions.setCellText(5, ExpressionGrid::FieldColumn, "mz");
    expressions.setCellText(5, ExpressionGrid::FormulaColumn, "max([mz])");
    const QList<SummaryExpression> stored = tab.storedExpressions();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(
        QStringList({stored[1].field, stored[1].caption, stored[1].formula, QString::number(stored[1].line)}),
        QStringList({"mz", "件数", "max([mz])", "6"}));

    struct Line {
        const char* placement;
        const char* value;
        const char* expected; // placement|row|col|value|line, or nothing when not stored
    };
    const Line lines[] = {
        {"头", "抬头", "头|||抬头|1"},          // a head line loses the row and column typed
        {" 尾 ", "制单", "尾|||制单|2"},        // trimmed
        {"其他", "盖章", "|[rows]+1|B|盖章|3"}, // anything else is a fixed cell
        {"", "", nullptr},                      // no value: not stored
        {"", "备注", "|[rows]+1|B|备注|5"},
    };
    FixedLineGrid& fixed = *tab.fixedLineGrid();
    for (int line = 0; line < 5; ++line) {
        fixed.setCellText(line, FixedLineGrid::PlacementColumn, lines[line].placement);
        fixed.setCellText(line, FixedLineGrid::RowColumn, "[rows]+1");
        fixed.setCellText(line, FixedLineGrid::ColColumn, "B");
        fixed.setCellText(line, FixedLineGrid::ValueColumn, lines[line].value);
    }
    QStringList actual;
    for (const FixedLine& f : tab.storedFixedLines())
        actual << QStringList{f.placement, f.row, f.col, f.value, QString::number(f.line)}.join('|');
    QStringList expected;
    for (const Line& l : lines)
        if (l.expected)
            expected << l.expected;
    EXPECT_EQ(actual, expected);
}

TEST_F(DesignerTabsTest, PopupMenusInsertAndDeleteOnTheLineUnderTheMouse) {
    CustomSettingsTab tab;
    showActive(tab, {792, 900}); // every line in sight
    ExpressionGrid& expressions = *tab.expressionGrid();
    FixedLineGrid& fixed = *tab.fixedLineGrid();
    auto fill = [&] {
        QList<SummaryExpression> e;
        for (int i = 1; i <= 8; ++i)
            e.append({QString::number(i), "", "=1", i});
        QList<FixedLine> f;
        for (int i = 1; i <= 3; ++i)
            f.append({"", "", "", QString::number(i), "", i});
        tab.showLines(e, f);
    };
    // runs a menu entry at the middle of a line, as a right click there would
    auto run = [](TextGrid& grid, int line, int action) {
        const QRect cell = grid.visualRect(grid.model()->index(line, 1));
        ASSERT_TRUE(grid.viewport()->rect().contains(cell)) << line;
        QMenu* menu = grid.popupMenuAt(cell.center());
        ASSERT_TRUE(menu->actions()[action]->isEnabled());
        menu->actions()[action]->trigger();
        delete menu;
    };
    struct Case {
        int line;
        int action; // 0 插入, 1 删除
        QStringList expected;
    };
    const Case expressionCases[] = {
        {0, 0, {"", "1", "2", "3", "4", "5", "6", "7"}}, {3, 0, {"1", "2", "3", "", "4", "5", "6", "7"}},
        {7, 0, {"1", "2", "3", "4", "5", "6", "7", ""}}, // only the line's own content is lost
        {0, 1, {"2", "3", "4", "5", "6", "7", "8", ""}}, {3, 1, {"1", "2", "3", "5", "6", "7", "8", ""}},
        {7, 1, {"1", "2", "3", "4", "5", "6", "7", ""}},
    };
    for (const Case& c : expressionCases) {
        fill();
        run(expressions, c.line, c.action);
        EXPECT_EQ(expressionTexts(expressions), c.expected) << c.line << " " << c.action;
    }
    const Case fixedCases[] = {
        {0, 0, {"", "1", "2", "3", "", "", "", ""}}, {3, 0, {"1", "2", "3", "", "", "", "", ""}},
        {6, 0, {"1", "2", "3", "", "", "", "", ""}}, {0, 1, {"2", "3", "", "", "", ""}},
        {6, 1, {"1", "2", "3", "", "", ""}},
    };
    for (const Case& c : fixedCases) {
        tab.showLines({}, {});
        fixed.setRowCount(7);
        fill();
        run(fixed, c.line, c.action);
        EXPECT_EQ(fixedValues(fixed), c.expected) << c.line << " " << c.action;
        for (int line = 0; line < fixed.rowCount(); ++line) // renumbered
            EXPECT_EQ(fixed.model()->headerData(line, Qt::Vertical).toString(), QString::number(line + 1));
    }
    // the only line of the grid stays
    while (fixed.rowCount() > 1)
        fixed.deleteLine(0);
    fixed.setCellText(0, FixedLineGrid::ValueColumn, "x");
    run(fixed, 0, 1);
    EXPECT_EQ(fixedValues(fixed), QStringList{""});

    // below the last line nothing is the target
    const int below = expressions.rowViewportPosition(7) + expressions.rowHeight(7) + 2;
    ASSERT_LT(below, expressions.viewport()->height());
    QMenu* menu = expressions.popupMenuAt(QPoint(5, below));
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(menu->actions()[0]->text(), "插入(&I)");
    EXPECT_EQ(menu->actions()[1]->text(), "删除(&D)");
    delete menu;
    menu = fixed.popupMenuAt(fixed.visualRect(fixed.model()->index(0, 0)).center());
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[2]->text(), "删除字体");
    delete menu;
}

TEST_F(DesignerTabsTest, FontsOfFixedLinesComeOnlyFromTheFontDialog) {
    CustomSettingsTab tab;
    showActive(tab);
    FixedLineGrid& fixed = *tab.fixedLineGrid();
    tab.showLines({}, {{"", "1", "1", "a", "黑体,14,255,[粗体,斜体]", 1}, {"", "2", "1", "b", "", 2}});
    // the font cell is neither selected nor typed into
    EXPECT_EQ(fixed.item(0, FixedLineGrid::FontColumn)->flags(), Qt::ItemIsEnabled);
    EXPECT_TRUE(fixed.item(0, FixedLineGrid::ValueColumn)->flags() & Qt::ItemIsEditable);

    auto doubleClick = [&](int line) {
        const QRect cell = fixed.visualRect(fixed.model()->index(line, FixedLineGrid::ValueColumn));
        // a double-click arrives after the press and release of its first click
        QTest::mouseClick(fixed.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(fixed.viewport(), Qt::LeftButton, {}, cell.center());
    };
    QFont chosen("WenQuanYi Micro Hei");
    chosen.setPointSize(12);
    chosen.setBold(true);
    chosen.setUnderline(true);
    m_dialogs.pushFont(chosen);
    doubleClick(0);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    const QFont& preset = m_dialogs.calls()[0].initialFont;
    EXPECT_EQ(preset.family(), "黑体");
    EXPECT_EQ(preset.pointSize(), 14);
    EXPECT_TRUE(preset.bold() && preset.italic() && !preset.underline());
    // the line keeps its colour, which the font dialog does not show
    EXPECT_EQ(fixed.cellText(0, FixedLineGrid::FontColumn), "WenQuanYi Micro Hei,12,255,[粗体,下划线]");
    EXPECT_FALSE(fixed.isPersistentEditorOpen(fixed.model()->index(0, FixedLineGrid::ValueColumn)));

    // a line without font: the dialog shows the last font chosen; cancelled, nothing changes
    m_dialogs.clearCalls();
    doubleClick(1);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].initialFont.family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(fixed.cellText(1, FixedLineGrid::FontColumn), "");

    QMenu* menu = fixed.popupMenuAt(fixed.visualRect(fixed.model()->index(0, 1)).center());
    menu->actions()[2]->trigger(); // 删除字体
    delete menu;
    EXPECT_EQ(fixed.cellText(0, FixedLineGrid::FontColumn), "");
    EXPECT_EQ(tab.storedFixedLines().value(0).font, "");

    // 预读 is picked from a list of three
    fixed.setCurrentCell(0, FixedLineGrid::PlacementColumn);
    fixed.editItem(fixed.item(0, FixedLineGrid::PlacementColumn));
    auto* box = fixed.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(1), "头");
    EXPECT_EQ(box->itemText(2), "尾");
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits queued
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fixed.cellText(0, FixedLineGrid::PlacementColumn), "尾");
    EXPECT_EQ(fixed.findChild<QComboBox*>(), nullptr);
    // picking from the list stores at once
    fixed.editItem(fixed.item(1, FixedLineGrid::PlacementColumn));
    box = fixed.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(fixed.cellText(1, FixedLineGrid::PlacementColumn), "头");
}

// --- Excel宏语句 ---------------------------------------------------------------------------------

QStringList macroNames(ClientDataSet& list) {
    QStringList names;
    const int field = list.fieldIndex("mc");
    for (int row = 0; row < list.recordCount(); ++row)
        names << list.valueAt(row, field).toString();
    return names;
}

TEST_F(DesignerTabsTest, MacrosAddedChangedAndDeleted) {
    m_host->lb = "宏";
    m_host->key = storedPlan("宏", "宏方案");
    MacroTab tab(*m_host);
    showActive(tab);
    tab.refresh();
    EXPECT_TRUE(tab.macroList().isEmpty());
    EXPECT_EQ(tab.macroGrid()->titleText(0), "宏名称");

    // a new macro: every check in order, each with its field in focus
    QTest::mouseClick(tab.newButton(), Qt::LeftButton);
    EXPECT_EQ(tab.macroList().recordCount(), 1);
    EXPECT_TRUE(tab.nameEdit()->hasFocus());
    tab.saveButton()->click();
    expectMessages({{"请输入宏名称!", Dialogs::Icon::Information}});
    EXPECT_TRUE(tab.nameEdit()->hasFocus());
    tab.nameEdit()->setText("格式'化");
    tab.saveButton()->click();
    expectMessages({{"请输入宏语句!", Dialogs::Icon::Warning}});
    EXPECT_TRUE(tab.textEdit()->hasFocus());
    tab.textEdit()->setPlainText("Sub 格式()\nColumns(\"A:A\").AutoFit\nEnd Sub");
    tab.saveButton()->click();
    expectMessages({});
    EXPECT_EQ(QueryRows(QStringLiteral("select mc,macro from pp2macro where pp2id=%1").arg(m_host->key)),
              QStringList{"格式'化|Sub 格式()\r\nColumns(\"A:A\").AutoFit\r\nEnd Sub"});
    // the stored row took the place of the empty one and is current
    EXPECT_EQ(macroNames(tab.macroList()), QStringList{"格式'化"});
    EXPECT_GT(tab.macroList().fieldByName("pp2macroid").asInteger(), 0);
    EXPECT_EQ(tab.textEdit()->toPlainText(), "Sub 格式()\nColumns(\"A:A\").AutoFit\nEnd Sub");

    // a second macro with a taken name, then another name
    tab.addMacro();
    tab.nameEdit()->setText("格式'化");
    tab.textEdit()->setPlainText("x");
    tab.saveMacro();
    expectMessages({{"该宏名称已经存在!", Dialogs::Icon::Warning}});
    EXPECT_TRUE(tab.nameEdit()->hasFocus());
    tab.nameEdit()->setText("A宏");
    tab.saveMacro();
    expectMessages({});
    EXPECT_EQ(macroNames(tab.macroList()), (QStringList{"格式'化", "A宏"}));
    saveScreenshot(tab, "-two");

    // changing the current one keeps its key; its own name is no conflict
    const int id = tab.macroList().fieldByName("pp2macroid").asInteger();
    tab.textEdit()->setPlainText("y");
    tab.saveMacro();
    tab.nameEdit()->setText("B宏");
    tab.saveMacro();
    expectMessages({});
    EXPECT_EQ(QueryRows(QStringLiteral("select mc,macro from pp2macro where pp2macroid=%1").arg(id)),
              QStringList{"B宏|y"});
    EXPECT_EQ(macroNames(tab.macroList()), (QStringList{"格式'化", "B宏"}));
    EXPECT_EQ(tab.listedMacros().value(1).text, "y");

    // title clicks sort by name, ascending then descending
    tab.macroGrid()->view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(macroNames(tab.macroList()), (QStringList{"B宏", "格式'化"}));
    tab.macroGrid()->view()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(macroNames(tab.macroList()), (QStringList{"格式'化", "B宏"}));

    // delete asks first; Cancel keeps the macro
    tab.macroList().first();
    m_dialogs.pushAnswer(Dialogs::Answer::Cancel);
    tab.deleteButton()->click();
    expectMessages({{"真的要删除这条记录吗?", Dialogs::Icon::Question, Dialogs::Buttons::OkCancel}});
    EXPECT_EQ(tab.macroList().recordCount(), 2);
    m_dialogs.pushAnswer(Dialogs::Answer::Ok);
    tab.deleteMacro();
    expectMessages({{"真的要删除这条记录吗?", Dialogs::Icon::Question, Dialogs::Buttons::OkCancel}});
    EXPECT_EQ(macroNames(tab.macroList()), QStringList{"B宏"});
    EXPECT_EQ(tab.nameEdit()->text(), "B宏");
    EXPECT_EQ(QueryRows(QStringLiteral("select mc from pp2macro where pp2id=%1").arg(m_host->key)),
              QStringList{"B宏"});

    // a macro deleted elsewhere leaves the list when its row is read again
    testing::Execute(QStringLiteral("delete from pp2macro where pp2macroid=%1").arg(id));
    ClientDataSet scratch;
    RefreshListRow(scratch, tab.macroList(),
                   QStringLiteral("select * from pp2macro where pp2macroid=%1").arg(id), ListRowMode::Edit,
                   nullptr);
    EXPECT_TRUE(tab.macroList().isEmpty());
    tab.refresh();
    EXPECT_EQ(tab.nameEdit()->text(), "");
}

// --- 附属表设置 ----------------------------------------------------------------------------------

class AttachmentTabTest : public DesignerTabsTest {
protected:
    void fill(AttachmentTab& tab, const QStringList& values) {
        // name, order, master, detail, start column, then the six link columns
        tab.nameEdit()->setText(values.value(0));
        tab.orderEdit()->setText(values.value(1));
        tab.masterBox()->setEditText(values.value(2));
        tab.detailBox()->setEditText(values.value(3));
        tab.startColumnEdit()->setText(values.value(4));
        for (int i = 0; i < 3; ++i) {
            tab.links()[i].master->setText(values.value(5 + 2 * i));
            tab.links()[i].detail->setText(values.value(6 + 2 * i));
        }
    }
    QStringList storedRow(int id) {
        return QueryRows(
            QStringLiteral("select attmc,x,db1,db2,excelcol,masterfield,detailfield,masterfield2,"
                           "detailfield2,masterfield3,detailfield3 from pp4att where pp4attid=%1")
                .arg(id));
    }
};

TEST_F(AttachmentTabTest, EveryCheckInOrderWithItsMessageAndField) {
    m_host->lb = "附属表检查";
    m_host->key = storedPlan(m_host->lb, "主方案");
    AttachmentTab tab(*m_host);
    showActive(tab);
    tab.fillViews();
    EXPECT_NE(tab.masterBox()->findText("vwxh"), -1);
    EXPECT_NE(tab.detailBox()->findText("vwcc"), -1);
    EXPECT_EQ(tab.masterBox()->currentText(), "");
    tab.refresh();
    tab.addAttachment();
    EXPECT_EQ(tab.orderEdit()->text(), "1");
    EXPECT_EQ(tab.startColumnEdit()->text(), "1");
    EXPECT_TRUE(tab.nameEdit()->hasFocus());
    fill(tab, {"已有", "1", "vwxh", "", "1"});
    tab.saveAttachment();
    expectMessages({});
    tab.addAttachment();
    EXPECT_EQ(tab.orderEdit()->text(), "2");

    const QWidget* name = tab.nameEdit();
    const QWidget* order = tab.orderEdit();
    const QWidget* master = tab.masterBox();
    const QWidget* detail = tab.detailBox();
    const QWidget* start = tab.startColumnEdit();
    const auto& links = tab.links();
    const auto info = Dialogs::Icon::Information;
    const auto warning = Dialogs::Icon::Warning;
    struct Case {
        QStringList values;
        QString message;
        Dialogs::Icon icon;
        const QWidget* focus;
    };
    const QStringList good{"费用", "2", "vwxh", "vwcc", "1", "xhid", "xhid", "hdid", "hdid", "xh", "xh"};
    auto with = [&](int index, const QString& value) {
        QStringList v = good;
        v[index] = value;
        return v;
    };
    const Case cases[] = {
        {with(0, " "), "请输入名称!", info, name},
        {with(0, "已有"), "该名称已经存在!", info, name},
        {with(1, "1.5"), "请输入一个合法的数字!", info, order},
        {with(1, "1"), "顺序发生重复!", info, order},
        {with(2, ""), "请输入一个主表!", info, master},
        {with(2, "vwnothing"), "您输入的主表不存在!", warning, master},
        {with(3, "vwnothing"), "您输入的从表不存在!", warning, detail},
        {with(4, "2.5"), "Excel中的起始列应为一个数字!", warning, start},
        {with(5, ""), "请输入第一关联字段!", info, links[0].master},
        {with(6, ""), "请输入第一关联字段!", info, links[0].detail},
        {with(5, "ccid"), "主表的第一关联字段不存在!", warning, links[0].master},
        {with(6, "khrq"), "从表的第一关联字段不存在!", warning, links[0].detail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fill(tab, c.values);
        tab.saveAttachment();
        expectMessages({{c.message, c.icon}});
        EXPECT_TRUE(c.focus->hasFocus());
        EXPECT_EQ(QueryRows(QStringLiteral("select count(*) from pp4att where pp2id=%1").arg(m_host->key)),
                  QStringList{"1"});
    }
    struct LinkCase {
        QStringList links; // the six link columns
        QString message;
        int focusLink;
        bool focusDetail;
    };
    const LinkCase linkCases[] = {
        {{"xhid", "xhid", "xhid", "xhid", "", ""}, "第二关联字段与第一关联字段发生重复!", 1, false},
        {{"xhid", "xhid", "ccid", "xhid", "", ""}, "主表的第二关联字段不存在!", 1, false},
        {{"xhid", "xhid", "hdid", "khrq", "", ""}, "从表的第二关联字段不存在!", 1, true},
        {{"xhid", "xhid", "hdid", "hdid", "xhid", "xhid"}, "第三关联字段与第一关联字段发生重复!", 2, false},
        {{"xhid", "xhid", "hdid", "hdid", "hdid", "hdid"}, "第三关联字段与第二关联字段发生重复!", 2, false},
        {{"xhid", "xhid", "hdid", "hdid", "ccid", "xh"}, "主表的第三关联字段不存在!", 2, false},
        {{"xhid", "xhid", "hdid", "hdid", "xh", "khrq"}, "从表的第三关联字段不存在!", 2, true},
    };
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(c.message.toStdString());
        fill(tab, good.mid(0, 5) + c.links);
        tab.saveAttachment();
        expectMessages({{c.message, warning}});
        EXPECT_TRUE((c.focusDetail ? links[c.focusLink].detail : links[c.focusLink].master)->hasFocus());
    }

    // no category chosen: nothing is checked or stored
    m_host->lb.clear();
    fill(tab, good);
    tab.saveAttachment();
    expectMessages({});
    m_host->lb = "附属表检查";

    // three links pass and are stored as typed
    tab.saveAttachment();
    expectMessages({});
    const int id = tab.attachmentList().fieldByName("pp4attid").asInteger();
    EXPECT_EQ(storedRow(id), QStringList{good.join('|')});
    EXPECT_EQ(tab.nameEdit()->text(), "费用");
    saveScreenshot(tab, "-stored");
}

TEST_F(AttachmentTabTest, IncompleteLinksAndAttachmentsWithoutDetail) {
    m_host->lb = "附属表关联";
    m_host->key = storedPlan(m_host->lb, "主方案");
    AttachmentTab tab(*m_host);
    tab.refresh();
    struct Case {
        QStringList values;
        QString stored; // what pp4att holds afterwards
    };
    const Case cases[] = {
        // two links and an empty third: both stored
        {{"两个关联", "1", "vwxh", "vwcc", "3", "xhid", "xhid", "hdid", "hdid", "xh", ""},
         "两个关联|1|vwxh|vwcc|3|xhid|xhid|hdid|hdid||"},
        // a half second link ends the checks and empties the third
        {{"半个第二", "2", "vwxh", "vwcc", "1", "xhid", "xhid", "hdid", "", "xh", "xh"},
         "半个第二|2|vwxh|vwcc|1|xhid|xhid|hdid|||"},
        // no detail table: the first link as typed, unchecked; the others emptied
        {{"无从表", "3", "vwxh", "", "1", "nocolumn", "", "hdid", "hdid", "xh", "xh"},
         "无从表|3|vwxh||1|nocolumn|||||"},
    };
    for (const Case& c : cases) {
        tab.addAttachment();
        fill(tab, c.values);
        tab.saveAttachment();
        expectMessages({});
        EXPECT_EQ(storedRow(tab.attachmentList().fieldByName("pp4attid").asInteger()), QStringList{c.stored});
    }
    // title clicks sort the list by a column
    EXPECT_EQ(tab.attachmentGrid()->titleText(1).left(2), "名称");
    tab.attachmentGrid()->view()->horizontalHeader()->sectionClicked(1);
    tab.attachmentList().first();
    EXPECT_EQ(tab.attachmentList().fieldByName("attmc").asString(), "两个关联");
    tab.attachmentGrid()->view()->horizontalHeader()->sectionClicked(1);
    tab.attachmentList().first();
    EXPECT_EQ(tab.attachmentList().fieldByName("attmc").asString(), "无从表");
}

TEST_F(AttachmentTabTest, RenameCarriesTheAttachmentPlanAndDeleteRemovesIt) {
    const QString lb = "附属表改名";
    m_host->lb = lb;
    m_host->key = storedPlan(lb, "主方案");
    AttachmentTab tab(*m_host);
    tab.refresh();
    tab.addAttachment();
    fill(tab, {"费用", "", "vwxhfy", "", "2", "xhid"});
    tab.orderEdit()->setText("1");
    tab.saveAttachment();
    expectMessages({});
    const int id = tab.attachmentList().fieldByName("pp4attid").asInteger();

    // the attachment plan, as the attachment designer saves it
    PlanStore attachments(rdm()->dt1, rdm()->dt2, 2);
    PrintPlan plan;
    plan.identity = {lb, "费用", 2};
    for (const char* key : {"fymc", "je"}) {
        PlanColumn c;
        c.alias = key;
        c.display = key;
        c.position = int(plan.columns.size());
        plan.columns << c;
    }
    plan.header = PlanHeader();
    plan.header->parentPlanId = m_host->key;
    plan.header->paper = 124;
    attachments.savePlan(plan, 0);

    tab.nameEdit()->setText("箱'费用");
    tab.saveAttachment();
    expectMessages({});
    EXPECT_EQ(tab.attachmentList().fieldByName("pp4attid").asInteger(), id);
    const PrintPlan renamed = attachments.readPlan(lb, "箱'费用");
    EXPECT_EQ(renamed.columns.size(), 2);
    ASSERT_TRUE(renamed.header);
    EXPECT_EQ(renamed.header->paper, 124);
    EXPECT_TRUE(attachments.readPlan(lb, "费用").columns.isEmpty());

    // delete: asked, then the row and its attachment plan are gone
    m_dialogs.pushAnswer(Dialogs::Answer::Ok);
    tab.deleteButton()->click();
    expectMessages({{"真的要删除这条记录吗?", Dialogs::Icon::Question, Dialogs::Buttons::OkCancel}});
    EXPECT_TRUE(tab.attachmentList().isEmpty());
    EXPECT_EQ(tab.nameEdit()->text(), "");
    EXPECT_FALSE(attachments.readPlan(lb, "箱'费用").header);
    EXPECT_TRUE(attachments.readPlan(lb, "箱'费用").columns.isEmpty());
    EXPECT_TRUE(storedRow(id).isEmpty());
    // a row never stored is not asked about
    tab.addAttachment();
    tab.deleteAttachment();
    expectMessages({});
}

TEST_F(AttachmentTabTest, EnterMovesToTheNextField) {
    AttachmentTab tab(*m_host);
    showActive(tab);
    tab.nameEdit()->setFocus();
    QTest::keyClick(tab.nameEdit(), Qt::Key_Return);
    EXPECT_FALSE(tab.nameEdit()->hasFocus());
    // in an editable list the key reaches its line edit first
    tab.masterBox()->setFocus();
    ASSERT_TRUE(tab.masterBox()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_FALSE(tab.masterBox()->hasFocus());
    // order and start column take digits and "." only
    tab.orderEdit()->clear();
    QTest::keyClicks(tab.orderEdit(), "1a.2-");
    EXPECT_EQ(tab.orderEdit()->text(), "1.2");
    saveScreenshot(tab);
}

} // namespace
} // namespace qadrex
