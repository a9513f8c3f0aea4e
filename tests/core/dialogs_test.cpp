#include "core/dialogs.h"
#include "core/scripteddialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qadrex;
using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;

namespace {

TEST(DialogsTest, InstallerReturnsPreviousAndScopeRestores) {
    Dialogs& standIn = dialogs();
    ScriptedDialogs a;
    ScriptedDialogs b;
    {
        ScopedDialogs scopeA(a);
        EXPECT_EQ(&dialogs(), &a);
        Dialogs* previous = installDialogs(&b);
        EXPECT_EQ(previous, &a);
        EXPECT_EQ(&dialogs(), &b);
        installDialogs(previous);
    }
    EXPECT_EQ(&dialogs(), &standIn);
}

TEST(DialogsTest, StandInNeverBlocks) {
    Dialogs& standIn = dialogs();
    EXPECT_EQ(standIn.message("c", "t", Icon::Question, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(standIn.message("c", "t", Icon::Error, Buttons::OkCancel), Answer::Ok);
    EXPECT_FALSE(TimedMessageBox("c", "t", 100));
    EXPECT_EQ(standIn.inputBox("c", "p", "d"), std::nullopt);
    EXPECT_EQ(standIn.openFileName("c", "", ""), "");
    EXPECT_FALSE(standIn.isMessageOpen());
}

TEST(DialogsTest, ScriptedDialogsRecordCallsAndAnswerInOrder) {
    ScriptedDialogs scripted;
    ScopedDialogs scope(scripted);
    scripted.pushAnswer(Answer::No);
    scripted.pushInput(QStringLiteral("typed"));
    scripted.pushFileName("/tmp/plan.rpp");

    EXPECT_EQ(dialogs().message("cap", "text", Icon::Question, Buttons::YesNo), Answer::No);
    // with the queue empty the first button answers
    EXPECT_EQ(dialogs().message("c2", "t2", Icon::Warning, Buttons::YesNoCancel), Answer::Yes);
    EXPECT_EQ(dialogs().message("c3", "t3", Icon::Error, Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(dialogs().inputBox("ask", "prompt", "dflt"), std::optional<QString>("typed"));
    EXPECT_EQ(dialogs().inputBox("ask", "prompt", "dflt"), std::nullopt);
    EXPECT_EQ(dialogs().openFileName("open", "/tmp", "*.rpp"), "/tmp/plan.rpp");
    EXPECT_EQ(dialogs().saveFileName("save", "x.xlsx", "*.xlsx"), "");
    EXPECT_FALSE(dialogs().font(QFont("Sans")).has_value());
    EXPECT_TRUE(TimedMessageBox("tcap", "ttext", 1500));

    const QList<DialogCall>& calls = scripted.calls();
    ASSERT_EQ(calls.size(), 9);
    EXPECT_EQ(calls[0].kind, DialogCall::Kind::Message);
    EXPECT_EQ(calls[0].caption, "cap");
    EXPECT_EQ(calls[0].text, "text");
    EXPECT_EQ(calls[0].icon, Icon::Question);
    EXPECT_EQ(calls[0].buttons, Buttons::YesNo);
    EXPECT_EQ(calls[3].kind, DialogCall::Kind::InputBox);
    EXPECT_EQ(calls[3].text, "prompt");
    EXPECT_EQ(calls[3].defaultText, "dflt");
    EXPECT_EQ(calls[5].filter, "*.rpp");
    EXPECT_EQ(calls[6].kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(calls[7].kind, DialogCall::Kind::Font);
    EXPECT_EQ(calls[8].kind, DialogCall::Kind::TimedMessage);
    EXPECT_EQ(calls[8].milliseconds, 1500);

    scripted.setDefaultAnswer(Answer::Cancel);
    EXPECT_EQ(dialogs().message("c", "t", Icon::None, Buttons::OkCancel), Answer::Cancel);
    scripted.clearCalls();
    EXPECT_TRUE(scripted.calls().isEmpty());
}

TEST(DialogsTest, CallbackSeesMessageOpenAndNestedDialogs) {
    ScriptedDialogs scripted;
    ScopedDialogs scope(scripted);
    scripted.pushAnswer(Answer::Cancel); // for the outer message
    scripted.pushAnswer(Answer::Ok);     // for the nested one
    QList<bool> openDuring;
    Answer nested = Answer::No;
    scripted.setWhileOpen([&](const DialogCall& call) {
        openDuring.append(dialogs().isMessageOpen());
        if (call.caption == "first") {
            nested = dialogs().message("second", "t", Icon::Error, Buttons::Ok);
        }
    });
    EXPECT_FALSE(dialogs().isMessageOpen());
    EXPECT_EQ(dialogs().message("first", "t", Icon::Error, Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(nested, Answer::Ok);
    EXPECT_EQ(openDuring, QList<bool>({true, true}));
    EXPECT_FALSE(dialogs().isMessageOpen());
    dialogs().inputBox("in", "p", "");
    EXPECT_EQ(openDuring.last(), false); // an input box is not a message
}

TEST(DialogsTest, MessageCountDropsWhenCallbackThrows) {
    ScriptedDialogs scripted;
    scripted.setWhileOpen([](const DialogCall&) { throw std::runtime_error("boom"); });
    EXPECT_THROW(scripted.message("c", "t", Icon::Error, Buttons::Ok), std::runtime_error);
    EXPECT_FALSE(scripted.isMessageOpen());
}

} // namespace

namespace {

TEST(DialogsTest, AppMessageUsesApplicationTitle) {
    int argc = 1;
    char name[] = "qadrex_q";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ScriptedDialogs scripted;
    ScopedDialogs scope(scripted);
    EXPECT_EQ(AppMessage(QStringLiteral("数据库连接错误!"), Icon::Warning), Answer::Ok);
    ASSERT_EQ(scripted.calls().size(), 1);
    EXPECT_EQ(scripted.calls()[0].caption,
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(scripted.calls()[0].icon, Icon::Warning);
    EXPECT_EQ(scripted.calls()[0].buttons, Buttons::Ok);
}

} // namespace
