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

ToolRun runTool(const QStringList& args) {
    QProcess p;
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

    ToolRun r = runTool({QStringLiteral("--port"), socketPort,
                         QStringLiteral("select top 2 wlhid, mc from wlh order by wlhid")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("wlhid\tmc"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1\t")));

    const QStringList superTcp = {QStringLiteral("--transport"), QStringLiteral("supertcp"),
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

    // Wrong password, unreachable server, bad usage.
    r = runTool({QStringLiteral("--port"), socketPort, QStringLiteral("--user"), QStringLiteral("yuanhang"),
                 QStringLiteral("--password"), QStringLiteral("wrong"), QStringLiteral("select 1")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("您输入的密码不正确!")));
    server.stop();
    r = runTool({QStringLiteral("--port"), socketPort, QStringLiteral("select 1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("连接失败!")));
    EXPECT_EQ(
        runTool({QStringLiteral("--transport"), QStringLiteral("dcom"), QStringLiteral("select 1")}).exitCode,
        2);
}

} // namespace
} // namespace qadrex
