// Each construct the layer accepts, run against the fixture database with real rows.
#include "fixture.h"
#include "protocol/errors.h"
#include "tsqltestutil.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qadrex;
using namespace qadrex::tsql;
using namespace qadrex::tsql::test;
using protocol::FieldType;

namespace {

// Rows as "a|b" lines; dates as text, nulls as NULL.
QString render(const Result& r) {
    QStringList lines;
    for (const QVariantList& row : r.rows) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i) {
            const QVariant& v = row[i];
            if (v.isNull()) {
                cells.append(QStringLiteral("NULL"));
            } else if (r.fields[i].type == FieldType::DateTime) {
                const qint64 ms = qRound64(v.toDouble() * 86400000.0);
                cells.append(QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                                 .addMSecs(ms)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            } else if (v.typeId() == QMetaType::Double) {
                cells.append(QString::number(v.toDouble(), 'g', 12));
            } else if (v.typeId() == QMetaType::Bool) {
                cells.append(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            } else {
                cells.append(v.toString());
            }
        }
        lines.append(cells.join(u'|'));
    }
    return lines.join(u'\n');
}

class Execution : public ::testing::Test {
protected:
    void SetUp() override {
        t.db().execute(fixtureSchema());
        t.db().execute(fixtureRows());
    }
    QString rows(const QString& sql) { return render(t.query(sql)); }
    QString error(const QString& sql) {
        try {
            t.db().execute(sql);
        } catch (const SqlError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
    TempDatabase t;
};

struct Case {
    const char* name;
    const char* sql;
    const char* expected;
};

// One row per line of docs/tsql.md that a query can show.
const Case kCases[] = {
    {"top", "select top 1 jcbh from jc order by jcid desc", "JC0003"},
    {"top in a sub-query",
     "select jcbh from jc where jcid in (select top 2 jcid from jc order by jcid desc) order by jcid",
     "JC0002\nJC0003"},
    {"top with an expression order",
     "select top 1 newexeid from newexe where newexeid-2>=0 order by newexeid-2", "2"},
    {"isnull", "select isnull(bz2,'-') from jc order by jcid", "Fragile\n-\ndone"},
    {"charindex ignores letter case",
     "select charindex('0002',jcbh), charindex('x',jcbh), charindex('jc',jcbh) from jc where jcid=2",
     "3|0|1"},
    {"convert date styles",
     "select convert(varchar(10),jcrq,120), convert(varchar(19),jcrq,20), convert(varchar(10),jcrq,23), "
     "convert(varchar(23),jcrq,121), convert(varchar(10),jcrq,102), convert(varchar(10),jcrq,111), "
     "convert(varchar(8),jcrq,112), convert(varchar(8),jcrq,108) from jc where jcid=1",
     "2024-03-05|2024-03-05 10:20:30|2024-03-05|2024-03-05 "
     "10:20:30.000|2024.03.05|2024/03/05|20240305|10:20:30"},
    {"convert to datetime and int", "select convert(datetime,'20240305',112), convert(int,' 42 ')",
     "2024-03-05 00:00:00|42"},
    {"cast", "select max(cast(bh as int)) as bh from vwiso where mc='cc'", "12"},
    {"cast to text and decimal",
     "select cast(js as varchar(10)) + '件', cast(mz as decimal(10,0)) from jc where jcid=1", "10件|121"},
    {"len left right substring",
     "select len('ab  '), left(jcbh,2), right(jcbh,4), substring(jcbh,3,2), substring('abc',0,2) from jc "
     "where jcid=1",
     "2|JC|0001|00|a"},
    {"datediff and dateadd",
     "select datediff(day,yjrq,jcrq), dateadd(day,3,jcrq), dateadd(month,1,'2024-01-31'), "
     "datediff(month,'2023-12-31','2024-01-01'), datediff(year,'2023-12-31 23:59','2024-01-01') from jc "
     "where jcid=1",
     "1|2024-03-08 10:20:30|2024-02-29 00:00:00|1|1"},
    {"year month day", "select year(jcrq), month(jcrq), day(jcrq) from jc where jcid=1", "2024|3|5"},
    {"plus on text columns concatenates", "select ywm+'/'+hc as cmhc from vwzxd where jcid=1",
     "EVER GIVEN/V01"},
    {"plus in the pallet query",
     "select (c+'×'+k+'×'+g)as ckg,zzl=case when tjcountfs='按托' then ts_zl else ts_js*ts_zl "
     "end,ts_js-ts_ccjs as "
     "ts_kcjs from jchw where jcid=1 order by th",
     "120×100×80|10|1\n60×50×40|15|3"},
    {"plus on numbers adds", "select js+kcjs, js+0.5 from jc where jcid=1", "14|10.5"},
    {"plus decided per row when kinds are unknown", "select a+b, a+a from (select '1' a, 2 b) t", "3|11"},
    {"alias = expression", "select zzl=js*2, [总数]=js, 'txt'=mt from jc where jcid=1", "20|10|N/M"},
    {"bracketed names", "select [jcbh] from [dbo].[jc] where [hd]=N'甲货代' order by 1", "JC0001\nJC0003"},
    {"sysobjects", "select name, xtype from sysobjects where name in ('JC','vwjc2') order by name",
     "jc|U\nvwjc2|V"},
    {"views listed for the designer",
     "select convert(varchar(20),name) name from sysobjects  where xtype='v' and base_schema_ver>0 order by "
     "name",
     "vwiso\nvwjc2\nvwxh\nvwzxd"},
    {"syscolumns", "select 1 from syscolumns where id=object_id('jc') and name='JCBH'", "1"},
    {"object_id",
     "select object_id('jc') - (select id from sysobjects where name='jc'), object_id('nothing')", "0|NULL"},
    {"object_id of an existing table", "select 1 from sysobjects where id=object_id('wlhcx')", "1"},
    {"object_id of a missing table", "select 1 from sysobjects where id=object_id('pp4att')", ""},
    {"order by column numbers", "select jcbh, js from jc order by 2 desc, 1",
     "JC0001|10\nJC0003|7\nJC0002|5"},
    {"like ignores letter case", "select count(*) from jc where mt like 'n/%' and jcbh like '%00%'", "2"},
    {"like with bracketed characters matches them as they are",
     "select '[a]' like '[[]a]', 'a%b' like 'a[%]b', 'axb' like 'a[%]b', 'a_b' like 'a[_]b', 'axb' like "
     "'a[_]b', "
     "'a\\b' like 'a\\b', 'A[1' like '%a[[]1%'",
     "1|1|0|1|0|1|1"},
    {"between",
     "select count(1) from vwjc2 where jcrq between '2024-03-01' and '2024-03-31 23:59:59' and jcqr=1", "1"},
    {"in", "select count(1) from vwjc2 where hdid in(1,3)", "2"},
    {"exists",
     "select xh from vwxh where xhzt>0 and exists(select xhid from cc,jc where jc.jcid=cc.jcid and "
     "cc.xhid=vwxh.xhid "
     "and charindex('0003',jcbh)>0)",
     "TGHU1234567"},
    {"union and union all",
     "select jcbh from jc where jcid=1 union select jcbh from jc where jcid=1 union all select top 1 tdh "
     "from cc order "
     "by 1",
     "BL001\nJC0001"},
    {"group by and having", "select hd, count(1), sum(js) from jc group by hd having count(*)>1",
     "甲货代|2|17"},
    {"comma join",
     "select wlhid2,wlh.mc from wlhcx,wlh where wlhcx.wlhid2=wlh.wlhid and wlhid1=1 order by mc", "2|乙货代"},
    {"left join", "select jc.jcbh, cc.tdh from jc left join cc on cc.jcid=jc.jcid order by jc.jcid",
     "JC0001|BL001\nJC0002|NULL\nJC0003|BL003"},
    {"case when", "select case js when 10 then 'ten' else 'other' end from jc order by jcid",
     "ten\nother\nother"},
    {"distinct", "select distinct(hd) from jc order by hd", "乙货代\n甲货代"},
    {"is null", "select count(*) from jc where jcrq is null and bz2 is null", "1"},
    {"text comparison ignores letter case", "select count(*) from wlh where ppu='ALICE' and dm='hd01'", "1"},
    {"getdate minus days", "select datediff(day, getdate()-1, getdate())", "1"},
    {"sign-in account lookup", "select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='alice'",
     "1|HD01|甲货代|secret|alice"},
    {"sign-in server parameter", "select * from sys_params where dm='rsql_allxhzt'", "rsql_allxhzt|1"},
    {"next ISO number", "select max(cast(bh as int)) as bh from vwiso where mc='cc'", "12"},
    {"photos", "select count(1) from picture where lb=0 and published=1 and id=1", "1"},
    {"division as SQL Server", "select 7/2, 7%3, 7.0/2, js/kcjs, mz/0.5 from jc where jcid=1",
     "3|1|3.5|2|241"},
    {"avg of integers is an integer", "select avg(js), avg(mz) from jc", "7|80.1666666667"},
    {"replace ignores letter case", "select replace(jcbh,'jc','X-') from jc where jcid=1", "X-0001"},
    {"exec of a text", "declare @s varchar(50)\nset @s = 'select ''a'' + ''b'''\nexec(@s)", "ab"},
    // last: it changes rows the others read
    {"batch with semicolons, newlines and go",
     "update jc set js=1 where jcid=1;update jc set js=2 where jcid=2\ngo\nselect js from jc where jcid<3 "
     "order by jcid",
     "1\n2"},
};

TEST_F(Execution, AcceptedConstructsGiveSqlServerResults) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(rows(QString::fromUtf8(c.sql)).toStdString(), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST_F(Execution, ColumnsCarryTypesFromDeclarationsAndHints) {
    const Result r =
        t.query(QStringLiteral("select jcid, jcbh, jcrq, jcqr, mz, je, tj, bz2, count(1) n, getdate() now, "
                               "convert(varchar(7),jcrq,120) ym, "
                               "max(cast(js as bigint)) big, js*1.5 f, 'lit' lit from jc group by jcid"));
    const QList<FieldType> types = {
        FieldType::Integer,  FieldType::String, FieldType::DateTime, FieldType::Boolean, FieldType::Float,
        FieldType::Currency, FieldType::Float,  FieldType::String,   FieldType::Integer, FieldType::DateTime,
        FieldType::String,   FieldType::Int64,  FieldType::Float,    FieldType::String};
    ASSERT_EQ(r.fields.size(), types.size());
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(r.fields[i].type, types[i]) << r.fields[i].name.toStdString();
    EXPECT_EQ(r.fields[1].size, 20);
    EXPECT_EQ(r.fields[10].size, 7);
    EXPECT_EQ(r.fields[8].name, QStringLiteral("n"));
    const double now = r.rows[0][9].toDouble();
    const double expected = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    EXPECT_NEAR(now, expected + 0.5, 0.51);
}

TEST_F(Execution, IdentityAfterInsertWithNoCount) {
    const Result r = t.query(QStringLiteral(
        "SET NOCOUNT ON\rinsert into pp2macro(pp2id,mc,macro) values(1,'m','x')\rselect @@IDENTITY"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toLongLong(), 1);
    EXPECT_EQ(r.fields[0].type, FieldType::Integer);
    // An insert into a table without identity leaves no identity behind.
    EXPECT_TRUE(t.scalar(QStringLiteral("insert into wlhcx values(5,6)\nselect @@identity")).isNull());
}

TEST_F(Execution, DeclaredVariableCarriesIdentityThroughTheBatch) {
    t.db().execute(QStringLiteral("declare @pp2id int\n"
                                  "insert into pp2(lb,mc,dynamiced) values('@@@@','####',0)\n"
                                  "select @pp2id=@@identity\n"
                                  "insert into pp2macro(pp2id,mc,macro) values(@pp2id,'宏1','a')\n"
                                  "insert into pp2macro(pp2id,mc,macro) values(@pp2id,'宏2','b')"));
    EXPECT_EQ(rows(QStringLiteral("select pp2id, mc from pp2macro order by mc")),
              QStringLiteral("1|宏1\n1|宏2"));
    EXPECT_EQ(error(QStringLiteral("insert into pp2macro(pp2id) values(@nope)")),
              QStringLiteral("Must declare the scalar variable \"@nope\"."));
}

TEST_F(Execution, IdentityIsTheTriggersInsertLikeSqlServer) {
    t.db().execute(QStringLiteral("create table a(aid int identity(1,1), v int)\n"
                                  "create table b(bid int identity(100,1), v int)\n"
                                  "create table c(v int)"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(t.path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER ta AFTER INSERT ON a BEGIN INSERT INTO b(v) VALUES(new.v); END;"
                           "CREATE TRIGGER tb AFTER INSERT ON b BEGIN INSERT INTO c(v) VALUES(new.v); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const QString insert = QStringLiteral("SET NOCOUNT ON\rinsert into a(v) values(7)\rselect @@IDENTITY");
    EXPECT_EQ(t.scalar(insert).toLongLong(), 100); // b's identity, not a's; c has none
    EXPECT_EQ(t.scalar(insert).toLongLong(), 101);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from a")), QStringLiteral("2"));
}

TEST_F(Execution, SpExecuteSqlRunsTheInnerBatch) {
    t.db().execute(QStringLiteral("exec sp_executesql N'create table t1(a varchar(20))\r\n"
                                  "insert into t1(a) values(''it''''s'')'"));
    EXPECT_EQ(rows(QStringLiteral("select a from t1")), QStringLiteral("it's"));
    // Nested, with quotes doubled at each level.
    EXPECT_EQ(rows(QStringLiteral("exec sp_executesql N'exec sp_executesql N''select ''''x'''' as v'''")),
              QStringLiteral("x"));
}

TEST_F(Execution, CreateTableWithIdentityAndAlterTable) {
    t.db().execute(QStringLiteral(
        "create table t2(id int not null identity(5,1), a varchar(10) not null default 'd', n int default "
        "0)\n"
        "insert into t2(a) values('abc')\ninsert into t2(n) values(3)\nalter table t2 add memo text"));
    const Result r = t.query(QStringLiteral("select * from t2 where a in ('ABC','D') order by id"));
    EXPECT_EQ(render(r), QStringLiteral("5|abc|0|NULL\n6|d|3|NULL"));
    EXPECT_EQ(r.fields[0].type, FieldType::Integer);
    EXPECT_EQ(r.fields[1].size, 10);
    EXPECT_EQ(r.fields[3].type, FieldType::Memo);
    // Identity values are never reused, as in SQL Server.
    t.db().execute(QStringLiteral("delete from t2 where id=6\ninsert into t2(a) values('x')"));
    EXPECT_EQ(rows(QStringLiteral("select max(id) from t2")), QStringLiteral("7"));
    // The catalogue sees the new column.
    EXPECT_EQ(rows(QStringLiteral("select 1 from syscolumns where id=object_id('t2') and name='memo'")),
              QStringLiteral("1"));
}

TEST_F(Execution, ExecuteReturnsRowsAffected) {
    EXPECT_EQ(t.db().execute(QStringLiteral("update jc set js=0 where hdid=1")), 2);
    EXPECT_EQ(t.db().execute(QStringLiteral("update jc set kcjs=cc.js from cc where cc.jcid=jc.jcid")), 2);
    EXPECT_EQ(rows(QStringLiteral("select kcjs from jc order by jcid")), QStringLiteral("6\n5\n7"));
    EXPECT_EQ(t.db().execute(QStringLiteral("delete from cc")), 2);
    EXPECT_EQ(t.db().execute(QStringLiteral("select * from jc")), 0);
}

TEST_F(Execution, CursorPagesWhileOtherStatementsRun) {
    QString insert = QStringLiteral("insert into wlhcx(wlhid1,wlhid2) values");
    for (int i = 0; i < 250; ++i)
        insert += QStringLiteral("%1(%2,%2)").arg(i ? QStringLiteral(",") : QString()).arg(i + 10);
    t.db().execute(insert);
    auto cursor = t.db().query(QStringLiteral("select wlhid1 from wlhcx where wlhid1>=10 order by wlhid1"));
    QList<int> pages;
    bool more = true;
    while (more) {
        protocol::DataPacketWriter writer(cursor->fields());
        more = cursor->fetch(100, writer);
        pages.append(writer.rowCount());
        t.db().execute(QStringLiteral("update jc set js=js+1 where jcid=1")); // another request meanwhile
    }
    EXPECT_EQ(pages, (QList<int>{100, 100, 50}));
}

TEST_F(Execution, RowsComeFromTheLastSelectEvenWithStatementsAfterIt) {
    const Result r =
        t.query(QStringLiteral("select jcbh from jc where jcid=2; update jc set jcbh='X' where jcid=2"));
    EXPECT_EQ(render(r), QStringLiteral("JC0002"));
    EXPECT_EQ(rows(QStringLiteral("select jcbh from jc where jcid=2")), QStringLiteral("X"));
    EXPECT_TRUE(t.query(QStringLiteral("update jc set js=1")).fields.isEmpty());
}

TEST_F(Execution, BadInputGivesClearErrors) {
    EXPECT_TRUE(error(QStringLiteral("select 'abc")).startsWith(QStringLiteral("Unclosed quotation mark")));
    EXPECT_TRUE(error(QStringLiteral("select [abc")).startsWith(QStringLiteral("Unclosed quoted name")));
    EXPECT_TRUE(
        error(QStringLiteral("waitfor delay '00:00:01'")).startsWith(QStringLiteral("unsupported: ")));
    EXPECT_TRUE(
        error(QStringLiteral("select top 10 percent * from jc")).startsWith(QStringLiteral("unsupported: ")));
    EXPECT_TRUE(
        error(QStringLiteral("select newid()")).startsWith(QStringLiteral("unsupported: function newid")));
    EXPECT_EQ(error(QStringLiteral("select * from nosuchtable")),
              QStringLiteral("no such table: nosuchtable"));
    EXPECT_TRUE(
        error(QStringLiteral("select cast('abc' as int)")).startsWith(QStringLiteral("Conversion failed")));
    EXPECT_TRUE(
        error(QStringLiteral("select mt + 1 from jc")).startsWith(QStringLiteral("Conversion failed")));
    EXPECT_EQ(error(QStringLiteral("select js/(js-js) from jc")),
              QStringLiteral("Divide by zero error encountered."));
    EXPECT_TRUE(error(QStringLiteral("select from where")).startsWith(QStringLiteral("Incorrect syntax")));
    EXPECT_TRUE(
        error(QStringLiteral("select * from jc where (")).startsWith(QStringLiteral("Incorrect syntax")));
    // The connection goes on after every error.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jc")), QStringLiteral("3"));
}

TEST_F(Execution, EmptyBatchesReturnNothing) {
    for (const QString& batch : {QString(), QStringLiteral("   "), QStringLiteral("-- only a comment\n"),
                                 QStringLiteral(";;"), QStringLiteral("/* x */")}) {
        EXPECT_TRUE(t.query(batch).fields.isEmpty());
        EXPECT_EQ(t.db().execute(batch), 0);
    }
}

TEST_F(Execution, UnicodeQuotesAndLongTextsSurvive) {
    const QString text = QStringLiteral("😀中文 it's \"q\" [b] -- /* */");
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    t.db().execute(QStringLiteral("update jc set bz2=N'%1' where jcid=1").arg(quoted));
    EXPECT_EQ(rows(QStringLiteral("select bz2 from jc where jcid=1")), text);
    const QString big(1024 * 1024, u'x');
    t.db().execute(QStringLiteral("insert into pp2(usersql) values('%1')").arg(big));
    EXPECT_EQ(rows(QStringLiteral("select len(usersql) from pp2")), QStringLiteral("1048576"));
}

} // namespace

namespace {

TEST(Limits, DeepInputIsRefusedWithoutCrashing) {
    TempDatabase t;
    const QStringList batches = {
        QStringLiteral("select ") + QString(100000, u'(') + u'1' + QString(100000, u')'),
        QStringLiteral("select 1") + QStringLiteral("-1").repeated(100000),
        QStringLiteral("select ") + QStringLiteral("not ").repeated(100000) + u'1',
        QStringLiteral("select ") + QStringLiteral("- ").repeated(100000) + u'1',
        QStringLiteral("select * from ") + QStringLiteral("(select * from ").repeated(5000) + u'x' +
            QStringLiteral(") a").repeated(5000),
    };
    for (const QString& batch : batches) {
        try {
            t.db().execute(batch);
            ADD_FAILURE() << "accepted";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("unsupported: "))) << e.message().toStdString();
        }
    }
    // Long but flat input is fine.
    EXPECT_EQ(t.scalar(QStringLiteral("select 1") + QStringLiteral("+1").repeated(500)).toLongLong(), 501);
    EXPECT_EQ(t.scalar(QStringLiteral("select 1") + QStringLiteral("+1").repeated(100000)).toLongLong(),
              100001);
}

} // namespace

namespace {

TEST(Statements, ViewsIndexesTransactionsAndDrops) {
    TempDatabase t;
    t.db().execute(QStringLiteral("create table t(id int identity(1,1), a varchar(10), n int)\n"
                                  "create unique index ix_t_a on t(a)\n"
                                  "create view v as select a, n*2 n2 from t"));
    t.db().execute(QStringLiteral("begin tran\ninsert into t(a,n) values('x',1)\nrollback"));
    t.db().execute(QStringLiteral("begin transaction\ninsert into t(a,n) values('y',2)\ncommit tran"));
    auto r = t.query(QStringLiteral("select * from v"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("y"));
    EXPECT_EQ(r.fields[1].type, FieldType::Int64); // a view hides the expression's type: storage class
    EXPECT_THROW(t.db().execute(QStringLiteral("insert into t(a) values('Y')")),
                 SqlError); // unique, any case
    t.db().execute(
        QStringLiteral("drop view v\ndrop index ix_t_a\ndrop table if exists t\ndrop table if exists t"));
    EXPECT_TRUE(t.scalar(QStringLiteral("select object_id('t')")).isNull());
    EXPECT_THROW(t.db().execute(QStringLiteral("drop view sysobjects")), SqlError);
}

} // namespace

namespace {

TEST(Sessions, TwoConnectionsShareTheFile) {
    TempDatabase t;
    t.db().execute(QStringLiteral("create table t(id int identity(1,1), a varchar(10))"));
    QString insert = QStringLiteral("insert into t(a) values('r0')");
    for (int i = 1; i < 300; ++i)
        insert += QStringLiteral(",('r%1')").arg(i);
    t.db().execute(insert);
    auto other = Database::open(t.path());
    // A reader keeps its cursor open while the other session writes and reads its own identity.
    auto cursor = t.db().query(QStringLiteral("select a from t order by id"));
    protocol::DataPacketWriter first(cursor->fields());
    EXPECT_TRUE(cursor->fetch(100, first));
    const Result r =
        readAll(*other->query(QStringLiteral("insert into t(a) values('new')\nselect @@identity")));
    EXPECT_EQ(r.rows.value(0).value(0).toLongLong(), 301);
    EXPECT_EQ(t.scalar(QStringLiteral("select @@identity")).toLongLong(), 300); // per connection
    const Result rest = readAll(*cursor, 100);
    EXPECT_EQ(rest.rows.size(), 200); // the reader's snapshot
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t")).toLongLong(), 301);
}

} // namespace

namespace {

TEST(Statements, IfElseAndBlocks) {
    TempDatabase t;
    const QString script = QStringLiteral(
        "if not exists(select 1 from sysobjects where id=object_id('t'))\n"
        "  create table t(id int identity(1,1), a varchar(10))\n"
        "if (select count(*) from t) = 0\n"
        "begin\n  insert into t(a) values('first');\n  insert into t(a) values('second')\nend\n"
        "else\n  insert into t(a) values('again')");
    t.db().execute(
        QStringLiteral("exec sp_executesql N'%1'").arg(QString(script).replace(u'\'', QStringLiteral("''"))));
    t.db().execute(script);
    auto r = t.query(QStringLiteral("select a from t order by id"));
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[2][0].toString(), QStringLiteral("again"));
    EXPECT_EQ(t.scalar(QStringLiteral("if 1=0 select 'a' else select 'b'")).toString(), QStringLiteral("b"));
}

} // namespace

namespace {

TEST(Statements, XactAbortEndsTheTransactionWithTheBatch) {
    TempDatabase t;
    t.db().execute(QStringLiteral("create table t(id int identity(1,1), a varchar(10))\n"
                                  "create unique index ix_t_a on t(a)\n"
                                  "insert into t(a) values('old')"));
    const QString failing = QStringLiteral("begin tran\ndelete from t\ninsert into t(a) values('new')\n"
                                           "insert into t(a) values('new')\ncommit tran");
    // Off (the default): the batch stops, the transaction stays open until the session ends it.
    EXPECT_THROW(t.db().execute(failing), SqlError);
    t.db().execute(QStringLiteral("rollback"));
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t where a='old'")).toInt(), 1);
    // On: the failing statement rolls the whole transaction back, the next batch starts afresh.
    EXPECT_THROW(t.db().execute(QStringLiteral("SET XACT_ABORT ON\n") + failing), SqlError);
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t where a='old'")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    t.db().execute(QStringLiteral("begin tran\ninsert into t(a) values('next')\ncommit tran"));
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    // The setting lasts for the session, like SQL Server's options, until it is switched off.
    EXPECT_THROW(t.db().execute(failing), SqlError);
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
    t.db().execute(QStringLiteral("SET XACT_ABORT OFF"));
    EXPECT_THROW(t.db().execute(failing), SqlError);
    t.db().execute(QStringLiteral("rollback"));
}

} // namespace
