// The column field editor "列字段编辑": what each kind switches off, the checks of "确定(&Y)" and
// what the column takes back.

#include "core/scripteddialogs.h"
#include "core/system.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/fontpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

PlanColumn columnOfKind(int kind) {
    PlanColumn c;
    c.kind = kind;
    c.position = 3;
    c.field = QStringLiteral("件数");
    c.alias = QStringLiteral("js");
    c.display = QStringLiteral("件数");
    c.width = QStringLiteral("自动");
    c.align = QStringLiteral("自动");
    c.expression = QStringLiteral("js");
    return c;
}

// Whether an edit or a list can be used: a list enabled, an edit writable and reached by Tab.
bool usable(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return !edit->isReadOnly() && edit->focusPolicy() != Qt::NoFocus;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        return !memo->isReadOnly() && memo->focusPolicy() != Qt::NoFocus;
    return widget->isEnabled();
}

class ColumnEditorTest : public ::testing::Test {
protected:
    QStringList messages() const {
        QStringList out;
        for (const DialogCall& call : m_dialogs.calls()) {
            EXPECT_EQ(call.caption, ApplicationTitle());
            EXPECT_EQ(call.icon, Dialogs::Icon::Information);
            EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
            out << call.text;
        }
        return out;
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_F(ColumnEditorTest, KindsSwitchOffWhatTheyDoNotUse) {
    struct Case {
        int kind;
        bool aggregate, expression, condition, subtotal;
        const char* expressionCaption;
    };
    const Case cases[] = {
        {0, false, false, false, true, "表达式"}, {1, false, false, true, true, "表达式"},
        {2, true, true, true, true, "表达式"},    {3, false, true, true, true, "表达式"},
        {4, true, true, true, true, "表达式"},    {5, false, true, false, true, "表达式"},
        {6, false, true, false, false, "公式"},   {7, true, true, false, true, "表达式"},
        {8, true, true, true, true, "表达式"},    {11, true, false, false, true, "表达式"},
    };
    for (const Case& c : cases) {
        PlanColumn column = columnOfKind(c.kind);
        column.subtotal = true;
        ColumnEditor editor(column, {});
        EXPECT_EQ(usable(editor.aggregateList), c.aggregate) << c.kind;
        EXPECT_EQ(usable(editor.expressionMemo), c.expression) << c.kind;
        EXPECT_EQ(usable(editor.conditionEdit), c.condition) << c.kind;
        EXPECT_EQ(usable(editor.subtotalList), c.subtotal) << c.kind;
        EXPECT_EQ(usable(editor.subtotalCaptionEdit), c.subtotal) << c.kind;
        EXPECT_EQ(editor.expressionLabel->text(), QString::fromUtf8(c.expressionCaption)) << c.kind;
        EXPECT_FALSE(usable(editor.positionEdit));
        EXPECT_TRUE(usable(editor.widthEdit));
    }
}

TEST_F(ColumnEditorTest, OpensWithTheColumnsSettings) {
    PlanColumn spread = columnOfKind(8);
    spread.display = QStringLiteral("件数");
    spread.totalFunction.clear();
    spread.merged = true;
    spread.mergeMode = 1;
    spread.mergeField = QStringLiteral("hd");
    spread.font = QStringLiteral("黑体;12;clRed;粗体");
    spread.aggregate = QStringLiteral("sum");
    ColumnEditor editor(spread, {QStringLiteral("jcbh"), QStringLiteral("hd")});
    EXPECT_EQ(editor.headerEdit->text(), QStringLiteral("%s")); // a spread's header names the value
    EXPECT_EQ(editor.positionEdit->text(), QStringLiteral("3"));
    EXPECT_EQ(editor.keyEdit->text(), QStringLiteral("js"));
    EXPECT_EQ(editor.totalList->currentText(), QStringLiteral("无"));
    EXPECT_EQ(editor.mergeList->currentText(), QStringLiteral("是"));
    EXPECT_EQ(editor.mergeModeList->currentText(), QStringLiteral("拷贝"));
    EXPECT_EQ(editor.mergeFieldList->currentText(), QStringLiteral("hd"));
    EXPECT_EQ(editor.aggregateList->currentText(), QStringLiteral("sum"));
    EXPECT_EQ(editor.fontPanel->panel()->text(), QStringLiteral("自定义字体"));
    EXPECT_EQ(editor.fontPanel->panel()->font().family(), QStringLiteral("黑体"));
    EXPECT_FALSE(usable(editor.subtotalCaptionEdit)); // no subtotal

    spread.display = QStringLiteral("%s件");
    ColumnEditor kept(spread, {});
    EXPECT_EQ(kept.headerEdit->text(), QStringLiteral("%s件"));
    EXPECT_EQ(kept.mergeFieldList->currentText(), QString()); // not among the choices
}

TEST_F(ColumnEditorTest, ChecksOfConfirmInTheirOrder) {
    struct Case {
        const char* what;
        int kind;
        std::function<void(ColumnEditor&)> typing;
        QStringList said;
        QString width;
    };
    const Case cases[] = {
        {"decimal width", 1, [](ColumnEditor& e) { e.widthEdit->setText("12.5"); }, {}, "12.5"},
        {"empty width", 1, [](ColumnEditor& e) { e.widthEdit->clear(); }, {}, "自动"},
        {"negative width", 1, [](ColumnEditor& e) { e.widthEdit->setText("-1"); }, {"请输入正确的列宽!"}, ""},
        {"text width", 1, [](ColumnEditor& e) { e.widthEdit->setText("abc"); }, {"请输入正确的列宽!"}, ""},
        {"empty header", 1, [](ColumnEditor& e) { e.headerEdit->clear(); }, {"请输入显示名称!"}, ""},
        {"empty formula", 6, [](ColumnEditor& e) { e.expressionMemo->clear(); }, {"请输入公式!"}, ""},
        {"empty expression", 3, [](ColumnEditor& e) { e.expressionMemo->clear(); }, {"请输入表达式!"}, ""},
        {"master column needs no expression",
         0,
         [](ColumnEditor& e) { e.expressionMemo->clear(); },
         {},
         "自动"},
        {"copy without field",
         1,
         [](ColumnEditor& e) {
             e.mergeList->setCurrentIndex(1);
             e.mergeModeList->setCurrentIndex(1);
         },
         {"请选择合并所要拷贝的字段!"},
         ""},
        {"attach without field",
         1,
         [](ColumnEditor& e) {
             e.mergeList->setCurrentIndex(1);
             e.mergeModeList->setCurrentIndex(2);
         },
         {"请选择合并所要依附的字段!"},
         ""},
        {"width checked first",
         6,
         [](ColumnEditor& e) {
             e.widthEdit->setText("x");
             e.headerEdit->clear();
             e.expressionMemo->clear();
         },
         {"请输入正确的列宽!"},
         ""},
    };
    for (const Case& c : cases) {
        m_dialogs.clearCalls();
        ColumnEditor editor(columnOfKind(c.kind), {});
        c.typing(editor);
        const bool confirmed = editor.confirm();
        EXPECT_EQ(messages(), c.said) << c.what;
        EXPECT_EQ(confirmed, c.said.isEmpty()) << c.what;
        if (confirmed) {
            EXPECT_EQ(editor.column().width, c.width) << c.what;
        }
    }
}

TEST_F(ColumnEditorTest, WhatTheColumnTakesBack) {
    PlanColumn computed = columnOfKind(3);
    computed.aggregate = QStringLiteral("sum"); // a computed master column with an aggregate
    computed.condition = QStringLiteral("js>0");
    computed.merged = true;
    computed.mergeMode = 2;
    computed.mergeField = QStringLiteral("hd");
    computed.font = QStringLiteral("黑体;12;clRed");
    ColumnEditor editor(computed, {QStringLiteral("hd")});
    editor.totalList->setCurrentIndex(1);
    editor.alignList->setCurrentIndex(2);
    editor.wrapList->setCurrentIndex(1);
    editor.subtotalList->setCurrentIndex(1);
    EXPECT_TRUE(usable(editor.subtotalCaptionEdit));
    editor.subtotalCaptionEdit->setText(QStringLiteral("小计"));
    editor.summaryConditionBox->setChecked(true);
    editor.formatEdit->setText(QStringLiteral("0.00"));
    // turning merging off clears mode and field
    editor.mergeList->setCurrentIndex(0);
    EXPECT_EQ(editor.mergeModeList->currentIndex(), -1);
    EXPECT_EQ(editor.mergeFieldList->currentText(), QString());
    EXPECT_FALSE(editor.mergeModeList->isEnabled());
    editor.fontPanel->defaultButton()->click();
    EXPECT_EQ(editor.fontPanel->panel()->text(), QStringLiteral("默认"));
    ASSERT_TRUE(editor.confirm());
    const PlanColumn& c = editor.column();
    EXPECT_EQ(c.kind, 7); // becomes a master summary column
    EXPECT_EQ(c.condition, QString());
    EXPECT_EQ(c.totalFunction, QStringLiteral("求和"));
    EXPECT_EQ(c.align, QStringLiteral("居中"));
    EXPECT_TRUE(c.wrap && c.subtotal && c.grouped);
    EXPECT_FALSE(c.merged);
    EXPECT_EQ(c.mergeMode, 0);
    EXPECT_EQ(c.mergeField, QString());
    EXPECT_EQ(c.subtotalCaption, QStringLiteral("小计"));
    EXPECT_EQ(c.displayFormat, QStringLiteral("0.00"));
    EXPECT_EQ(c.font, QString());

    // merging with no mode chosen merges by its own content
    ColumnEditor merging(columnOfKind(1), {});
    merging.mergeList->setCurrentIndex(1);
    ASSERT_TRUE(merging.confirm());
    EXPECT_TRUE(merging.column().merged);
    EXPECT_EQ(merging.column().mergeMode, 0);
    EXPECT_EQ(merging.column().totalFunction, QStringLiteral("无"));
}

TEST_F(ColumnEditorTest, FontPanelAsksThroughTheDialogs) {
    ColumnEditor editor(columnOfKind(1), {});
    EXPECT_EQ(editor.fontPanel->panel()->text(), QStringLiteral("默认"));
    QFont chosen(QStringLiteral("黑体"));
    chosen.setPointSize(14);
    chosen.setItalic(true);
    m_dialogs.pushFont(chosen);
    QTest::mouseDClick(editor.fontPanel->panel(), Qt::LeftButton);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].kind, DialogCall::Kind::Font);
    EXPECT_EQ(m_dialogs.calls()[0].initialFont.family(), QStringLiteral("宋体"));
    EXPECT_EQ(m_dialogs.calls()[0].initialFont.pointSize(), 11);
    EXPECT_EQ(editor.fontPanel->panel()->text(), QStringLiteral("自定义字体"));
    ASSERT_TRUE(editor.confirm());
    EXPECT_EQ(editor.column().font, QStringLiteral("黑体;14;clBlack;斜体"));
    // cancelling the dialog changes nothing
    QTest::mouseDClick(editor.fontPanel->panel(), Qt::LeftButton);
    EXPECT_EQ(editor.fontPanel->planFontText(), QStringLiteral("黑体;14;clBlack;斜体"));
}

TEST_F(ColumnEditorTest, EnterMovesOnExceptInTheExpression) {
    ColumnEditor editor(columnOfKind(2), {});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    editor.widthEdit->setFocus();
    QTest::keyClick(editor.widthEdit, Qt::Key_Return);
    EXPECT_TRUE(editor.headerEdit->hasFocus());
    editor.expressionMemo->setFocus();
    QTest::keyClick(editor.expressionMemo, Qt::Key_Return);
    EXPECT_TRUE(editor.expressionMemo->hasFocus());
    EXPECT_EQ(editor.expressionMemo->toPlainText().count(u'\n'), 1); // a new line, not the next field
    EXPECT_TRUE(editor.isVisible());
    editor.closeButton->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

} // namespace
} // namespace qadrex
