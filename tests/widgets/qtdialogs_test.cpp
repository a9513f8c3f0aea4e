#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

// Acts on the next modal dialog once it is on screen.
void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

TEST(QtDialogsTest, MessageShowsCaptionTextIconAndButtons) {
    QtDialogs dialogs;
    bool openMeanwhile = false;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        openMeanwhile = dialogs.isMessageOpen();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("凯特拉仓储查询版"));
        EXPECT_EQ(box->text(), QStringLiteral("确定删除吗?"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.message(QStringLiteral("凯特拉仓储查询版"), QStringLiteral("确定删除吗?"),
                              Dialogs::Icon::Question, Dialogs::Buttons::YesNo),
              Dialogs::Answer::No);
    EXPECT_TRUE(openMeanwhile);
    EXPECT_FALSE(dialogs.isMessageOpen());
}

TEST(QtDialogsTest, MessageAnswersMapToButtons) {
    struct Case {
        Dialogs::Icon icon;
        Dialogs::Buttons buttons;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButton click;
        Dialogs::Answer answer;
    };
    const Case cases[] = {
        {Dialogs::Icon::Error, Dialogs::Buttons::Ok, QMessageBox::Critical, QMessageBox::Ok,
         Dialogs::Answer::Ok},
        {Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel, QMessageBox::Warning, QMessageBox::Cancel,
         Dialogs::Answer::Cancel},
        {Dialogs::Icon::Information, Dialogs::Buttons::YesNoCancel, QMessageBox::Information,
         QMessageBox::Yes, Dialogs::Answer::Yes},
        {Dialogs::Icon::None, Dialogs::Buttons::YesNoCancel, QMessageBox::NoIcon, QMessageBox::Cancel,
         Dialogs::Answer::Cancel},
    };
    QtDialogs dialogs;
    for (const Case& c : cases) {
        whenModal([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), c.qtIcon);
            box->button(c.click)->click();
        });
        EXPECT_EQ(dialogs.message("c", "t", c.icon, c.buttons), c.answer);
    }
}

TEST(QtDialogsTest, TimedMessageClosesByItself) {
    QtDialogs dialogs;
    EXPECT_TRUE(dialogs.timedMessage(QStringLiteral("提示"), QStringLiteral("已保存"), 10));
    EXPECT_FALSE(dialogs.isMessageOpen());
}

TEST(QtDialogsTest, InputBoxReturnsTextOrNothing) {
    QtDialogs dialogs;
    whenModal([](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->labelText(), "prompt");
        EXPECT_EQ(input->textValue(), "dflt");
        input->setTextValue("typed");
        input->accept();
    });
    EXPECT_EQ(dialogs.inputBox("cap", "prompt", "dflt"), std::optional<QString>("typed"));
    whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialogs.inputBox("cap", "prompt", "dflt"), std::nullopt);
}

TEST(QtDialogsTest, CarriageReturnsBreakLines) {
    QtDialogs dialogs;
    QString shown;
    whenModal([&shown](QWidget* modal) {
        shown = qobject_cast<QInputDialog*>(modal)->labelText();
        qobject_cast<QDialog*>(modal)->reject();
    });
    dialogs.inputBox("cap", "格式:\r(说明)", {});
    EXPECT_EQ(shown, QStringLiteral("格式:\n(说明)"));
    whenModal([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.message("cap", "第一行\r第二行\r\n第三行", Dialogs::Icon::Information, Dialogs::Buttons::Ok);
    EXPECT_EQ(shown, QStringLiteral("第一行\n第二行\n第三行"));
}

TEST(QtDialogsTest, FileFiltersInBothNotations) {
    EXPECT_EQ(QtFileFilter("Excel|*.xls;*.xlsx|All|*.*"), "Excel (*.xls *.xlsx);;All (*.*)");
    EXPECT_EQ(QtFileFilter("Plans (*.rpp)"), "Plans (*.rpp)");
    EXPECT_EQ(QtFileFilter(""), "");
    EXPECT_EQ(QtFileFilter("odd|"), "odd ()");
    // A description that already names its patterns keeps them once.
    EXPECT_EQ(QtFileFilter("jpeg文件(*.jpg)|*.jpg"), "jpeg文件(*.jpg)");
    EXPECT_EQ(QtFileFilter("文本 (*.txt)|*.txt|All|*.*"), "文本 (*.txt);;All (*.*)");
}

} // namespace
