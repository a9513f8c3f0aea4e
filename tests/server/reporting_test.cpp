// Failure reporting and pushed messages without a server: the program's exact words.

#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "server/linkerrors.h"
#include "server/rdm.h"
#include "server/serverevents.h"
#include "serverfixture.h"
#include "widgets/errorreport.h"
#include "widgets/waitwindow.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace qadrex {
namespace {

const QString kUnexpected = QStringLiteral("系统发生了不可预料的错误,错误代码：");

class ReportingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        SetConnectionLossAction([this] { ++m_exits; });
    }
    void TearDown() override { SetConnectionLossAction({}); }

    DialogCall only() const {
        EXPECT_EQ(m_dialogs.calls().size(), 1);
        return m_dialogs.calls().value(0);
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    int m_exits = 0;
};

TEST_F(ReportingTest, ChannelFailuresAreTranslated) {
    struct Case {
        std::shared_ptr<std::exception> error;
        QString shown;
    };
    const Case cases[] = {
        {std::make_shared<ChannelError>(channeltext::kNoConnection), QStringLiteral("服务器连接失败.")},
        {std::make_shared<ChannelError>(channeltext::kQueueFull), QStringLiteral("服务器队列已满,请稍等.")},
        {std::make_shared<ChannelError>(channeltext::kTimeout), QStringLiteral("服务器请求超时,请稍后再试.")},
        {std::make_shared<ChannelError>(channeltext::kTooLarge), QStringLiteral("返回结果集超过预设的数值.")},
        {std::make_shared<ChannelError>(QStringLiteral("other text")), QStringLiteral("other text")},
        {std::make_shared<ChannelSqlError>(QStringLiteral("no such table: abc")),
         QStringLiteral("no such table: abc")},
        {std::make_shared<ChannelRemoteError>(QStringLiteral("ENotSupported"),
                                              QStringLiteral("not supported")),
         QStringLiteral("not supported")},
        {std::make_shared<ChannelSocketError>(QStringLiteral("reset by peer")),
         QStringLiteral("服务器连接失败.\nreset by peer")},
    };
    for (const Case& c : cases) {
        m_dialogs.clearCalls();
        ReportException(*c.error);
        const DialogCall call = only();
        EXPECT_EQ(call.text, c.shown);
        EXPECT_EQ(call.caption, ApplicationTitle());
        EXPECT_EQ(call.icon, Dialogs::Icon::Error);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
    }
    EXPECT_FALSE(TranslateRemoteError(SqlError(QStringLiteral("x"))));
    EXPECT_EQ(m_exits, 0);
}

TEST_F(ReportingTest, OtherErrorsAreReportedAndTheProgramGoesOn) {
    ReportException(SqlError(QStringLiteral("no such table: abc")));
    const SupportContacts& c = supportContacts();
    EXPECT_EQ(only().text, kUnexpected +
                               QStringLiteral("\n(ESqlError)系统发生了不可预料的错误,请联系客服,电话:") +
                               c.phone + QStringLiteral(" QQ:") + c.qq +
                               QStringLiteral(".\n错误代码如下:no such table: abc"));
    m_dialogs.clearCalls();
    ReportException(ProtocolError(QStringLiteral("bad packet")));
    EXPECT_TRUE(only().text.contains(QStringLiteral("(EProtocolError)系统发生了不可预料的错误")));
    EXPECT_EQ(m_exits, 0);
}

TEST_F(ReportingTest, ConnectionLossEndsTheProgramAfterItsDialog) {
    ReportException(SocketConnectionError(QStringLiteral("Connection closed by the server")));
    EXPECT_EQ(only().text,
              kUnexpected + QStringLiteral("\n(ESocketConnectionError)连接接应用服务器失败,程序将退出."));
    EXPECT_EQ(m_exits, 1);

    // Timed: a self-closing box captioned "<title>-错误"; a message naming the RPC server counts too.
    m_dialogs.clearCalls();
    ReportException(RemoteError(QStringLiteral("EOleSysError"), QStringLiteral("RPC 服务器不可用。")), {},
                    true);
    const DialogCall call = only();
    EXPECT_EQ(call.kind, DialogCall::Kind::TimedMessage);
    EXPECT_EQ(call.caption, ApplicationTitle() + QStringLiteral("-错误"));
    EXPECT_EQ(call.text, QStringLiteral("(ERemoteError)连接接应用服务器失败,程序将退出."));
    EXPECT_EQ(call.milliseconds, 10000);
    EXPECT_EQ(m_exits, 2);
}

TEST_F(ReportingTest, SessionNotFoundIsDroppedAndWaitWindowsFreed) {
    WaitWindow::begin(QStringLiteral("正在收集数据..."), 3);
    QPointer<QWidget> extra = new QWidget;
    ReportException(
        SessionNotFoundError(QStringLiteral("ESessionNotFound"), QStringLiteral("session not found")),
        {&extra});
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    EXPECT_EQ(WaitWindow::current(), nullptr);
    EXPECT_TRUE(extra.isNull());
}

TEST_F(ReportingTest, TwoErrorsInQuickSuccessionShowOneDialog) {
    m_dialogs.setWhileOpen([](const DialogCall&) { ReportException(SqlError(QStringLiteral("second"))); });
    ReportException(SqlError(QStringLiteral("first")));
    EXPECT_TRUE(only().text.endsWith(QStringLiteral("first")));
}

TEST_F(ReportingTest, AnOpenErrorWindowSuppressesTheReport) {
    QWidget errorWindow;
    errorWindow.setWindowTitle(ApplicationTitle() + QStringLiteral("-错误"));
    errorWindow.show();
    ReportException(SocketConnectionError(QStringLiteral("lost")));
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    EXPECT_EQ(m_exits, 0);
    errorWindow.hide();
    ReportException(SqlError(QStringLiteral("x")));
    EXPECT_EQ(m_dialogs.calls().size(), 1);
}

TEST(KeepAliveTimerTest, TicksUntilTheSessionEnds) {
    testing::ensureApplication();
    int ticks = 0;
    StartKeepAliveTimer([&] { ++ticks; }, 5);
    EXPECT_GT(Session.KeepAliveTimerId, 0);
    EXPECT_TRUE(testing::processEventsUntil([&] { return ticks >= 2; }));
    EndSession(); // no data module: only the timer stops
    EXPECT_EQ(Session.KeepAliveTimerId, 0);
    const int seen = ticks;
    testing::processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(ticks, seen);
}

TEST(ServerMessageTest, MessagesAndUpdateNotices) {
    testing::ensureApplication();
    Session.FileVersion = QStringLiteral("1.0.0.1");
    const QString running = FormatVersion(Session.FileVersion);
    struct Case {
        QString sender;
        QString message;
        bool isPrivate;
        QString shown; // "" = nothing shown
        bool timed;
    };
    const Case cases[] = {
        {QStringLiteral("张三"), QStringLiteral("你好"), true,
         QStringLiteral("收到来自张三的私人消息:\n你好"), false},
        {QStringLiteral("服务器"), QStringLiteral("维护通知"), false,
         QStringLiteral("收到来自服务器的公共消息:\n维护通知"), false},
        // Three parts from someone else than the server are an ordinary message.
        {QStringLiteral("李四"), QStringLiteral("qadrex_q|9.99|1"), false,
         QStringLiteral("收到来自李四的公共消息:\nqadrex_q|9.99|1"), false},
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|9.99|0"), false,
         QStringLiteral("客户端版本已更新,请尽快重新启动软件完成更新!"), false},
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|9.99|1"), false,
         QStringLiteral("客户端版本已更新,请尽快完成当前操作.\n软件将于2分钟后下载新版本并重启!"), true},
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|") + running + QStringLiteral("|1"), false,
         QString(), false},
        // The running version written dotted, as the server's operator writes it, is no update either.
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|1.0.0.1|1"), false, QString(), false},
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|1.0.0.2|1"), false,
         QStringLiteral("客户端版本已更新,请尽快完成当前操作.\n软件将于2分钟后下载新版本并重启!"), true},
        {QStringLiteral("服务器"), QStringLiteral("other|9.99|1"), false, QString(), false},
        {QStringLiteral("服务器"), QStringLiteral("qadrex_q|9.99|2"), false, QString(), false},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        ScopedDialogs scope(dialogs);
        QTimer timer;
        ShowServerMessage(c.sender, c.message, c.isPrivate, &timer);
        SCOPED_TRACE(c.message.toStdString());
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(dialogs.calls().isEmpty());
            EXPECT_FALSE(timer.isActive());
            continue;
        }
        ASSERT_EQ(dialogs.calls().size(), 1);
        const DialogCall& call = dialogs.calls()[0];
        EXPECT_EQ(call.text, c.shown);
        EXPECT_EQ(call.caption, ApplicationTitle());
        EXPECT_EQ(call.kind, c.timed ? DialogCall::Kind::TimedMessage : DialogCall::Kind::Message);
        if (!c.timed) {
            EXPECT_EQ(call.icon, Dialogs::Icon::Information);
        }
        EXPECT_EQ(timer.isActive(), c.timed);
        if (c.timed) {
            EXPECT_EQ(call.milliseconds, 10000);
            EXPECT_EQ(timer.interval(), 120000);
        }
    }
}

TEST(SocketPortTest, ZeroAndHighPortsBecome211) {
    const std::pair<int, int> cases[] = {{0, 211},     {8687, 211}, {7001, 211},
                                         {7000, 7000}, {211, 211},  {3000, 3000}};
    for (const auto& [given, used] : cases)
        EXPECT_EQ(CorrectedSocketPort(given), used) << given;
}

} // namespace
} // namespace qadrex
