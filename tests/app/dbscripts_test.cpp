// Database script updates against a real appserver: the identity check, single-version scripts
// and multi-version files, batch splitting and quoting, failures and the script log.

#include "app/update/dbscripts.h"
#include "app/update/scriptsource.h"
#include "appfixture.h"
#include "core/session.h"
#include "core/system.h"
#include "server/rdm.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMap>

namespace qadrex {
namespace {

using testing::AppServer;
using testing::dialogTexts;

class MemoryScripts : public ScriptSource {
public:
    QMap<int, QString> strings;
    QMap<int, QByteArray> scripts;

    QString string(int id) const override { return strings.value(id); }
    bool saveScript(int number, const QString& fileName) const override {
        if (!scripts.contains(number))
            return false;
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(scripts[number]) >= 0;
    }
};

class DbScriptsTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_scripts = std::make_shared<MemoryScripts>();
        SetScriptSource(m_scripts);
        SetScriptBatchObserver([this](const QString& sql) { m_sent << sql; });
    }
    // Connects and applies the scripts; the link is closed afterwards.
    void apply() {
        ASSERT_TRUE(connect(*m_server));
        try {
            ApplyDatabaseScripts(rdm()->dt1);
        } catch (const testing::KilledSelf&) {
        }
        FreeRdm();
    }
    QStringList logged() {
        return query(*m_server, QStringLiteral("select version from sqlexe order by sqlexeid"));
    }
    bool tableExists(const QString& name) {
        return !query(*m_server, QStringLiteral("select 1 from sysobjects where id=object_id('") + name +
                                     QStringLiteral("')"))
                    .isEmpty();
    }

    std::unique_ptr<AppServer> m_server = std::make_unique<AppServer>(QStringLiteral("sql"));
    std::shared_ptr<MemoryScripts> m_scripts;
    QStringList m_sent;
};

TEST_F(DbScriptsTest, WithoutScriptsOnlyTheChecksRun) {
    apply();
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    EXPECT_TRUE(m_sent.isEmpty());
    EXPECT_EQ(ScriptVersions(), u",");
    EXPECT_EQ(m_killSelf, 0);
}

TEST_F(DbScriptsTest, DatabaseIdentity) {
    struct Case {
        QString lb, mc;
        bool accepted;
    };
    // Databases set up by older clients say "qadrex"; this client writes "qadrex_q".
    const Case cases[] = {
        {QStringLiteral("qadrex_q"), QStringLiteral("qadrex"), true},
        {QStringLiteral("qadrex"), QStringLiteral("qadrex"), true},
        {QStringLiteral("qadrex_q"), QString(), true},
        {QStringLiteral("other"), QStringLiteral("qadrex"), false},
        {QStringLiteral("qadrex_q"), QStringLiteral("otherdb"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lb.toStdString() + "/" + c.mc.toStdString());
        execute(*m_server, QStringLiteral("update sqlexename set lb='%1',mc='%2'").arg(c.lb, c.mc));
        m_dialogs.clearCalls();
        m_killSelf = 0;
        apply();
        EXPECT_EQ(m_killSelf, c.accepted ? 0 : 1);
        EXPECT_EQ(dialogTexts(m_dialogs),
                  c.accepted ? QStringList() : QStringList{QStringLiteral("数据库连接错误!")});
        if (!c.accepted) {
            EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Warning);
        }
    }
}

TEST_F(DbScriptsTest, MissingTablesAreCreatedAndAcceptedNextTime) {
    execute(*m_server, QStringLiteral("drop table sqlexename"));
    execute(*m_server, QStringLiteral("drop table sqlexe"));
    apply();
    EXPECT_EQ(query(*m_server, QStringLiteral("select lb+'/'+mc from sqlexename")),
              QStringList{QStringLiteral("qadrex_q/qadrex")});
    EXPECT_TRUE(tableExists(QStringLiteral("sqlexe")));
    ResetScriptVersions();
    apply();
    EXPECT_EQ(m_killSelf, 0);
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

TEST_F(DbScriptsTest, SingleVersionScriptsSplitQuoteAndLog) {
    m_scripts->strings = {
        {20000, QStringLiteral("2")}, {20001, QStringLiteral("007")}, {20002, QStringLiteral("8")}};
    // "go" in any case and with blanks ends a batch; blank batches are not sent; the last "go" is kept.
    m_scripts->scripts[1] =
        QByteArray("create table s1(a int,s varchar(20))\r\n Go \r\n\r\n  \r\nGO\r\n"
                   "insert into s1(a,s) values(1,'it''s')\r\ninsert into s1(a,s) values(2,'b')\r\n go");
    // UTF-16 with a byte-order mark, no closing "go".
    const QString utf16 = QStringLiteral("insert into s1(a,s) values(3,'中文')");
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    m_scripts->scripts[2] = bytes;
    apply();
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogTexts(m_dialogs).join(u'|').toStdString();
    EXPECT_EQ(m_sent, (QStringList{
                          QStringLiteral("exec sp_executesql N'create table s1(a int,s varchar(20))'"),
                          QStringLiteral("exec sp_executesql N'insert into s1(a,s) values(1,''it''''s'')\r\n"
                                         "insert into s1(a,s) values(2,''b'')'"),
                          QStringLiteral("exec sp_executesql N'insert into s1(a,s) values(3,''中文'')'"),
                      }));
    EXPECT_EQ(query(*m_server, QStringLiteral("select s from s1 order by a")),
              (QStringList{QStringLiteral("it's"), QStringLiteral("b"), QStringLiteral("中文")}));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    EXPECT_EQ(query(*m_server, QStringLiteral("select v from sqlexe where version=8")), QStringList{utf16});
    EXPECT_EQ(ScriptVersions(), u",7,8,");

    // A second sign-in in the same run, and a new run reading the log, run nothing again.
    m_sent.clear();
    apply();
    ResetScriptVersions();
    apply();
    EXPECT_TRUE(m_sent.isEmpty());
}

TEST_F(DbScriptsTest, FailingSingleVersionScriptStopsTheRestButNotTheFiles) {
    m_scripts->strings = {{20000, QStringLiteral("2")},
                          {20001, QStringLiteral("1")},
                          {20002, QStringLiteral("2")},
                          {20100, QStringLiteral("1")}};
    m_scripts->scripts[1] =
        QByteArray("create table f1(a int)\ngo\nselect * from no_such_table\ngo\ncreate table f2(a int)\n");
    m_scripts->scripts[2] = QByteArray("create table f3(a int)\n");
    m_scripts->scripts[101] = QByteArray(">>5\ncreate table m5(a int)\ngo\n");
    apply();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    const DialogCall& call = m_dialogs.calls()[0];
    EXPECT_TRUE(call.text.startsWith(QStringLiteral("更新") + SettingsFolder() +
                                     QStringLiteral("sql1.sql发生错误,错误代码如下:")))
        << call.text.toStdString();
    EXPECT_EQ(call.icon, Dialogs::Icon::Error);
    EXPECT_TRUE(tableExists(QStringLiteral("f1")));
    EXPECT_FALSE(tableExists(QStringLiteral("f2")));
    EXPECT_FALSE(tableExists(QStringLiteral("f3")));
    EXPECT_TRUE(tableExists(QStringLiteral("m5")));
    EXPECT_EQ(logged(), QStringList{QStringLiteral("5")});
}

TEST_F(DbScriptsTest, MultiVersionFilesSkipLoggedSectionsAndStopAtAFailure) {
    execute(*m_server, QStringLiteral("insert into sqlexe(version,rq,cmp) values(11,getdate(),'OTHER')"));
    m_scripts->strings = {{20100, QStringLiteral("2")}};
    m_scripts->scripts[101] = QByteArray(
        "-- before any section: skipped\ngo\n"
        ">>0010\ncreate table m10(a int)\nGO\ninsert into m10(a) values(1)\ngO\n"
        ">>11\ncreate table m11(a int)\ngo\n"
        ">>12\n\n\ngo\ncreate table m12(a int)\ngo\n"
        ">>13\ncreate table m13(a int)\ngo\nselect * from missing_table\ngo\ncreate table m13b(a int)\ngo\n"
        ">>14\ncreate table m14(a int)\ngo\n\n\n");
    m_scripts->scripts[102] = QByteArray(">>20\ncreate table m20(a int)\ngo\n");
    apply();
    EXPECT_TRUE(tableExists(QStringLiteral("m10")));
    EXPECT_EQ(query(*m_server, QStringLiteral("select a from m10")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(tableExists(QStringLiteral("m11")));
    EXPECT_TRUE(tableExists(QStringLiteral("m12")));
    EXPECT_TRUE(tableExists(QStringLiteral("m13")));
    EXPECT_FALSE(tableExists(QStringLiteral("m13b")));
    EXPECT_FALSE(tableExists(QStringLiteral("m14")));
    EXPECT_FALSE(tableExists(QStringLiteral("m20")));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("12")}));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_TRUE(m_dialogs.calls()[0].text.startsWith(QStringLiteral("更新[13]发生错误,错误代码如下:")));
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"select * from missing_table");
    // No blank batch reached the server.
    for (const QString& sql : std::as_const(m_sent))
        EXPECT_NE(sql, u"exec sp_executesql N'\r\n'");
    EXPECT_EQ(m_sent.size(), 5);
}

TEST(ScriptTextTest, LeadingZerosAndLines) {
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("007")), u"7");
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("000")), QString());
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("10")), u"10");
}

} // namespace
} // namespace qadrex
