#include "appserver/net/identity.h"
#include "appserver/net/serverlog.h"
#include "appserver/net/serversettings.h"
#include "appserver/net/versionanswer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex::appserver;

namespace {

CommandLine parse(QStringList args) {
    args.prepend(QStringLiteral("appserver"));
    return parseCommandLine(args);
}

QString scramble(const QByteArray& data, const QString& key, uint a) {
    const QByteArray k = key.toUtf8();
    QString out = QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    for (qsizetype i = 0; i < data.size(); ++i) {
        a = ((a + uchar(data[i])) % 255u) ^ uchar(k[i % k.size()]);
        out += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    }
    return out.toUpper();
}

} // namespace

TEST(Settings, DefaultsOptionsAndConfigFile) {
    const CommandLine d = parse({});
    EXPECT_EQ(d.action, CommandLine::Action::Serve);
    EXPECT_EQ(d.settings.bindAddress, "127.0.0.1");
    EXPECT_EQ(d.settings.socketPort, 211);
    EXPECT_EQ(d.settings.superTcpPort, 8687);
    EXPECT_TRUE(d.settings.versionText.contains('D'));

    QTemporaryDir dir;
    const QString ini = dir.filePath("server.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("database=/data/"
            "w.db\nsocket-port=2211\nserver-kind=provider\nlog-level=debug\nversion-policy=\"自动更新^"
            "拒绝登录\"\n");
    f.close();
    // The command line wins over the file.
    const CommandLine c =
        parse({"--config", ini, "--socket-port", "0", "--idle-timeout", "30", "--statement-timeout", "2"});
    ASSERT_EQ(c.action, CommandLine::Action::Serve) << c.error.toStdString();
    EXPECT_EQ(c.settings.databasePath, "/data/w.db");
    EXPECT_EQ(c.settings.socketPort, 0);
    EXPECT_FALSE(c.settings.versionText.contains('D'));
    EXPECT_EQ(c.settings.logLevel, LogLevel::Debug);
    EXPECT_EQ(c.settings.versionPolicy, "自动更新^拒绝登录");
    EXPECT_EQ(c.settings.idleTimeoutSeconds, 30);
    EXPECT_EQ(c.settings.statementTimeoutSeconds, 2);
    EXPECT_EQ(d.settings.statementTimeoutSeconds, 300);
    EXPECT_EQ(parse({"--server-kind", "provider", "--server-version", "9.D"}).settings.versionText, "9.D");

    const CommandLine m = parse({"send-message", "--to", "all", "--from", "服务器", "qadrex_q|1.0.0.2|1"});
    EXPECT_EQ(m.action, CommandLine::Action::SendMessage);
    EXPECT_EQ(m.message, "qadrex_q|1.0.0.2|1");
    EXPECT_EQ(m.from, "服务器");

    EXPECT_EQ(d.settings.requestFrameLimit(), 4 * 1024 * 1024);
    EXPECT_EQ(d.settings.firstFrameTimeoutSeconds, 10);
    EXPECT_EQ(d.settings.maxConnectionsPerAddress, 64);
    const CommandLine limits = parse({"--max-request", "65536", "--first-frame-timeout", "3",
                                      "--max-connections-per-address", "500", "--max-frame", "4096"});
    ASSERT_EQ(limits.action, CommandLine::Action::Serve) << limits.error.toStdString();
    EXPECT_EQ(limits.settings.maxRequestSize, 65536);
    EXPECT_EQ(limits.settings.requestFrameLimit(), 4096); // never above the frame limit
    EXPECT_EQ(limits.settings.firstFrameTimeoutSeconds, 3);
    EXPECT_EQ(limits.settings.maxConnectionsPerAddress, 500);

    const QStringList bad[] = {{"--socket-port", "70000"},
                               {"--max-request", "100"},
                               {"--first-frame-timeout", "0"},
                               {"--max-connections-per-address", "0"},
                               {"--server-kind", "dcom"},
                               {"--log-level", "loud"},
                               {"--max-frame", "10"},
                               {"--statement-timeout", "0"},
                               {"--config", dir.filePath("none.ini")},
                               {"frobnicate"},
                               {"send-message"}};
    for (const QStringList& args : bad)
        EXPECT_EQ(parse(args).action, CommandLine::Action::Error) << args.join(' ').toStdString();
    const CommandLine help = parse({"--help"});
    EXPECT_EQ(help.action, CommandLine::Action::Help);
    for (const char* option : {"--database", "--bind", "--socket-port", "--supertcp-port", "--server-kind",
                               "--version-policy", "--allowed-versions", "--max-frame", "--log-level",
                               "--max-connections", "--idle-timeout", "--statement-timeout", "--config",
                               "--max-request", "--first-frame-timeout", "--max-connections-per-address"})
        EXPECT_TRUE(help.helpText.contains(QLatin1String(option))) << option;
}

TEST(Identity, AcceptsOnlyTheScrambledProductCode) {
    const QString key = "{6f1d3c0e-2b7a-4a55-9c1e-0d4e5f6a7b8c}";
    for (uint start : {0u, 1u, 0x5Au, 254u, 255u})
        EXPECT_TRUE(identityMatches(scramble("qadrex_q", key, start), "qadrex_q", key)) << start;
    EXPECT_TRUE(identityMatches(scramble("qadrex_q", key, 7).toLower(), "qadrex_q", key));
    EXPECT_FALSE(identityMatches(scramble("qadrex_x", key, 7), "qadrex_q", key));
    EXPECT_FALSE(identityMatches(scramble("qadrex_q", key, 7), "qadrex_q", "{other}"));
    EXPECT_FALSE(identityMatches(scramble("qadrex_q", key, 7).left(10), "qadrex_q", key));
    EXPECT_FALSE(identityMatches("ZZ" + scramble("qadrex_q", key, 7).mid(2), "qadrex_q", key));
    EXPECT_FALSE(identityMatches(scramble("qadrex_q", "k", 7), "qadrex_q", ""));
}

TEST(RequestLog, PasswordColumnIsNeverShown) {
    const char* secret[] = {
        "select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='demo'",
        "update wlh set PPP='new' where wlhid=1",
        "update wlh set [ppp]='x'",
        "select wlh.ppp from wlh",
    };
    for (const char* sql : secret)
        EXPECT_EQ(sqlForLog(sql), "<redacted>") << sql;
    EXPECT_EQ(sqlForLog("select pppx, appp from t\n where 1=1"), "select pppx, appp from t where 1=1");
    EXPECT_EQ(sqlForLog(QString(500, 'a')).size(), 203);
}

namespace qadrex::appserver {
namespace {

TEST(VersionPolicyAnswerTest, AnswersByTheClientsVersion) {
    const struct {
        const char* name;
        const char* policy;
        const char* allowed;
        const char* client;
        const char* published;
        const char* answerPolicy;
        const char* answerAllowed;
    } cases[] = {
        {"older client gets the policy", "自动更新^拒绝登录", "0.02^0.03", "0.01", "1.0.0.3",
         "自动更新^拒绝登录", "0.02^0.03"},
        {"allowed client keeps its version", "自动更新^拒绝登录", "0.02^0.03", "0.02", "1.0.0.3",
         "忽略^拒绝登录", "0.02^0.03"},
        {"second allowed version", "提醒^", "0.02^0.03", "0.03", "", "忽略^", "0.02^0.03"},
        {"client at the published version is allowed too", "自动更新^拒绝登录", "0.01^0.02", "0.03",
         "1.0.0.3", "忽略^拒绝登录", "0.01^0.03"},
        {"published version written dotted by the client", "提醒^", "0.01^0.02", "1.0.0.3", "1.0.0.3",
         "忽略^", "0.01^1.0.0.3"},
        {"nothing published, not allowed", "提醒^", "0.01^0.02", "0.05", "", "提醒^", "0.01^0.02"},
        {"no allowed versions decide nothing", "自动更新^", "", "0.01", "1.0.0.3", "自动更新^", ""},
    };
    for (const auto& c : cases) {
        const VersionPolicyAnswer a =
            AnswerVersionPolicy(QString::fromUtf8(c.policy), QString::fromUtf8(c.allowed),
                                QString::fromUtf8(c.client), QString::fromUtf8(c.published));
        EXPECT_EQ(a.policy, QString::fromUtf8(c.answerPolicy)) << c.name;
        EXPECT_EQ(a.allowedVersions, QString::fromUtf8(c.answerAllowed)) << c.name;
    }
}

TEST(VersionPolicyAnswerTest, ShortFormMatchesTheClients) {
    EXPECT_EQ(ClientVersionForm(QStringLiteral("1.0.0.2")), QStringLiteral("0.02"));
    EXPECT_EQ(ClientVersionForm(QStringLiteral("3.1.2.15")), QStringLiteral("1.215"));
    EXPECT_EQ(ClientVersionForm(QStringLiteral("66.2.0.1")), QStringLiteral("B2.01"));
}

} // namespace
} // namespace qadrex::appserver
