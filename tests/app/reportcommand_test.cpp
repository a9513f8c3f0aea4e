// qadrex-report against a real appserver over both transports: the file it writes, read back with
// openpyxl, and its exit codes.

#include "../server/serverfixture.h"
#include "../workbook/xlsxreadback.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "reports/planstore.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::AppServer;

const QString kInList = QStringLiteral("货代进仓列表打印");

struct CommandRun {
    int exitCode = -1;
    QString err;
};

class ReportCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new AppServer(QStringLiteral("sql")); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    CommandRun run(const QStringList& args, const QByteArray& password = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QADREX_PASSWORD"));
        if (!password.isEmpty())
            env.insert(QStringLiteral("QADREX_PASSWORD"), QString::fromUtf8(password));
        p.setProcessEnvironment(env);
        p.start(AppServer::binDir() + QStringLiteral("/qadrex-report"), args);
        CommandRun r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QStringList args(bool superTcp, const QString& plan, const QString& output) {
        return {QStringLiteral("--transport"),
                superTcp ? QStringLiteral("supertcp") : QStringLiteral("socket"),
                QStringLiteral("--port"),
                QString::number(superTcp ? s_server->superTcpPort() : s_server->socketPort()),
                QStringLiteral("--user"),
                QStringLiteral("yuanhang"),
                QStringLiteral("--category"),
                kInList,
                QStringLiteral("--plan"),
                plan,
                QStringLiteral("--output"),
                output};
    }

    // The first sheet's cells of a written file.
    QJsonObject cells(const QString& path) {
        QString error;
        const QJsonObject doc = readBackXlsx(path, &error);
        EXPECT_FALSE(doc.isEmpty()) << error.toStdString();
        return doc[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("cells")].toObject();
    }

    static QString text(const QJsonObject& cells, const QString& address) {
        const QJsonValue v = cells[address].toObject()[QStringLiteral("value")];
        return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    }

    // The first column of a query's rows, on a connection of its own.
    QStringList column(const QString& sql) {
        prepareSession(*s_server, false);
        EXPECT_TRUE(testing::ConnectSignedIn());
        ClientDataSet rows;
        OpenDataSet(rows, sql);
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fields(0).asString();
        EndSession();
        FreeRdm();
        return out;
    }

    static AppServer* s_server;
    QTemporaryDir m_dir;
};

AppServer* ReportCommandTest::s_server = nullptr;

TEST_F(ReportCommandTest, WritesThePlanOverBothTransports) {
    const QStringList expected =
        column(QStringLiteral("select jcbh from vwjc2 where hdid in(1,3,4) and kcjs>0 order by jcrq"));
    ASSERT_GT(expected.size(), 3);
    for (const bool superTcp : {false, true}) {
        SCOPED_TRACE(superTcp ? "supertcp" : "socket");
        const QString output = m_dir.filePath(superTcp ? QStringLiteral("b.xlsx") : QStringLiteral("a.xlsx"));
        const CommandRun r = run(args(superTcp, QStringLiteral("库存清单"), output) +
                                     QStringList{QStringLiteral("--where"), QStringLiteral("hdid in(1,3,4)")},
                                 "Yh2024demo");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QJsonObject c = cells(output);
        EXPECT_EQ(text(c, "A1"), QStringLiteral("库存清单"));
        EXPECT_EQ(text(c, "B4"), QStringLiteral("进仓编号"));
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(text(c, QStringLiteral("B%1").arg(5 + i)), expected[i]);
        EXPECT_EQ(text(c, QStringLiteral("A%1").arg(5 + expected.size())), QStringLiteral("合计"));
        EXPECT_TRUE(text(c, QStringLiteral("A%1").arg(6 + expected.size()))
                        .startsWith(QStringLiteral("制表:上海远航国际货运代理有限公司")));
    }
}

TEST_F(ReportCommandTest, TakesParametersAndTheDetailFilter) {
    // a plan of its own whose master condition is a parameter
    prepareSession(*s_server, false);
    ASSERT_TRUE(testing::ConnectSignedIn());
    PlanStore store(rdm()->dt1, rdm()->dt2, 0);
    PrintPlan plan = store.readPlan(kInList, QStringLiteral("库存清单"));
    plan.identity.name = QStringLiteral("库存清单(参数)");
    plan.header->masterCondition = QStringLiteral("kcjs>^v0");
    store.savePlan(plan, 0);
    EndSession();
    FreeRdm();
    const QString output = m_dir.filePath(QStringLiteral("param.xlsx"));
    CommandRun r = run(args(false, plan.identity.name, output) +
                           QStringList{QStringLiteral("--param"), QStringLiteral("150"),
                                       QStringLiteral("--param"), QStringLiteral("unused")},
                       "Yh2024demo");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList big = column(QStringLiteral("select jcbh from vwjc2 where kcjs>150 order by jcrq"));
    QJsonObject c = cells(output);
    ASSERT_FALSE(big.isEmpty());
    EXPECT_EQ(text(c, QStringLiteral("B%1").arg(4 + big.size())), big.last());
    EXPECT_EQ(text(c, QStringLiteral("A%1").arg(5 + big.size())), QStringLiteral("合计"));

    // the pallets of store room A only
    const QString pallets = m_dir.filePath(QStringLiteral("pallets.xlsx"));
    r = run(args(true, QStringLiteral("进仓托盘明细"), pallets) +
                QStringList{QStringLiteral("--where"), QStringLiteral("hdid=1"),
                            QStringLiteral("--detail-where"), QStringLiteral("ts_ckh='A号库'")},
            "Yh2024demo");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("warning: "))) << "the plan's macro was not run";
    c = cells(pallets);
    int rooms = 0;
    for (int row = 5; text(c, QStringLiteral("A%1").arg(row)) != QStringLiteral("合计"); ++row) {
        const QString room = text(c, QStringLiteral("H%1").arg(row));
        EXPECT_TRUE(room.isEmpty() || room == QStringLiteral("A号库")) << room.toStdString();
        rooms += room.isEmpty() ? 0 : 1;
        ASSERT_LT(row, 2000);
    }
    EXPECT_GT(rooms, 0);
}

TEST_F(ReportCommandTest, SaysWhyNothingWasWritten) {
    const QString output = m_dir.filePath(QStringLiteral("none.xlsx"));
    const struct {
        const char* name;
        QStringList extra;
        QByteArray password;
        int exitCode;
        QString said;
    } cases[] = {
        {"no rows",
         {QStringLiteral("--plan"), QStringLiteral("库存清单"), QStringLiteral("--where"),
          QStringLiteral("1>2")},
         "Yh2024demo",
         5,
         QStringLiteral("指定条件无记录!")},
        {"no such plan",
         {QStringLiteral("--plan"), QStringLiteral("没有的方案")},
         "Yh2024demo",
         4,
         QStringLiteral("没找到指定的打印方案!")},
        {"a server error",
         {QStringLiteral("--plan"), QStringLiteral("库存清单"), QStringLiteral("--where"),
          QStringLiteral("nosuchcolumn=1")},
         "Yh2024demo",
         1,
         QStringLiteral("ESqlError")},
        {"wrong password",
         {QStringLiteral("--plan"), QStringLiteral("库存清单")},
         "wrong",
         3,
         QStringLiteral("您输入的密码不正确!")},
        {"no password",
         {QStringLiteral("--plan"), QStringLiteral("库存清单")},
         {},
         3,
         QStringLiteral("您输入的密码不正确!")},
        // a command line is visible to every local user
        {"a password on the command line",
         {QStringLiteral("--plan"), QStringLiteral("库存清单"), QStringLiteral("--password"),
          QStringLiteral("Yh2024demo")},
         "Yh2024demo",
         2,
         QStringLiteral("password")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList a = args(false, QStringLiteral("x"), output);
        a.removeAt(a.indexOf(QStringLiteral("--plan")) + 1);
        a.removeAt(a.indexOf(QStringLiteral("--plan")));
        const CommandRun r = run(a + c.extra, c.password);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
    EXPECT_EQ(run({QStringLiteral("--user"), QStringLiteral("yuanhang")}).exitCode, 2);
    EXPECT_EQ(run(args(false, QStringLiteral("库存清单"), output) +
                  QStringList{QStringLiteral("--transport"), QStringLiteral("dcom")})
                  .exitCode,
              2);
    AppServer stopped(QStringLiteral("sql"));
    QStringList a = args(false, QStringLiteral("库存清单"), output);
    a[3] = QString::number(stopped.socketPort());
    stopped.stop();
    const CommandRun r = run(a, "Yh2024demo");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("连接失败!"))) << r.err.toStdString();
}

} // namespace
} // namespace qadrex
