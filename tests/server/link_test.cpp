// The link itself end to end: connecting and its failures, pushed events, a server that stops
// and comes back, and a peer that sends garbage.

#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/datapacket.h"
#include "protocol/framecodec.h"
#include "protocol/messages.h"
#include "server/dataaccess.h"
#include "server/linkerrors.h"
#include "server/rdm.h"
#include "server/serverevents.h"
#include "serverfixture.h"
#include "widgets/errorreport.h"

#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qadrex {
namespace {

using testing::AppServer;

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        SetConnectionLossAction([this] { ++m_exits; });
    }
    void TearDown() override {
        FreeRdm();
        SetConnectionLossAction({});
        RegisterKeEventsHandler(nullptr);
    }

    QStringList texts() const {
        QStringList out;
        for (const DialogCall& c : m_dialogs.calls())
            out << c.text;
        return out;
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    int m_exits = 0;
};

// A listening socket on a free loopback port; its descriptor.
int listenOnLoopback(quint16& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(fd, 4);
    return fd;
}

// A port nobody listens on.
quint16 deadPort() {
    quint16 port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

TEST_F(LinkTest, FailedConnectionsAreReportedAndLeaveNoModule) {
    struct Case {
        bool superTcp;
        QString protocol;
        QString caption;
        QString textStart;
    };
    const QString address = QStringLiteral("127.0.0.1:%1").arg(deadPort());
    const QString failed = QStringLiteral("服务器[") + address + QStringLiteral("]连接失败!");
    const Case cases[] = {
        {false, QStringLiteral("socket"), ApplicationTitle(), failed + QLatin1Char('\n')},
        {false, QStringLiteral("DCOM"), ApplicationTitle(),
         failed + QStringLiteral("\n本平台不支持DCOM连接方式")},
        {true, QStringLiteral("supertcp"), QStringLiteral("仓储管理(查询端)"), failed},
    };
    for (const Case& c : cases) {
        m_dialogs.clearCalls();
        IsSuperTcp = c.superTcp;
        Session.Protocol = c.protocol;
        Session.ServerAddress = address;
        EXPECT_FALSE(CreateRdm());
        EXPECT_FALSE(IsConnected);
        FreeRdm();
        EXPECT_EQ(rdm(), nullptr);
        ASSERT_EQ(m_dialogs.calls().size(), 1) << c.protocol.toStdString();
        const DialogCall& call = m_dialogs.calls()[0];
        EXPECT_EQ(call.caption, c.caption);
        EXPECT_TRUE(call.text.startsWith(c.textStart)) << call.text.toStdString();
        EXPECT_EQ(call.icon, Dialogs::Icon::Error);
        if (c.superTcp) {
            EXPECT_EQ(call.text, failed); // without the error's own text
        }
    }
}

TEST_F(LinkTest, ConnectWatchdogWarnsUntilConnected) {
    IsSuperTcp = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(deadPort());
    DataModule module;
    module.connectWatchdog.setInterval(20);
    module.Connect();
    EXPECT_FALSE(IsConnected);
    m_dialogs.clearCalls();
    // The warning comes again and again while no connection succeeded.
    EXPECT_TRUE(testing::processEventsUntil([&] { return m_dialogs.calls().size() >= 2; }));
    for (const DialogCall& c : m_dialogs.calls()) {
        EXPECT_EQ(c.text, QStringLiteral("连接应用服务器超时,请重新连接!"));
        EXPECT_EQ(c.icon, Dialogs::Icon::Warning);
    }
    EXPECT_TRUE(module.connectWatchdog.isActive());

    AppServer server(QStringLiteral("sql"));
    testing::prepareSession(server, false);
    module.Connect();
    EXPECT_TRUE(IsConnected);
    EXPECT_FALSE(module.connectWatchdog.isActive());
}

TEST_F(LinkTest, TheVersionTextDecidesTheServerKind) {
    struct Case {
        bool superTcp;
        QStringList args;
        QString version;
        int kind;
    };
    const Case cases[] = {
        {false,
         {QStringLiteral("--server-version"), QStringLiteral("3.0.0.d1"), QStringLiteral("--version-array")},
         QStringLiteral("3.0.0.d1"),
         0}, // a lower-case d does not count
        {true,
         {QStringLiteral("--server-version"), QStringLiteral("2D"), QStringLiteral("--version-array")},
         QStringLiteral("2D"),
         1},
    };
    for (const Case& c : cases) {
        AppServer server(QStringLiteral("sql"), c.args);
        testing::prepareSession(server, c.superTcp);
        ASSERT_TRUE(CreateRdm());
        EXPECT_EQ(Session.ServerVersion, c.version);
        EXPECT_EQ(Session.ServerKind, c.kind);
        // Only dt1, dt2 and dts keep a provider on an SQL-command server.
        if (!c.superTcp) {
            EXPECT_EQ(rdm()->dy1.providerName(), c.kind == 0 ? QStringLiteral("dsp10") : QString());
            EXPECT_EQ(rdm()->dts.providerName(), QStringLiteral("dsp25"));
            EXPECT_TRUE(rdm()->dy4.providerName().isEmpty());
        }
        EndSession();
        FreeRdm();
    }
}

class RecordingHandler : public KeEventsHandler {
public:
    void OnSendMessage(const QString& sender, const QString& message, bool isPrivate) override {
        ShowServerMessage(sender, message, isPrivate, &timer);
    }
    QTimer timer;
};

TEST_F(LinkTest, PushedMessagesReachTheHandler) {
    AppServer server(QStringLiteral("sql"));
    testing::prepareSession(server, true);
    ASSERT_TRUE(testing::ConnectSignedIn()) << texts().join(u'\n').toStdString();
    const QString session = rdm()->SuperTCPChannel.clientId().toString();

    // The default handler shows messages; private goes to this session, public to all. Events
    // that arrive while a call waits are handled after it, in the order they came.
    ASSERT_EQ(server.sendMessage(session, QStringLiteral("张三"), QStringLiteral("私事")), 1);
    ASSERT_EQ(server.sendMessage(QStringLiteral("all"), QStringLiteral("服务器"), QStringLiteral("公告")), 1);
    OpenDataSet(rdm()->dt1, QStringLiteral("select 1 as one"));
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    ASSERT_TRUE(testing::processEventsUntil([&] { return m_dialogs.calls().size() >= 2; }));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("收到来自张三的私人消息:\n私事"),
                                    QStringLiteral("收到来自服务器的公共消息:\n公告")}));

    // The login window's handler: an urgent notice arms its update timer, one for the running
    // version does nothing.
    RecordingHandler handler;
    RegisterKeEventsHandler(&handler);
    m_dialogs.clearCalls();
    const QString running = FormatVersion(Session.FileVersion);
    ASSERT_EQ(server.sendMessage(QStringLiteral("all"), QStringLiteral("服务器"),
                                 QStringLiteral("qadrex_q|") + running + QStringLiteral("|1")),
              1);
    ASSERT_EQ(server.sendMessage(QStringLiteral("all"), QStringLiteral("服务器"),
                                 QStringLiteral("qadrex_q|9.99|1")),
              1);
    ASSERT_TRUE(testing::processEventsUntil([&] { return handler.timer.isActive(); }));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].kind, DialogCall::Kind::TimedMessage);
    EXPECT_EQ(handler.timer.interval(), 120000);
}

TEST_F(LinkTest, LostSocketConnectionEndsTheProgram) {
    AppServer server(QStringLiteral("provider"));
    testing::prepareSession(server, false);
    ASSERT_TRUE(testing::ConnectSignedIn());
    OpenDataSet(rdm()->dy1, QStringLiteral("select mc from wlh"));
    const int rows = rdm()->dy1.recordCount();
    server.stop();
    try {
        OpenDataSet(rdm()->dy1, QStringLiteral("select mc from wlh"));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        ReportException(e);
    }
    EXPECT_EQ(rdm()->dy1.recordCount(), rows);
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("系统发生了不可预料的错误,错误代码：\n(ESocketConnectionError)"
                                         "连接接应用服务器失败,程序将退出.")});
    EXPECT_EQ(m_exits, 1);
}

TEST_F(LinkTest, SuperTcpReconnectsAndLogsInAgain) {
    AppServer server(QStringLiteral("sql"));
    testing::prepareSession(server, true);
    ASSERT_TRUE(testing::ConnectSignedIn());
    int policyChecks = 0;
    SetVersionPolicyCheck([&] { ++policyChecks; });
    OpenDataSet(rdm()->dt1, QStringLiteral("select count(1) from wlh"));

    // Server gone: the channel's failure is shown and the program goes on.
    server.stop();
    try {
        OpenDataSet(rdm()->dt1, QStringLiteral("select 1"));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        ReportException(e);
    }
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_TRUE(m_dialogs.calls()[0].text.startsWith(QStringLiteral("服务器连接失败.")))
        << texts().join(u'|').toStdString();
    EXPECT_EQ(m_exits, 0);

    // Server back on the same port: the channel reconnects, signs on again and repeats the call.
    ASSERT_TRUE(server.restart());
    m_dialogs.clearCalls();
    OpenDataSet(rdm()->dt1, QStringLiteral("select 7 as seven"));
    EXPECT_EQ(rdm()->dt1.fields(0).asInteger(), 7);
    EXPECT_EQ(policyChecks, 1);
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_TRUE(rdm()->eventReceiverActive());
    SetVersionPolicyCheck({});
}

// A peer that answers every request with the given bytes.
class GarbageServer {
public:
    explicit GarbageServer(QByteArray answer) : m_answer(std::move(answer)) {
        m_fd = listenOnLoopback(m_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                char buf[4096];
                if (::read(c, buf, sizeof buf) > 0) [[maybe_unused]]
                    auto n = ::write(c, m_answer.constData(), size_t(m_answer.size()));
                ::close(c);
            }
        });
    }
    ~GarbageServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    QByteArray m_answer;
    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// A socket-transport peer that answers its requests in turn from a script of messages.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<protocol::Message> answers) : m_answers(std::move(answers)) {
        m_fd = listenOnLoopback(m_port);
        m_thread = std::thread([this] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            protocol::FrameCodec codec;
            size_t next = 0;
            char buf[4096];
            ssize_t n;
            while (next < m_answers.size() && (n = ::read(c, buf, sizeof buf)) > 0) {
                codec.feed(QByteArrayView(buf, n));
                while (auto frame = codec.takeFrame()) {
                    protocol::Frame out;
                    out.flags = protocol::FlagAnswer;
                    out.messageId = frame->messageId;
                    out.payload = protocol::encodeMessage(m_answers[std::min(next++, m_answers.size() - 1)]);
                    const QByteArray bytes = protocol::FrameCodec::encode(out);
                    [[maybe_unused]] auto w = ::write(c, bytes.constData(), size_t(bytes.size()));
                }
            }
            ::close(c);
        });
    }
    ~ScriptedPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    std::vector<protocol::Message> m_answers;
    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

TEST_F(LinkTest, PictureReadingSurvivesANewLogin) {
    AppServer server(QStringLiteral("sql"));
    testing::prepareSession(server, true);
    ASSERT_TRUE(testing::ConnectSignedIn());
    OpenDataSet(rdm()->dt1, QStringLiteral("select top 1 pictureid from picturedata order by pictureid"));
    ASSERT_FALSE(rdm()->dt1.isEmpty());
    const int id = rdm()->dt1.fields(0).asInteger();
    const QByteArray expected = ReadPicture(id).toByteArray();
    ASSERT_FALSE(expected.isEmpty());
    const KeService* proxy = KeServiceProxy.get();

    // The server forgets the session: the picture's first call logs in (and signs in) again
    // while the picture reading is under way, and it must go on with a live proxy.
    LnServiceProxy->LogOutApp(QString());
    EXPECT_EQ(ReadPicture(id).toByteArray(), expected);
    EXPECT_EQ(KeServiceProxy.get(), proxy);
    LnServiceProxy->LogOutApp(QString());
    OpenDataSet(rdm()->dt1, QStringLiteral("select 5 as five"));
    EXPECT_EQ(rdm()->dt1.fields(0).asInteger(), 5);
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(LinkTest, ABadDataPacketLeavesTheDatasetAsItWas) {
    using protocol::Value;
    QList<protocol::FieldDef> fields{{QStringLiteral("n"), protocol::FieldType::Integer}};
    protocol::DataPacketWriter writer(fields);
    for (int i = 1; i <= 3; ++i) {
        writer.beginRow();
        writer.addInt(i);
        writer.endRow();
    }
    const QByteArray good = writer.finish(false);
    ScriptedPeer peer({
        protocol::DispatchAnswer{Value::array({Value::wideString(QStringLiteral("9.9.D1"))}),
                                 {}},                                                        // getappver
        protocol::DispatchAnswer{Value::integer(1), {Value::array({}), Value::integer(42)}}, // setdbname
        protocol::DispatchAnswer{Value::byteArray(good), {}},
        protocol::DispatchAnswer{Value::byteArray(good.left(good.size() - 3)), {}}, // cut short
        protocol::DispatchAnswer{Value::wideString(QStringLiteral("not a packet")), {}},
    });
    IsSuperTcp = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    ASSERT_TRUE(CreateRdm());
    EXPECT_EQ(Session.ServerVersion, QStringLiteral("9.9.D1")); // element 0 of an array
    EXPECT_EQ(Session.ServerKind, 1);
    EXPECT_EQ(Session.ServerTag, 42);
    ClientDataSet& ds = rdm()->dy1;
    OpenDataSet(ds, QStringLiteral("select n from t"));
    ds.setRecNo(2);
    for (int bad = 0; bad < 2; ++bad) {
        try {
            OpenDataSet(ds, QStringLiteral("select other"));
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(dynamic_cast<const ProtocolError*>(&e), nullptr) << e.what();
            ReportException(e);
        }
        EXPECT_EQ(ds.recordCount(), 3);
        EXPECT_EQ(ds.recNo(), 2);
        EXPECT_EQ(ds.commandText(), QStringLiteral("select n from t"));
    }
    EXPECT_EQ(m_dialogs.calls().size(), 2); // reported ...
    EXPECT_EQ(m_exits, 0);                  // ... and the program goes on
}

TEST_F(LinkTest, GarbageFromThePeerRaisesProtocolErrors) {
    GarbageServer peer(QByteArray(64, '\x7f'));
    IsSuperTcp = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    EXPECT_THROW(CreateRdm(), ProtocolError);
    EXPECT_EQ(rdm(), nullptr);
    try {
        CreateRdm();
    } catch (const std::exception& e) {
        ReportException(e);
    }
    EXPECT_EQ(m_exits, 0);
}

// A result over the server's frame limit is an error the user sees, and the link goes on.
TEST_F(LinkTest, OversizedResultIsShownAndTheLinkGoesOn) {
    const struct {
        const char* kind;
        bool superTcp;
        QString shown; // the dialog's text, or its end for the unexpected-error text
    } cases[] = {
        {"sql", true, QStringLiteral("返回结果集超过预设的数值.")},
        {"sql", false, QStringLiteral("错误代码如下:Message from server too large")},
        // dy1 pages through provider dsp10: the rest after its first 100 rows is too large.
        {"provider", false, QStringLiteral("错误代码如下:Message from server too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.superTcp ? " supertcp" : " socket"));
        AppServer server(QString::fromLatin1(c.kind),
                         {QStringLiteral("--max-frame"), QStringLiteral("65536")});
        testing::prepareSession(server, c.superTcp);
        ASSERT_TRUE(testing::ConnectSignedIn());
        ExecuteSql(rdm()->dt2, QStringLiteral("create table wide(t nvarchar(600))"));
        ExecuteSql(rdm()->dt2, QStringLiteral("insert into wide values(replicate('w', 500))"));
        for (int i = 0; i < 8; ++i)
            ExecuteSql(rdm()->dt2, QStringLiteral("insert into wide select t from wide"));
        m_dialogs.clearCalls();
        try {
            OpenDataSet(rdm()->dy1, QStringLiteral("select t from wide"));
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            ReportException(e);
        }
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        const DialogCall& call = m_dialogs.calls()[0];
        EXPECT_TRUE(call.text.endsWith(c.shown)) << call.text.toStdString();
        EXPECT_EQ(call.caption, ApplicationTitle());
        EXPECT_EQ(call.icon, Dialogs::Icon::Error);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
        EXPECT_EQ(m_exits, 0);
        OpenDataSet(rdm()->dy1, QStringLiteral("select count(*) from wide"));
        EXPECT_EQ(rdm()->dy1.fields(0).asInteger(), 256);
        EndSession();
        FreeRdm();
    }
}

} // namespace
} // namespace qadrex
