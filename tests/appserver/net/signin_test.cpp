#include "appserver/net/accounts.h"
#include "protocol/contract.h"
#include "protocol/errors.h"
#include "serverprocess.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::protocol;
using qadrex::appserver::SyncClient;
using qadrex::nettest::demoPassword;
using qadrex::nettest::demoUser;
using qadrex::nettest::ensureApplication;
using qadrex::nettest::ServerProcess;

namespace {

// One transport's way of doing each request, so every case runs over both.
struct Transport {
    const char* name;
    bool superTcp;
};

class SignInGate : public ::testing::TestWithParam<Transport> {
protected:
    static void SetUpTestSuite() {
        ensureApplication();
        server = new ServerProcess;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    bool superTcp() const { return GetParam().superTcp; }
    // Connected and set up (LoginApp or setdbname), not signed in.
    std::unique_ptr<SyncClient> client() {
        return superTcp() ? server->superTcpClient(true, false) : server->socketClient(true, false);
    }
    QByteArray open(SyncClient& c, const QString& sql) {
        if (superTcp())
            return c
                .service(names::kKeService, "OpenSql",
                         {{"DBName", Value::wideString("qadrex_q")},
                          {"sql", Value::wideString(sql)},
                          {"UseTransAction", Value::boolean(false)},
                          {"UseCompress", Value::integer(0)}})
                .value(names::kResult)
                .toBytes();
        return c.dispatch(DispOpenSql, {Value::wideString(sql)}).result.toBytes();
    }
    void execute(SyncClient& c, const QString& sql) {
        if (superTcp())
            c.service(names::kKeService, "ExecSQL",
                      {{"DBName", Value::wideString("qadrex_q")},
                       {"sql", Value::wideString(sql)},
                       {"UseTransaction", Value::boolean(false)}});
        else
            c.dispatch(DispExecSql, {Value::wideString(sql)});
    }
    void readPicture(SyncClient& c) {
        if (superTcp())
            c.service(names::kKeService, "PicRead", {{"PicID", Value::integer(1)}});
        else
            c.dispatch("PicRead", {Value::integer(1)});
    }
    // Status, then wlhid, dm, mc, ppu as texts; everything that came back is checked for the password.
    QStringList signIn(SyncClient& c, const QString& user, const QString& password) {
        QStringList out;
        QList<Value> all;
        if (superTcp()) {
            const ServiceAnswer a =
                c.service(names::kLnService, "SignIn",
                          {{"UserName", Value::wideString(user)}, {"Password", Value::wideString(password)}});
            for (const char* n : {"Result", "wlhid", "dm", "mc", "ppu"})
                out << valueText(a.value(QString::fromLatin1(n)));
            for (const auto& v : a.values)
                all << v.value;
        } else {
            const DispatchAnswer a =
                c.dispatch("SignIn", {Value::wideString(user), Value::wideString(password)});
            for (const Value& v : a.result.items())
                out << valueText(v);
            all << a.result;
            for (const Value& v : a.args)
                all << v;
        }
        for (const Value& v : all)
            EXPECT_FALSE(v.kind() == Value::Kind::WideString && !password.isEmpty() &&
                         v.toText().contains(password))
                << "the password came back";
        return out;
    }
    int changeAccount(SyncClient& c, const QStringList& texts, bool apply) {
        if (superTcp())
            return c
                .service(names::kKeService, "ChangeAccount",
                         {{"OldName", Value::wideString(texts[0])},
                          {"OldPassword", Value::wideString(texts[1])},
                          {"NewName", Value::wideString(texts[2])},
                          {"NewPassword", Value::wideString(texts[3])},
                          {"Apply", Value::boolean(apply)}})
                .value(names::kResult)
                .toInt();
        return c
            .dispatch("ChangeAccount",
                      {Value::wideString(texts[0]), Value::wideString(texts[1]), Value::wideString(texts[2]),
                       Value::wideString(texts[3]), Value::boolean(apply)})
            .result.toInt();
    }
    static QString valueText(const Value& v) {
        if (v.isNull())
            return QStringLiteral("<null>");
        return v.kind() == Value::Kind::Integer ? QString::number(v.toInt()) : v.toText();
    }
    static QString refusedClass(const std::function<void()>& request) {
        try {
            request();
        } catch (const RemoteError& e) {
            return e.remoteClass() + QLatin1Char(':') + e.message();
        }
        return QStringLiteral("answered");
    }

    static ServerProcess* server;
};

ServerProcess* SignInGate::server = nullptr;

} // namespace

TEST_P(SignInGate, NothingButTheUpdateTableBeforeSignIn) {
    auto c = client();
    const struct {
        const char* what;
        std::function<void()> request;
    } refused[] = {
        {"read the accounts", [&] { open(*c, "select ppu,ppp from wlh"); }},
        {"read through a view", [&] { open(*c, "select ppp from hd"); }},
        {"change a table", [&] { execute(*c, "delete from wlh"); }},
        {"drop a table", [&] { execute(*c, "drop table jc"); }},
        {"read the update table with another", [&] { open(*c, "select lb from newexe, wlh"); }},
        {"read a picture", [&] { readPicture(*c); }},
    };
    for (const auto& r : refused)
        EXPECT_TRUE(refusedClass(r.request).startsWith(u"ESignInRequired:")) << r.what;
    // The client's update check reads the published program before anyone signs in.
    EXPECT_NO_THROW(open(*c, "select count(1) from newexe where lb='仓储管理(查询端)'"));
    EXPECT_NO_THROW(open(*c, "select 1 from syscolumns where id=object_id('newexe') and name='checksum'"));
    // Signed in, the same connection may do what it was refused.
    ASSERT_EQ(signIn(*c, demoUser(), demoPassword()).value(0), u"0");
    EXPECT_EQ(nettest::packetRows(open(*c, "select count(1) from jc where 1=0")), QList<QStringList>{{"0"}});
    EXPECT_NO_THROW(readPicture(*c));
}

TEST_P(SignInGate, SignInAnswersTheSessionColumnsButNeverThePassword) {
    const struct {
        QString user;
        QString password;
        QStringList answer;
    } cases[] = {
        {demoUser(), demoPassword(), {"0", "1", "HD001", "上海远航国际货运代理有限公司", "yuanhang"}},
        // The account name compares as SQL Server's collation does; the password exactly.
        {demoUser().toUpper(),
         demoPassword(),
         {"0", "1", "HD001", "上海远航国际货运代理有限公司", "yuanhang"}},
        {"haitong", "Ht-5678", {"0", "2", "HD002", "宁波海通物流有限公司", "haitong"}},
    };
    for (const auto& k : cases) {
        auto c = client();
        EXPECT_EQ(signIn(*c, k.user, k.password), k.answer) << k.user.toStdString();
    }
    const struct {
        QString user;
        QString password;
        QString status;
    } failures[] = {
        {"nobody", "x", "1"},
        {"o'brien", "x", "1"}, // an apostrophe is looked up, not run
        {"haitong", "ht-5678", "2"},
        {"haitong", "", "2"},
    };
    for (const auto& k : failures) {
        auto c = client();
        EXPECT_EQ(signIn(*c, k.user, k.password).value(0), k.status) << k.user.toStdString();
        // A failed sign-in leaves the connection refused.
        EXPECT_TRUE(refusedClass([&] { open(*c, "select 1 from jc"); }).startsWith(u"ESignInRequired:"));
    }
}

TEST_P(SignInGate, AFailedSignInSignsTheConnectionOut) {
    auto c = client();
    ASSERT_EQ(signIn(*c, demoUser(), demoPassword()).value(0), u"0");
    ASSERT_EQ(signIn(*c, demoUser(), "wrong").value(0), u"2");
    EXPECT_TRUE(refusedClass([&] { open(*c, "select 1 from jc"); }).startsWith(u"ESignInRequired:"));
}

TEST_P(SignInGate, AccountChangeChecksOnTheServer) {
    // Each transport changes its own forwarder's account and restores it.
    const QString user = superTcp() ? QStringLiteral("haitong") : demoUser();
    const QString password = superTcp() ? QStringLiteral("Ht-5678") : demoPassword();
    const QString other = superTcp() ? demoUser() : QStringLiteral("haitong");
    auto c = client();
    EXPECT_TRUE(refusedClass([&] {
                    changeAccount(*c, {user, password, "x", "y"}, false);
                }).startsWith(u"ESignInRequired:"));
    ASSERT_EQ(signIn(*c, user, password).value(0), u"0");
    const struct {
        QStringList texts;
        int status;
    } checks[] = {
        {{user.toUpper(), password, user, "n"}, 0}, // own name is no conflict; old name in any case
        {{"someone", password, "fresh", "n"}, 1},   {{user, password.toLower(), "fresh", "n"}, 2},
        {{user, password, other, "n"}, 3},          {{user, password, "o'neil", "p'w"}, 0},
    };
    for (const auto& k : checks)
        EXPECT_EQ(changeAccount(*c, k.texts, false), k.status) << k.texts.join('/').toStdString();
    // Checking changes nothing; applying does, and only the new password signs in.
    EXPECT_EQ(signIn(*client(), user, password).value(0), u"0");
    ASSERT_EQ(changeAccount(*c, {user, password, "o'neil", "p'w"}, true), 0);
    EXPECT_EQ(signIn(*client(), user, password).value(0), u"1");
    EXPECT_EQ(signIn(*client(), "o'neil", "p'w").value(0), u"0");
    EXPECT_EQ(changeAccount(*c, {"O'NEIL", "p'w", user, password}, true), 0);
    EXPECT_EQ(signIn(*client(), user, password).value(0), u"0");
}

INSTANTIATE_TEST_SUITE_P(BothTransports, SignInGate,
                         ::testing::Values(Transport{"socket", false}, Transport{"supertcp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignInThrottle, EachFailureDoublesTheWaitUpToTheCap) {
    using std::chrono::milliseconds;
    appserver::SignInThrottle throttle(milliseconds(100), milliseconds(1000));
    const std::pair<int, int> delays[] = {{0, 0},   {1, 100},  {2, 200},  {3, 400},
                                          {4, 800}, {5, 1000}, {40, 1000}};
    for (const auto& [failures, ms] : delays)
        EXPECT_EQ(throttle.delayAfter(failures).count(), ms) << failures;

    const auto t0 = appserver::SignInThrottle::Clock::now();
    throttle.failed("10.0.0.1", "Yuanhang", t0);
    throttle.failed("10.0.0.1", "yuanhang", t0);
    // One record per address and account (any letter case); others are not slowed.
    EXPECT_EQ(throttle.waitFor("10.0.0.1", "YUANHANG", t0).count(), 200);
    EXPECT_EQ(throttle.waitFor("10.0.0.1", "yuanhang", t0 + milliseconds(150)).count(), 50);
    EXPECT_EQ(throttle.waitFor("10.0.0.1", "yuanhang", t0 + milliseconds(250)).count(), 0);
    EXPECT_EQ(throttle.waitFor("10.0.0.2", "yuanhang", t0).count(), 0);
    EXPECT_EQ(throttle.waitFor("10.0.0.1", "haitong", t0).count(), 0);
    throttle.succeeded("10.0.0.1", "yuanhang");
    EXPECT_EQ(throttle.waitFor("10.0.0.1", "yuanhang", t0).count(), 0);
}
