// The qadrex-sql tool against a real server: TSV out, errors with a non-zero exit code.

#include "serverfixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::AppServer;

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The password travels in the environment, never on the command line.
ToolRun runTool(const QStringList& args, const QString& password = testing::kDemoPassword) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QADREX_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(AppServer::binDir() + QStringLiteral("/qadrex-sql"), args);
    ToolRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(QadrexSqlTest, RunsStatementsOverBothTransports) {
    AppServer server(QStringLiteral("provider"));
    const QString socketPort = QString::number(server.socketPort());
    const QString superTcpPort = QString::number(server.superTcpPort());

    const QStringList user = {QStringLiteral("--user"), testing::kDemoUser};
    ToolRun r = runTool(user + QStringList{QStringLiteral("--port"), socketPort,
                                           QStringLiteral("select top 2 wlhid, mc from wlh order by wlhid")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("wlhid\tmc"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1\t")));

    const QStringList superTcp = user + QStringList{QStringLiteral("--transport"), QStringLiteral("supertcp"),
                                                    QStringLiteral("--port"), superTcpPort};
    r = runTool(superTcp + QStringList{QStringLiteral("--exec"),
                                       QStringLiteral("create table toolcheck(a int, b varchar(10))")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runTool(superTcp + QStringList{QStringLiteral("--exec"),
                                       QStringLiteral("insert into toolcheck values(1, 'x\ty')")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runTool(superTcp + QStringList{QStringLiteral("select a, b from toolcheck")});
    EXPECT_EQ(r.out, QStringLiteral("a\tb\n1\tx y\n")); // a tab inside a value cannot split the row

    r = runTool(superTcp + QStringList{QStringLiteral("select nosuchcolumn from wlh")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ESqlError"))) << r.err.toStdString();

    // Wrong password or account (over both transports), a password on the command line, no account.
    const struct {
        QStringList args;
        QString password;
        int exitCode;
        QString error;
    } refusals[] = {
        {user + QStringList{"--port", socketPort, "select 1"}, "wrong", 3, "您输入的密码不正确!"},
        {user + QStringList{"--transport", "supertcp", "--port", superTcpPort, "select 1"}, "", 3,
         "您输入的密码不正确!"},
        {QStringList{"--user", "nobody", "--port", socketPort, "select 1"}, "x", 3, "您输入的人员不存在!"},
        {user + QStringList{"--port", socketPort, "--password", testing::kDemoPassword, "select 1"},
         testing::kDemoPassword, 1, "password"},
        {QStringList{"--port", socketPort, "select 1"}, testing::kDemoPassword, 2, "--user"},
    };
    for (const auto& k : refusals) {
        r = runTool(k.args, k.password);
        EXPECT_EQ(r.exitCode, k.exitCode) << k.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(k.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    server.stop();
    r = runTool(user + QStringList{QStringLiteral("--port"), socketPort, QStringLiteral("select 1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("连接失败!")));
    EXPECT_EQ(runTool(user + QStringList{QStringLiteral("--transport"), QStringLiteral("dcom"),
                                         QStringLiteral("select 1")})
                  .exitCode,
              2);
}

} // namespace
} // namespace qadrex
