#include "core/helppage.h"
#include "core/scripteddialogs.h"
#include "widgets/datepicker.h"
#include "widgets/helpkey.h"
#include "widgets/inputchecks.h"
#include "widgets/windowsize.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

TEST(DatePickerTest, TextFollowsTickAndBound) {
    DatePicker picker;
    picker.setDate(QDate(2024, 2, 9));
    struct Case {
        bool ticked;
        bool upper;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, "2024-02-09"},
        {true, true, "2024-02-09"},
        {false, false, "1899-12-31"},
        {false, true, "2050-12-31"},
    };
    for (const Case& c : cases) {
        picker.setChecked(c.ticked);
        EXPECT_EQ(DatePickerText(&picker, c.upper), QString(c.expected)) << c.ticked << c.upper;
    }
    EXPECT_EQ(DatePickerText(nullptr, true), "2050-12-31");
}

TEST(DatePickerTest, ClickingTheBoxUnticksAndDisablesTheDate) {
    DatePicker picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_TRUE(picker.isChecked());
    EXPECT_EQ(picker.dateEdit()->displayFormat(), "yyyy-MM-dd");
    int changes = 0;
    QObject::connect(&picker, &DatePicker::changed, [&changes] { ++changes; });
    QTest::mouseClick(picker.checkBox(), Qt::LeftButton);
    EXPECT_FALSE(picker.isChecked());
    EXPECT_FALSE(picker.dateEdit()->isEnabled());
    EXPECT_EQ(DatePickerText(&picker, false), "1899-12-31");
    picker.setDate(QDate(2030, 1, 1));
    EXPECT_EQ(changes, 2);
}

class CheckFloatEditTest : public ::testing::Test {
protected:
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_F(CheckFloatEditTest, AcceptsNumbersSilently) {
    QLineEdit edit;
    for (const char* text : {"0", "-1.5", "3e2", " 7 "}) {
        edit.setText(text);
        EXPECT_TRUE(CheckFloatEdit(&edit)) << text;
    }
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

TEST_F(CheckFloatEditTest, WarnsAndFocusesVisibleBox) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new QLineEdit(&window);
    edit->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    edit->setText("12,5");
    EXPECT_FALSE(CheckFloatEdit(edit));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    const DialogCall& call = m_dialogs.calls().first();
    EXPECT_EQ(call.kind, DialogCall::Kind::Message);
    EXPECT_EQ(call.caption, QStringLiteral("输入错误"));
    EXPECT_EQ(call.text, QStringLiteral("请输入一个合法的数字!"));
    EXPECT_EQ(call.icon, Dialogs::Icon::Warning);
    EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(CheckFloatEditTest, HiddenBoxIsNotFocused) {
    QLineEdit edit;
    edit.setText("");
    EXPECT_FALSE(CheckFloatEdit(&edit));
    EXPECT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_FALSE(edit.hasFocus());
}

} // namespace

namespace {

TEST(HelpKeyTest, F1OpensTheFormsHelpPage) {
    QList<QUrl> opened;
    const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QWidget window;
    auto* edit = new QLineEdit(&window);
    InstallHelpKey(&window, QStringLiteral("frmjcbj"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith("/help/wbgm.asp?FormCode=KEWMSfrmjcbj"));
}

} // namespace

namespace {

TEST(DigitsAndPointTest, OtherCharactersAreNotTaken) {
    QLineEdit edit;
    AcceptDigitsAndPoint(&edit);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("1a2.-5 x"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12."));
}

TEST(WindowSizeTest, DesignSizeGrowsWithTheFontAndTheLayout) {
    QFont small(QStringLiteral("宋体"));
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(24);
    QWidget atSmall;
    atSmall.setFont(small);
    FitToFont(&atSmall, QSize(400, 300));
    QWidget atLarge;
    atLarge.setFont(large);
    FitToFont(&atLarge, QSize(400, 300));
    EXPECT_GE(atSmall.width(), 400);
    EXPECT_GE(atSmall.height(), 300);
    EXPECT_GT(atLarge.width(), atSmall.width());
    EXPECT_GT(atLarge.height(), atSmall.height());
    EXPECT_EQ(atLarge.minimumSize(), atLarge.maximumSize()); // fixed

    // a layout that needs more than the design size gets it
    QWidget window;
    window.setFont(small);
    auto* layout = new QVBoxLayout(&window);
    auto* wide = new QLabel(QString(80, QChar(0x4E2D)), &window);
    layout->addWidget(wide);
    FitToFont(&window, QSize(100, 40));
    EXPECT_GE(window.width(), wide->sizeHint().width());
}

} // namespace
