#include "core/helppage.h"
#include "core/scripteddialogs.h"
#include "core/system.h"
#include "printers.h"
#include "windows/grid/sortdialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

class SortDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dialog.setFields({"hwmc", "hh", "js", "mz"}, {"品名", "货号", "件数", "毛重"});
        m_dialog.setTitle(QStringLiteral("货代进仓列表打印"));
    }

    // Shows the dialog with a display order, which parses it into the four keys.
    void showWith(const QString& order) {
        m_dialog.setDisplayOrder(order);
        m_dialog.show();
    }

    void choose(int key, const QString& name, bool descending = false) {
        m_dialog.keyList(key)->setCurrentText(name);
        (descending ? m_dialog.descendingButton(key) : m_dialog.ascendingButton(key))->setChecked(true);
    }

    ScriptedDialogs m_scripted;
    ScopedDialogs m_scope{m_scripted};
    SortDialog m_dialog;
};

TEST_F(SortDialogTest, ParsesTheDisplayOrderIntoKeys) {
    showWith(QStringLiteral("件数 降序,货号"));
    EXPECT_EQ(m_dialog.keyList(1)->currentText(), "件数");
    EXPECT_TRUE(m_dialog.descendingButton(1)->isChecked());
    EXPECT_EQ(m_dialog.keyList(2)->currentText(), "货号");
    EXPECT_TRUE(m_dialog.ascendingButton(2)->isChecked());
    EXPECT_EQ(m_dialog.keyList(3)->currentText(), "<无>");
    EXPECT_EQ(m_dialog.keyList(4)->currentText(), "<无>");
    EXPECT_EQ(m_dialog.keyList(1)->itemText(0), "<无>");
    EXPECT_EQ(m_dialog.keyList(4)->count(), 5);
    EXPECT_EQ(m_dialog.windowTitle(), "排序-货代进仓列表打印");
    EXPECT_EQ(m_dialog.size(), QSize(291, 300));
}

TEST_F(SortDialogTest, ParseStopsAtEmptyPieceAndIgnoresUnknownNamesAndFifthKey) {
    m_dialog.setTitle(QStringLiteral("方案"), QStringLiteral("明细"));
    showWith(QStringLiteral("未知,毛重,,货号"));
    EXPECT_EQ(m_dialog.keyList(1)->currentText(), "<无>");
    EXPECT_EQ(m_dialog.keyList(2)->currentText(), "毛重");
    EXPECT_EQ(m_dialog.keyList(3)->currentText(), "<无>");
    EXPECT_EQ(m_dialog.keyList(4)->currentText(), "<无>");
    EXPECT_EQ(m_dialog.windowTitle(), "排序-方案-明细");
    m_dialog.hide();

    showWith(QStringLiteral("品名,货号,件数,毛重 降序,品名"));
    EXPECT_EQ(m_dialog.keyList(4)->currentText(), "毛重");
    EXPECT_TRUE(m_dialog.descendingButton(4)->isChecked());
}

TEST_F(SortDialogTest, BuildsBothOrderTextsWithoutLeadingComma) {
    struct Case {
        QStringList keys; // four names, "<无>" for none
        QList<bool> descending;
        const char* sql;
        const char* display;
    };
    const Case cases[] = {
        {{"货号", "件数", "<无>", "<无>"}, {false, true, false, false}, "hh,js desc", "货号,件数 降序"},
        {{"<无>", "件数", "<无>", "毛重"}, {false, false, false, true}, "js,mz desc", "件数,毛重 降序"},
        {{"品名", "货号", "件数", "毛重"},
         {true, true, true, true},
         "hwmc desc,hh desc,js desc,mz desc",
         "品名 降序,货号 降序,件数 降序,毛重 降序"},
        {{"<无>", "<无>", "<无>", "<无>"}, {false, false, false, false}, "", ""},
    };
    for (const auto& c : cases) {
        showWith(QString());
        for (int n = 1; n <= 4; ++n) {
            choose(n, c.keys.at(n - 1), c.descending.at(n - 1));
        }
        QTest::mouseClick(m_dialog.okButton(), Qt::LeftButton);
        EXPECT_TRUE(m_dialog.confirmed());
        EXPECT_EQ(m_dialog.sqlOrder(), QString::fromUtf8(c.sql));
        EXPECT_EQ(m_dialog.displayOrder(), QString::fromUtf8(c.display));
        EXPECT_FALSE(m_dialog.isVisible());
    }
    EXPECT_TRUE(m_scripted.calls().isEmpty());
}

TEST_F(SortDialogTest, WarnsAboutTheFirstDuplicatePairAndStaysOpen) {
    struct Case {
        QStringList keys;
        const char* duplicate;
    };
    const Case cases[] = {
        // 第三 and 次 share a name, and so do 主 and 第四: (3,2) is visited before (1,4).
        {{"品名", "件数", "件数", "品名"}, "件数"}, {{"品名", "货号", "<无>", "品名"}, "品名"},
        {{"<无>", "货号", "品名", "品名"}, "品名"}, {{"<无>", "毛重", "件数", "毛重"}, "毛重"},
        {{"货号", "<无>", "货号", "<无>"}, "货号"},
    };
    for (const auto& c : cases) {
        m_scripted.clearCalls();
        showWith(QString());
        for (int n = 1; n <= 4; ++n) {
            choose(n, c.keys.at(n - 1));
        }
        QTest::mouseClick(m_dialog.okButton(), Qt::LeftButton);
        ASSERT_EQ(m_scripted.calls().size(), 1);
        const DialogCall& call = m_scripted.calls().first();
        EXPECT_EQ(call.caption, ApplicationTitle());
        EXPECT_EQ(call.text, QStringLiteral("字段\"") + QString::fromUtf8(c.duplicate) +
                                 QStringLiteral("\"不能重复出现!"));
        EXPECT_EQ(call.icon, Dialogs::Icon::Warning);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
        EXPECT_FALSE(m_dialog.confirmed());
        EXPECT_TRUE(m_dialog.isVisible());
        m_dialog.hide();
    }
}

TEST_F(SortDialogTest, CancelLeavesTheFlagUnset) {
    showWith(QStringLiteral("货号"));
    QTest::mouseClick(m_dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(m_dialog.confirmed());
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
}

TEST_F(SortDialogTest, F1OpensTheDialogsHelpPage) {
    QList<QUrl> opened;
    const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    showWith(QString());
    QTest::keyClick(&m_dialog, Qt::Key_F1);
    QTest::keyClick(m_dialog.keyList(3), Qt::Key_F1);
    QTest::keyClick(m_dialog.descendingButton(2), Qt::Key_F1);
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 3);
    for (const QUrl& url : opened) {
        EXPECT_EQ(url, HelpPageUrl(QStringLiteral("frmkeltraorder")));
    }
}

} // namespace
} // namespace qadrex
