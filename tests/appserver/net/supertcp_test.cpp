#include "protocol/contract.h"
#include "protocol/errors.h"
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::protocol;
using qadrex::nettest::ServerProcess;

namespace {

const QString kKe = names::kKeService;

class SuperTcp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new ServerProcess({QStringLiteral("--version-policy"), QStringLiteral("提醒^拒绝登录"),
                                    QStringLiteral("--allowed-versions"), QStringLiteral("1.0.0.1^1.0.0.2")});
        auto c = server->superTcpClient();
        c->service(
            kKe, QStringLiteral("ExecSQL"),
            {{"DBName", Value::wideString("qadrex_q")},
             {"sql", Value::wideString("create table nettest(id int, name nvarchar(20), amount float)")},
             {"UseTransaction", Value::boolean(false)}});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static ServiceAnswer openSql(appserver::SyncClient& c, const QString& sql) {
        return c.service(kKe, QStringLiteral("OpenSql"),
                         {{"DBName", Value::wideString("qadrex_q")},
                          {"sql", Value::wideString(sql)},
                          {"UseTransAction", Value::boolean(false)},
                          {"UseCompress", Value::integer(0)}});
    }
    static int execSql(appserver::SyncClient& c, const QString& sql) {
        return c
            .service(kKe, QStringLiteral("ExecSQL"),
                     {{"DBName", Value::wideString("qadrex_q")},
                      {"sql", Value::wideString(sql)},
                      {"UseTransaction", Value::boolean(false)}})
            .value("Result")
            .toInt();
    }
    static RemoteError remoteErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const RemoteError& e) {
            return e;
        }
        ADD_FAILURE() << "no remote error";
        return RemoteError(QString(), QString());
    }

    static ServerProcess* server;
};

ServerProcess* SuperTcp::server = nullptr;

} // namespace

TEST_F(SuperTcp, LoginChecksSessionIdAndIdentity) {
    auto c = server->superTcpClient(false);
    // Before sign-on every KeService call is answered with "session not found".
    const RemoteError before = remoteErrorOf([&] { c->service(kKe, "GetAppver"); });
    EXPECT_EQ(before.remoteClass(), "ESessionNotFound");
    EXPECT_EQ(before.message(), "session not found");

    UserInfo wrongIdentity = nettest::userInfoFor(c->clientId());
    wrongIdentity.userIdentity = nettest::scrambleForTest("qadrex_x", wrongIdentity.sessionId);
    UserInfo otherSession = nettest::userInfoFor(QUuid::createUuid());
    UserInfo notHex = nettest::userInfoFor(c->clientId());
    notHex.userIdentity = "ZZ";
    for (const UserInfo& bad : {wrongIdentity, otherSession, notHex})
        EXPECT_FALSE(nettest::login(*c, bad));
    EXPECT_THROW(c->service(kKe, "GetAppver"), RemoteError);

    ASSERT_TRUE(nettest::login(*c, nettest::userInfoFor(c->clientId())));
    EXPECT_EQ(c->service(kKe, "GetAppver").value("Result").toText(), "3.0.0.D1");

    // Another connection presenting the same session id is not that session.
    auto thief = server->superTcpClient(false);
    thief->setClientId(c->clientId());
    EXPECT_THROW(thief->service(kKe, "GetAppver"), RemoteError);
}

TEST_F(SuperTcp, KeServiceMethods) {
    auto c = server->superTcpClient();
    // A client of another version gets the configured policy, an allowed one is left alone.
    const ServiceAnswer policy =
        c->service(kKe, "ClientVersionCompare",
                   {{"softlb", Value::wideString("仓储管理(查询端)")}, {"ver", Value::wideString("0.9")}});
    ASSERT_EQ(policy.values.size(), 2u);
    EXPECT_EQ(policy.values[0].name, "Result");
    EXPECT_EQ(policy.values[0].value, Value::wideString("提醒^拒绝登录"));
    EXPECT_EQ(policy.values[1].name, "appver");
    EXPECT_EQ(policy.values[1].value, Value::ansiString("1.0.0.1^1.0.0.2"));
    const ServiceAnswer allowed = c->service(
        kKe, "ClientVersionCompare",
        {{"softlb", Value::wideString("仓储管理(查询端)")}, {"ver", Value::wideString("1.0.0.1")}});
    ASSERT_EQ(allowed.values.size(), 2u);
    EXPECT_EQ(allowed.values[0].value, Value::wideString("忽略^拒绝登录"));
    EXPECT_EQ(allowed.values[1].value, Value::ansiString("1.0.0.1^1.0.0.2"));

    EXPECT_TRUE(c->service(kKe, "SetUserName", {{"UserName", Value::wideString("甲货代")}}).values.empty());
    EXPECT_TRUE(c->service(kKe, "UserDataRequest").values.empty());

    EXPECT_EQ(execSql(*c, "insert into nettest values(1,'甲''s',1.5)"), 1);
    EXPECT_EQ(execSql(*c, "insert into nettest values(2,'乙',NULL)"), 1);
    QList<FieldDef> fields;
    const auto rows = nettest::packetRows(
        openSql(*c, "select id, name, amount from nettest where id<=2 order by id").value("Result").toBytes(),
        &fields);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].type, FieldType::Integer);
    EXPECT_EQ(fields[2].type, FieldType::Float);
    EXPECT_EQ(rows, (QList<QStringList>{{"1", "甲's", "1.5"}, {"2", "乙", "<null>"}}));
    EXPECT_EQ(execSql(*c, "delete from nettest where id<=2"), 2);

    // A statement without rows still answers a packet, with no rows.
    EXPECT_TRUE(nettest::packetRows(openSql(*c, "select id from nettest where 1=0").value("Result").toBytes())
                    .isEmpty());

    // Pictures: the bytes of an existing one, null for a missing one.
    const auto ids =
        nettest::packetRows(openSql(*c, "select min(pictureid) from picturedata").value("Result").toBytes());
    ASSERT_EQ(ids.size(), 1);
    const int id = ids[0][0].toInt();
    const auto stored = nettest::packetRows(
        openSql(*c, QStringLiteral("select data from picturedata where pictureid=%1").arg(id))
            .value("Result")
            .toBytes());
    for (int level : {0, 2, 9}) {
        c->service(kKe, "SetCompressed", {{"UseCompressed", Value::integer(level)}});
        const Value pic = c->service(kKe, "PicRead", {{"PicID", Value::integer(id)}}).value("Result");
        ASSERT_EQ(pic.kind(), Value::Kind::ByteArray);
        EXPECT_EQ(QString::fromLatin1(pic.toBytes().toHex()), stored[0][0]);
    }
    EXPECT_TRUE(c->service(kKe, "PicRead", {{"PicID", Value::integer(-5)}}).value("Result").isNull());

    // Compressed requests are read as well.
    c->setCompressionLevel(9);
    const QString longSql = "select count(*) from nettest where name<>'" + QString(300, 'z') + "'";
    EXPECT_EQ(nettest::packetRows(openSql(*c, longSql).value("Result").toBytes()),
              (QList<QStringList>{{"0"}}));
}

TEST_F(SuperTcp, BadRequestsAnswerRemoteErrorsAndTheConnectionGoesOn) {
    auto c = server->superTcpClient();
    struct Case {
        const char* name;
        std::function<void()> call;
        QString errorClass;
        QString messagePart;
    };
    const Case cases[] = {
        {"not supported", [&] { c->service(kKe, "GetServerTime"); }, "ENotSupported", "not supported"},
        {"unknown method", [&] { c->service(kKe, "Frobnicate"); }, "ENotSupported", "Frobnicate"},
        {"unknown service", [&] { c->service("XService", "GetAppver"); }, "ENotSupported", "XService"},
        {"wrong type",
         [&] {
             c->service(kKe, "PicRead", {{"PicID", Value::wideString("1")}});
         },
         "EConvertError", "Integer"},
        {"missing parameter",
         [&] {
             c->service(kKe, "ExecSQL", {{"DBName", Value::wideString("x")}});
         },
         "EBadRequest", "sql"},
        {"bad level",
         [&] {
             c->service(kKe, "SetCompressed", {{"UseCompressed", Value::integer(10)}});
         },
         "EBadRequest", "0 to 9"},
        {"sql error", [&] { openSql(*c, "select * from no_such_table"); }, "ESqlError", "no_such_table"},
        {"sql exec error", [&] { execSql(*c, "insert into nettest values("); }, "ESqlError", ""},
    };
    for (const Case& k : cases) {
        const RemoteError e = remoteErrorOf(k.call);
        EXPECT_EQ(e.remoteClass(), k.errorClass) << k.name << ": " << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(k.messagePart)) << k.name << ": " << e.message().toStdString();
    }
    EXPECT_EQ(c->service(kKe, "GetAppver").value("Result").toText(), "3.0.0.D1");
}

TEST_F(SuperTcp, EventsReachTheSessions) {
    auto a = server->superTcpClient();
    auto b = server->superTcpClient();
    // Sessions of other tests come and go meanwhile; look for the event of that name.
    const auto next = [](appserver::SyncClient& c, const QString& name, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (auto e = c.waitEvent(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (e->event == name)
                return e;
        }
        return std::optional<EventMessage>();
    };
    // A learns of B's sign-on.
    std::optional<EventMessage> e = next(*a, "OnLogin");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->event, "OnLogin");
    EXPECT_EQ(userInfoFromValue(e->param("aUserInfo")).sessionId, b->clientId().toString());
    EXPECT_EQ(e->clientId, a->clientId());

    QString out;
    ASSERT_EQ(ServerProcess::runCommand({"send-message", "--database", server->databasePath(), "--to", "all",
                                         "--from", "服务器", "qadrex_q|1.0.0.2|1"},
                                        &out),
              0)
        << out.toStdString();
    for (auto* client : {a.get(), b.get()}) {
        e = next(*client, "OnSendMessage");
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->event, "OnSendMessage");
        EXPECT_EQ(e->interfaceName, "KeEvents");
        EXPECT_EQ(e->params[0].name, "aSenderUserID");
        EXPECT_EQ(e->param("aSenderUserID").toText(), "服务器");
        EXPECT_EQ(e->param("aMessage").toText(), "qadrex_q|1.0.0.2|1");
        EXPECT_FALSE(e->param("aIsPrivateMessage").toBool());
    }

    // A private message to one session by its id, and one to a user name.
    b->service(kKe, "SetUserName", {{"UserName", Value::wideString("乙货代")}});
    ASSERT_EQ(ServerProcess::runCommand({"send-message", "--database", server->databasePath(), "--to",
                                         a->clientId().toString(), "--from", "管理员", "hello"}),
              0);
    ASSERT_EQ(ServerProcess::runCommand(
                  {"send-message", "--database", server->databasePath(), "--to", "乙货代", "hi b"}),
              0);
    e = next(*a, "OnSendMessage");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->param("aMessage").toText(), "hello");
    EXPECT_TRUE(e->param("aIsPrivateMessage").toBool());
    e = next(*b, "OnSendMessage");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->param("aMessage").toText(), "hi b");
    EXPECT_FALSE(next(*a, "OnSendMessage", 300).has_value());

    // Sign-off with an empty id ends the caller's own session and tells the others.
    EXPECT_TRUE(
        a->service(names::kLnService, "LogOutApp", {{"SessionID", Value::wideString("")}}).values.empty());
    do {
        e = next(*b, "OnLogOut");
    } while (e && e->param("aUserID").toText() != a->clientId().toString());
    ASSERT_TRUE(e.has_value());
    EXPECT_THROW(a->service(kKe, "GetAppver"), RemoteError);
}

TEST_F(SuperTcp, OperatorRequestsNeedTheServersKey) {
    auto c = server->superTcpClient(false);
    EXPECT_THROW(c->call(OperatorRequest{"wrong", "send-message", "all", "x", "y"}), RemoteError);
    QString out;
    EXPECT_NE(ServerProcess::runCommand({"send-message", "--database", server->databasePath() + ".none", "x"},
                                        &out),
              0);
    EXPECT_TRUE(out.contains("No running server")) << out.toStdString();
}

TEST(SuperTcpShutdown, ProviderKindServesAndLogsWithoutPasswords) {
    QTemporaryDir dir;
    const QString log = dir.filePath("server.log");
    ServerProcess server({QStringLiteral("--server-kind"), QStringLiteral("provider")}, log);
    auto c = server.superTcpClient();
    EXPECT_EQ(c->service(names::kKeService, "GetAppver").value("Result").toText(), "3.0.0.1");
    c->service(names::kKeService, "SetUserName", {{"UserName", Value::wideString("甲货代")}});
    auto open = [&](const QString& sql) {
        return c->service(names::kKeService, "OpenSql",
                          {{"DBName", Value::wideString("qadrex_q")},
                           {"sql", Value::wideString(sql)},
                           {"UseTransAction", Value::boolean(false)},
                           {"UseCompress", Value::integer(0)}});
    };
    // The account lookup of sign-in reads the password column; the log must not show it.
    const auto rows =
        nettest::packetRows(open("select top 1 ppu, ppp mm from wlh where ppp is not null order by wlhid")
                                .value("Result")
                                .toBytes());
    ASSERT_EQ(rows.size(), 1);
    const QString password = rows[0][1];
    EXPECT_THROW(open("select ppp from wlh where nosuchcolumn='" + password + "'"), RemoteError);
    EXPECT_EQ(c->service(names::kKeService, "ExecSQL",
                         {{"DBName", Value::wideString("qadrex_q")},
                          {"sql", Value::wideString("update wlh set dh=dh where wlhid=-1")},
                          {"UseTransaction", Value::boolean(false)}})
                  .value("Result")
                  .toInt(),
              0);
    EXPECT_EQ(server.stop(), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(password)) << text.toStdString();
    EXPECT_TRUE(text.contains("<redacted>"));
    EXPECT_TRUE(text.contains("session=甲货代 method=KeService.ExecSQL")) << text.toStdString();
    EXPECT_TRUE(text.contains("sql=\"update wlh set dh=dh where wlhid=-1\""));
}

TEST(SuperTcpShutdown, SessionsHearOfShutdownAndServerExitsCleanly) {
    ServerProcess server;
    auto c = server.superTcpClient();
    EXPECT_EQ(c->service(names::kKeService, "GetAppver").value("Result").toText(), "3.0.0.D1");
    EXPECT_EQ(server.stop(), 0);
    const auto e = c->waitEvent(5000);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->event, "OnSystemShutdown");
    EXPECT_EQ(e->param("aShutdownDelay").toInt(), 0);
    EXPECT_TRUE(c->waitForClosed(5000));
    EXPECT_TRUE(server.output().contains("demo account:"));
}
