// The popup menu of the designer's column list: which items are enabled and checked for a row, and
// what each does to the focused row, with its input boxes.

#include "core/scripteddialogs.h"
#include "core/system.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmenu.h"
#include "windows/designer/columnlistmodel.h"

#include <QAction>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

PlanColumn row(int kind) {
    PlanColumn c;
    c.kind = kind;
    c.field = QStringLiteral("件数");
    c.alias = QStringLiteral("js");
    c.display = QStringLiteral("件数");
    c.width = QStringLiteral("12");
    c.totalFunction = QStringLiteral("求和");
    c.align = QStringLiteral("居中");
    c.wrap = true;
    c.merged = true;
    c.subtotal = true;
    c.subtotalCaption = QStringLiteral("小计");
    c.expression = QStringLiteral("js");
    c.condition = QStringLiteral("js>0");
    return c;
}

class ColumnListMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_model.setColumns({row(11), row(12), row(1)});
        m_list.focusRow(0);
    }

    bool enabled(const char* caption) { return m_menu.item(QString::fromUtf8(caption))->isEnabled(); }
    bool checked(const char* caption) { return m_menu.item(QString::fromUtf8(caption))->isChecked(); }
    const PlanColumn& focused() const { return m_model.column(m_list.currentRow()); }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    ColumnListModel m_model;
    ColumnList m_list{&m_model, this};
    ColumnListMenu m_menu{&m_list};
};

TEST_F(ColumnListMenuTest, ItemsShowTheFocusedRow) {
    m_menu.updateItems();
    for (const char* caption : {"求和", "居中", "手工输入", "自动换行", "相同内容单元格合并", "是否分类汇总"})
        EXPECT_TRUE(checked(caption)) << caption;
    for (const char* caption : {"计数", "自动", "自动列宽"})
        EXPECT_FALSE(checked(caption)) << caption;
    for (const char* caption : {"分类汇总名称", "过滤条件", "自定义表达式", "字体设置", "最小值", "居右"})
        EXPECT_TRUE(enabled(caption)) << caption;

    struct KindCase {
        int kind;
        bool expression;
    };
    const KindCase kinds[] = {{0, false}, {1, true},  {2, true},  {3, true},  {4, true},  {5, false},
                              {6, false}, {7, false}, {8, false}, {11, true}, {12, false}};
    for (const KindCase& k : kinds) {
        PlanColumn c = row(k.kind);
        c.width = QStringLiteral("自动");
        c.subtotal = false;
        m_model.setColumn(0, c);
        m_menu.updateItems();
        EXPECT_EQ(enabled("过滤条件"), k.expression) << k.kind;
        EXPECT_EQ(enabled("自定义表达式"), k.expression) << k.kind;
        EXPECT_TRUE(checked("自动列宽"));
        EXPECT_FALSE(checked("手工输入"));
        EXPECT_FALSE(enabled("分类汇总名称"));
    }

    m_list.clearSelection();
    m_menu.updateItems();
    for (const char* caption : {"求和", "居中", "自动列宽", "手工输入", "自动换行", "相同内容单元格合并",
                                "字体设置", "自定义表达式", "过滤条件"})
        EXPECT_FALSE(enabled(caption)) << caption;
    for (const char* caption : {"显示名称", "显示格式", "是否分类汇总"})
        EXPECT_TRUE(enabled(caption)) << caption;
    EXPECT_FALSE(enabled("分类汇总名称"));
}

TEST_F(ColumnListMenuTest, ItemsChangeTheFocusedRow) {
    using Input = std::optional<QString>;
    struct Case {
        const char* item;
        Input answer;
        // caption|prompt|default of the input box; empty when none is asked
        QString asked;
        std::function<QString(const PlanColumn&)> read;
        QString expected;
    };
    const QString title = ApplicationTitle();
    auto width = [](const PlanColumn& c) { return c.width; };
    auto header = [](const PlanColumn& c) { return c.display; };
    auto format = [](const PlanColumn& c) { return c.displayFormat; };
    auto total = [](const PlanColumn& c) { return c.totalFunction; };
    auto caption = [](const PlanColumn& c) { return c.subtotalCaption; };
    auto expression = [](const PlanColumn& c) { return c.expression; };
    auto condition = [](const PlanColumn& c) { return c.condition; };
    auto flags = [](const PlanColumn& c) -> QString {
        return QStringLiteral("%1%2%3").arg(int(c.wrap)).arg(int(c.merged)).arg(int(c.subtotal)) +
               c.subtotalCaption;
    };
    const QString formatPrompt = QStringLiteral("请输入显示格式:\r(说明:文本格式:@、小数位数保留两位:0.00)");
    const Case cases[] = {
        {"自动列宽", {}, {}, width, "自动"},
        {"手工输入", "15.5", title + "|请输入新的宽度:|12", width, "15.5"},
        {"手工输入", "宽", title + "|请输入新的宽度:|12", width, ""},
        {"手工输入", std::nullopt, title + "|请输入新的宽度:|12", width, "12"},
        {"显示名称", "新名称", title + "|请输入新的显示名称:|", header, "新名称"},
        {"显示名称", "", title + "|请输入新的显示名称:|", header, "件数"},
        {"显示格式", "", title + "|" + formatPrompt + "|", format, ""},
        {"求和", {}, {}, total, ""}, // the function it has: taken away
        {"计数", {}, {}, total, "计数"},
        {"居左", {}, {}, [](const PlanColumn& c) { return c.align; }, "居左"},
        {"自动换行", {}, {}, flags, "011小计"},
        {"相同内容单元格合并", {}, {}, flags, "101小计"},
        {"是否分类汇总", {}, {}, flags, "110"},
        {"分类汇总名称", "", title + "|请输入分类汇总名称:|", caption, ""},
        {"自定义表达式", "", "自定义字段|请输入自定义字段表达式:|", expression, "js"},
        {"自定义表达式", "js*2", "自定义字段|请输入自定义字段表达式:|", expression, "js*2"},
        {"过滤条件", "", "过滤条件|请输入过滤条件:|", condition, ""},
    };
    for (const Case& c : cases) {
        m_model.setColumn(0, row(11));
        m_dialogs.clearCalls();
        if (!c.asked.isEmpty())
            m_dialogs.pushInput(c.answer);
        m_menu.updateItems();
        m_menu.item(QString::fromUtf8(c.item))->trigger();
        QStringList asked;
        for (const DialogCall& call : m_dialogs.calls())
            asked << call.caption + u'|' + call.text + u'|' + call.defaultText;
        EXPECT_EQ(asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked}) << c.item;
        EXPECT_EQ(c.read(focused()), c.expected) << c.item;
    }
}

TEST_F(ColumnListMenuTest, FontsComeFromTheRowOrTheLastChoice) {
    PlanColumn plain = row(1);
    plain.font.clear();
    m_model.setColumns({row(1), plain});
    PlanColumn red = row(1);
    red.font = QStringLiteral("黑体;12;clRed;粗体");
    m_model.setColumn(0, red);
    m_list.focusRow(0);
    QFont chosen(QStringLiteral("楷体"));
    chosen.setPointSize(10);
    m_dialogs.pushFont(chosen);
    m_menu.item(QStringLiteral("字体设置"))->trigger();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].initialFont.family(), QStringLiteral("黑体"));
    EXPECT_TRUE(m_dialogs.calls()[0].initialFont.bold());
    EXPECT_EQ(focused().font, QStringLiteral("楷体;10;clRed")); // the dialog keeps the colour
    // a row without a font starts from the last font chosen
    m_list.focusRow(1);
    m_menu.item(QStringLiteral("字体设置"))->trigger(); // cancelled
    EXPECT_EQ(m_dialogs.calls()[1].initialFont.family(), QStringLiteral("楷体"));
    EXPECT_EQ(focused().font, QString());
}

} // namespace
} // namespace qadrex
