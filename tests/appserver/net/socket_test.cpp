#include "protocol/contract.h"
#include "protocol/errors.h"
#include "serverprocess.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::protocol;
using qadrex::nettest::ensureApplication;
using qadrex::nettest::ServerProcess;

namespace {

struct Kind {
    const char* name;
    QStringList args;
    QString version;
};

// Both server kinds serve every socket method; the client picks its path by the version text.
class SocketTransport : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() { servers = new std::map<std::string, std::unique_ptr<ServerProcess>>; }
    static void TearDownTestSuite() {
        delete servers;
        servers = nullptr;
    }
    ServerProcess& server() {
        auto& s = (*servers)[GetParam().name];
        if (!s) {
            s = std::make_unique<ServerProcess>(GetParam().args + QStringList{"--version-policy", "忽略^",
                                                                              "--allowed-versions",
                                                                              "1.0.0.1^1.0.0.3"});
            auto c = s->socketClient();
            c->dispatch(DispExecSql, {Value::wideString("create table pagetest(n int, t nvarchar(10))")});
            QStringList rows;
            for (int i = 1; i <= 250; ++i)
                rows << QStringLiteral("(%1,'r%1')").arg(i);
            c->dispatch(DispExecSql, {Value::wideString("insert into pagetest values" + rows.join(','))});
        }
        return *s;
    }
    static std::map<std::string, std::unique_ptr<ServerProcess>>* servers;
};

std::map<std::string, std::unique_ptr<ServerProcess>>* SocketTransport::servers = nullptr;

} // namespace

TEST_P(SocketTransport, VersionAndDatabaseSelection) {
    auto c = server().socketClient(false);
    EXPECT_EQ(c->dispatch("getappver").result.toText(), GetParam().version);
    // Database work before setdbname is refused, and the connection goes on.
    EXPECT_THROW(c->dispatch(DispOpenSql, {Value::wideString("select 1")}), RemoteError);
    EXPECT_THROW(c->provider({"dsp1", ProviderOp::Open, "select 1", 100, Value()}), RemoteError);

    // Provider-server form: three texts.
    auto p = server().socketClient(false);
    EXPECT_TRUE(p->dispatch("setdbname",
                            {Value::ansiString("qadrex_q"), Value::ansiString("sa"), Value::ansiString("")})
                    .result.isNull());
    EXPECT_EQ(p->dispatch("LoginApp", {Value::ansiString("PC1"), Value::ansiString("127.0.0.1"),
                                       Value::ansiString("甲货代"), Value::ansiString("2026-12-13 10:00:00"),
                                       Value::ansiString("仓储管理(查询端)^(甲货代)^(1.0.0.1)")})
                  .args.size(),
              5u);
    // SQL-command form: the identity array and a var integer that comes back set.
    std::vector<Value> identity;
    for (const char* s : {"qadrex_q", "仓储管理(查询端)", "1.0.0.1", "001122334455", "qadrex_q", "sa", "PC1"})
        identity.push_back(Value::wideString(QString::fromUtf8(s)));
    const DispatchAnswer sel = c->dispatch("setdbname", {Value::array(identity), Value::integer(0)});
    EXPECT_EQ(sel.result.toInt(), 1);
    ASSERT_EQ(sel.args.size(), 2u);
    EXPECT_GT(sel.args[1].toInt(), 0);
    EXPECT_TRUE(c->dispatch("LoginApp", {Value::ansiString("甲货代")}).result.isNull());

    const DispatchAnswer policy =
        c->dispatch("clientversioncompare", {Value::ansiString("仓储管理(查询端)"),
                                             Value::ansiString("1.0.0.1"), Value::ansiString("")});
    EXPECT_EQ(policy.result.toText(), "忽略^");
    ASSERT_EQ(policy.args.size(), 3u);
    EXPECT_EQ(policy.args[2].toText(), "1.0.0.1^1.0.0.3");

    for (const char* name : {"ExitApp", "exitapp"}) {
        const DispatchAnswer bye = c->dispatch(name, {Value::ansiString("PC1"), Value::ansiString("title")});
        ASSERT_EQ(bye.args.size(), 2u) << name;
        EXPECT_EQ(bye.args[1].toText(), "title");
    }
}

TEST_P(SocketTransport, SqlByDispatchNumberAndPictures) {
    auto c = server().socketClient();
    const DispatchAnswer a = c->dispatch(
        DispOpenSql, {Value::wideString("select n, t from pagetest where n in (3,4) order by n")});
    EXPECT_EQ(nettest::packetRows(a.result.toBytes()), (QList<QStringList>{{"3", "r3"}, {"4", "r4"}}));
    EXPECT_TRUE(c->dispatch(DispExecSql, {Value::wideString("update pagetest set t='x' where n=-1")})
                    .result.isNull());

    const auto ids = nettest::packetRows(
        c->dispatch(DispOpenSql, {Value::wideString("select min(pictureid) from picturedata")})
            .result.toBytes());
    ASSERT_EQ(ids.size(), 1);
    const DispatchAnswer pic = c->dispatch("PicRead", {Value::integer(ids[0][0].toInt())});
    EXPECT_EQ(pic.result.kind(), Value::Kind::ByteArray);
    EXPECT_FALSE(pic.result.toBytes().isEmpty());
    EXPECT_TRUE(c->dispatch("picread", {Value::integer(-1)}).result.isNull());
}

TEST_P(SocketTransport, ProvidersPageByHundredAndExecute) {
    auto c = server().socketClient();
    ProviderAnswer a =
        c->provider({"dsp10", ProviderOp::Open, "select n from pagetest order by n", 100, Value()});
    QList<int> counts;
    QStringList last;
    counts << int(nettest::packetRows(a.data.toBytes()).size());
    EXPECT_TRUE(a.moreRecords);
    // Another provider and plain SQL run while dsp10 still has rows to give.
    EXPECT_EQ(nettest::packetRows(
                  c->provider({"dsp2", ProviderOp::Open, "select count(*) from pagetest", 100, Value()})
                      .data.toBytes()),
              (QList<QStringList>{{"250"}}));
    while (a.moreRecords) {
        a = c->provider({"DSP10", ProviderOp::GetNext, "", 100, Value()});
        const auto rows = nettest::packetRows(a.data.toBytes());
        counts << int(rows.size());
        if (!rows.isEmpty())
            last = rows.last();
    }
    EXPECT_EQ(counts, (QList<int>{100, 100, 50}));
    EXPECT_EQ(last, QStringList{"250"});
    EXPECT_THROW(c->provider({"dsp10", ProviderOp::GetNext, "", 100, Value()}), RemoteError);

    const ProviderAnswer all =
        c->provider({"dsp26", ProviderOp::Open, "select n from pagetest", -1, Value()});
    EXPECT_FALSE(all.moreRecords);
    EXPECT_EQ(nettest::packetRows(all.data.toBytes()).size(), 250);

    EXPECT_EQ(c->provider({"dsp3", ProviderOp::Execute, "update pagetest set t=t where n<=7", 100, Value()})
                  .rowsAffected,
              7);

    const Value owner = Value::array({Value::wideString("qadrex_q"), Value::wideString("00-11-22-33-44-55")});
    EXPECT_EQ(c->provider({"dsp25", ProviderOp::DataRequest, "", 100, owner}).ownerData, owner);

    for (const char* bad : {"dsp0", "dsp31", "dspx", "provider1"})
        EXPECT_THROW(c->provider({bad, ProviderOp::Open, "select 1", 100, Value()}), RemoteError) << bad;
}

TEST_P(SocketTransport, BadCallsAnswerErrorsAndTheConnectionGoesOn) {
    auto c = server().socketClient();
    const std::function<void()> calls[] = {
        [&] { c->dispatch("NoSuchMethod"); },
        [&] { c->dispatch(999, {Value::wideString("select 1")}); },
        [&] { c->dispatch(DispOpenSql, {Value::integer(5)}); },
        [&] { c->dispatch(DispOpenSql, {}); },
        [&] { c->dispatch("PicRead", {Value::wideString("abc")}); },
        [&] { c->dispatch("setdbname", {Value::integer(1)}); },
        [&] {
            c->dispatch("LoginApp", {Value::ansiString("a"), Value::ansiString("b")});
        },
        [&] { c->dispatch(DispOpenSql, {Value::wideString("select * from nowhere")}); },
        [&] { c->service(names::kKeService, "GetAppver"); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), RemoteError);
    EXPECT_EQ(c->dispatch("GETAPPVER").result.toText(), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocketTransport,
                         ::testing::Values(Kind{"sql", {"--server-kind", "sql"}, "3.0.0.D1"},
                                           Kind{"provider", {"--server-version", "2.5.0.7"}, "2.5.0.7"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

TEST(SocketPorts, PickedPortIsOneTheClientReachesAndHighPortsAreWarnedAbout) {
    ensureApplication();
    // Port 0: a free port the client's socket transport takes as given (it reads 0 and >7000 as 211).
    ServerProcess picked;
    EXPECT_GE(picked.socketPort(), 1025);
    EXPECT_LE(picked.socketPort(), 7000);
    EXPECT_NO_THROW(picked.socketClient()->dispatch(DispExecSql, {Value::wideString("select 1")}));

    // A port above 7000 is served, with a warning that socket clients cannot reach it.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("server.log"));
    quint16 high = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        high = probe.serverPort();
    }
    if (high <= 7000)
        GTEST_SKIP() << "the system handed out a low port for the probe";
    {
        ServerProcess fixed({QStringLiteral("--socket-port"), QString::number(high)}, log);
        EXPECT_EQ(fixed.socketPort(), high);
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("socket port %1 is above 7000").arg(high)))
        << text.toStdString();
}

} // namespace
