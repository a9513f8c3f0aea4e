// The client's own statement texts (SQL Server dialect) run through the server's T-SQL layer on
// the demo database: they must be accepted and return rows with the expected field types.
#include "appserver/demo/demodatabase.h"
#include "appserver/sql/tsqldatabase.h"
#include "demotestdb.h"
#include "protocol/datapacket.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::demo;
using namespace qadrex::demo::test;
using protocol::FieldDef;
using protocol::FieldType;

namespace {

/** Collects the rows of a packet as variants. */
class RowCollector : public protocol::DataPacketVisitor {
public:
    // onFields sets the field list and onRowBegin sizes each row from it, so the field list must
    // arrive before any row does.
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    void onFields(const QList<FieldDef>& f) override { fields = f; }
    // Each row starts with one invalid QVariant per field. onNull leaves that value in place, so
    // null cells stay invalid.
    void onRowBegin() override { rows.append(QVariantList(fields.size())); }
    void onNull(int) override {}
    // Each cell callback writes into the last row started, at its column index.
    void onInt(int column, std::int64_t value) override { rows.last()[column] = qint64(value); }
    void onDouble(int column, double value) override { rows.last()[column] = value; }
    void onBool(int column, bool value) override { rows.last()[column] = value; }
    void onText(int column, QByteArrayView utf8) override {
        rows.last()[column] = QString::fromUtf8(utf8.data(), utf8.size());
    }
    void onBytes(int column, QByteArrayView bytes) override { rows.last()[column] = bytes.toByteArray(); }
};

// The suite shares one demo file and one T-SQL database opened on that file's path.
class DemoTsqlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_file = new DemoTestDb();
        // release moves ownership into the raw pointer. TearDownTestSuite then deletes s_db before
        // s_file, so the database is closed before the temporary folder holding its file goes
        // away.
        s_db = tsql::Database::open(s_file->path()).release();
    }
    static void TearDownTestSuite() {
        delete s_db;
        delete s_file;
    }
    // Every query takes the full path a client reply takes: a cursor, then DataPacketWriter, then
    // readDataPacket into a RowCollector. The fields are set again from the cursor afterwards, so
    // the types checked are the ones the cursor reports.
    static RowCollector run(const QString& sql) {
        std::unique_ptr<tsql::Cursor> cursor = s_db->query(sql);
        protocol::DataPacketWriter writer(cursor->fields());
        cursor->fetch(0, writer);
        RowCollector rows;
        protocol::readDataPacket(writer.finish(false), rows);
        rows.fields = cursor->fields();
        return rows;
    }
    // Field names are matched without regard to case. A missing field records a failure and
    // returns Blob, a type no check here expects, so the comparison that follows fails as well.
    static FieldType typeOf(const RowCollector& rows, const QString& name) {
        for (const FieldDef& field : rows.fields)
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return field.type;
        ADD_FAILURE() << "no field " << name.toStdString();
        return FieldType::Blob;
    }
    static DemoTestDb* s_file;
    static tsql::Database* s_db;
};
DemoTestDb* DemoTsqlTest::s_file = nullptr;
tsql::Database* DemoTsqlTest::s_db = nullptr;

} // namespace

// The SQL Server catalog forms the client uses, such as sysobjects, object_id and syscolumns, must
// be answered on the demo schema, with one row for each object found.
TEST_F(DemoTsqlTest, SignInStatements) {
    const RowCollector account =
        run(QStringLiteral("select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='yuanhang'"));
    ASSERT_EQ(account.rows.size(), 1);
    EXPECT_EQ(typeOf(account, QStringLiteral("wlhid")), FieldType::Integer);
    EXPECT_EQ(typeOf(account, QStringLiteral("mm")), FieldType::String);
    EXPECT_EQ(account.rows.at(0).at(3).toString(), demoAccounts().at(0).password);
    EXPECT_EQ(run(QStringLiteral("select 1 from sysobjects where id=object_id('wlhcx')")).rows.size(), 1);
    EXPECT_EQ(
        run(QStringLiteral("select wlhid2,wlh.mc from wlhcx,wlh where wlhcx.wlhid2=wlh.wlhid and wlhid1=1 "
                           "order by mc"))
            .rows.size(),
        2);
    EXPECT_EQ(run(QStringLiteral("select * from sys_params where dm='rsql_allxhzt'")).rows.size(), 1);
    EXPECT_EQ(run(QStringLiteral("select 1 from sysobjects where id=object_id('sqlexename')")).rows.size(),
              1);
    EXPECT_EQ(
        run(QStringLiteral("select 1 from syscolumns where id=object_id('sqlexe') and name='v'")).rows.size(),
        1);
}

// These are the same six conditions as inListQuery in the SQLite test, with family 1's counts.
// This test also checks the reported types: jcqr comes back as Boolean here, while the plain
// SQLite read in the other test gets it as an integer.
TEST_F(DemoTsqlTest, MainListQueriesReturnTypedRows) {
    const QString day = dayText(testToday());
    struct Case {
        const char* where;
        int rows;
    };
    // the six states of the warehouse-in list, for forwarder 1 and its sub-forwarders, today
    const Case cases[] = {
        {"yjrq between '%1' and '%1 23:59:59' and jcqr=0", 3},
        {"jcrq between '%1' and '%1 23:59:59' and jcqr=1", 5},
        {"jcrq between '%1' and '%1 23:59:59' and jcqr=1 and kcjs>0", 4},
        {"jcrq between '%1' and '%1 23:59:59' and jcqr=1 and kcjs=0", 1},
        {"((yjrq between '%1' and '%1 23:59:59' and jcqr=0)or(jcrq between '%1' and '%1 23:59:59' and jcqr=1 "
         "and "
         "kcjs>0))",
         7},
        {"((yjrq between '%1' and '%1 23:59:59')or(jcrq between '%1' and '%1 23:59:59'))", 9},
    };
    for (const Case& c : cases) {
        const RowCollector rows =
            run(QStringLiteral("select * from vwjc2 where ") + QString::fromUtf8(c.where).arg(day) +
                QStringLiteral(" and hdid in(1,3,4) order by yjrq"));
        EXPECT_EQ(rows.rows.size(), c.rows) << c.where;
        EXPECT_EQ(typeOf(rows, QStringLiteral("jcid")), FieldType::Integer);
        EXPECT_EQ(typeOf(rows, QStringLiteral("yjrq")), FieldType::DateTime);
        EXPECT_EQ(typeOf(rows, QStringLiteral("jcqr")), FieldType::Boolean);
        EXPECT_EQ(typeOf(rows, QStringLiteral("js")), FieldType::Integer);
        EXPECT_EQ(typeOf(rows, QStringLiteral("mz")), FieldType::Float);
        EXPECT_EQ(typeOf(rows, QStringLiteral("hd")), FieldType::String);
        EXPECT_EQ(typeOf(rows, QStringLiteral("bzcc")), FieldType::Memo);
    }
    const RowCollector out =
        run(QStringLiteral("select * from vwxh where yprq between '%1' and '%1 23:59:59' and "
                           "(xhlb='装箱出仓' or xhlb='提货出仓') and hdid in(1,3,4) order by "
                           "xhzt,jcrq")
                .arg(day));
    // The result must match the unfiltered yprq count of family 1 in the SQLite test.
    EXPECT_EQ(out.rows.size(), 7);
    EXPECT_EQ(typeOf(out, QStringLiteral("sfjg")), FieldType::Boolean);
    EXPECT_EQ(typeOf(out, QStringLiteral("khrq")), FieldType::DateTime);
}

TEST_F(DemoTsqlTest, DetailAndSearchStatements) {
    // These texts use the T-SQL dialect: + to join text, name=expression aliases, charindex and
    // top 1. Each must run and return at least one row.
    const QStringList statements{
        QStringLiteral("select *,ywm+'/'+hc as cmhc from vwzxd where jcid=8 order by ccrq,xh"),
        QStringLiteral(
            "select *,ts_js-ts_ccjs as ts_kcjs,(c+'×'+k+'×'+g)as ckg,zzl=case when tjcountfs='按托' then "
            "ts_zl else ts_js*ts_zl end,ztj=case when tjcountfs='按托' then ts_tj else ts_js*ts_tj end "
            "from jchw where jcid=7 order by th"),
        QStringLiteral("select * from vwxh where charindex('MSKU',xh)>0 and xhzt>0  and (xhlb='装箱出仓' or "
                       "xhlb='提货出仓') and hdid in(1,3,4) order by xhzt,jcrq"),
        QStringLiteral(
            "select jcbh,hd,ts,lf,hwmc,bzgg,bzcc,kcjs,kcmz,kctj,wybh,mt,bz2,ckh,ckw,ckl,hz,hh,jcrq from "
            "vwjc where zyh='ZY2402290008'"),
        QStringLiteral("select top 1 * from wlhlxr where wlhid=1 and lxr<>''"),
        QStringLiteral("select * from vwxhprint where xhid=2"),
        QStringLiteral("select count(1) from picture where lb=0 and published=1 and id=4"),
        QStringLiteral("select max(cast(bh as int)) as bh from vwiso where mc='cc'"),
        QStringLiteral("select distinct(mc) from pp2 where lb='进仓托打印' and dynamiced=0 order by mc"),
    };
    for (const QString& sql : statements) {
        RowCollector rows;
        // ASSERT stops at the first statement that throws, and the failure message names that
        // statement.
        ASSERT_NO_THROW(rows = run(sql)) << sql.toStdString();
        EXPECT_FALSE(rows.rows.isEmpty()) << sql.toStdString();
    }
    const RowCollector charges =
        run(QStringLiteral("select fymc,sl,dj,je,bz from vwxhfy where xhid=4 and fylb='xh'"));
    EXPECT_EQ(charges.rows.size(), 3);
    // The charge amount je must be reported as Currency, not Float.
    EXPECT_EQ(typeOf(charges, QStringLiteral("je")), FieldType::Currency);
    // statements.at(1) is the pallet query; its ckg, joined from c, k and g with +, must come back
    // as String.
    const RowCollector pallets = run(statements.at(1));
    EXPECT_EQ(typeOf(pallets, QStringLiteral("ckg")), FieldType::String);
    // statements.at(6) counts published photos of kind 0 for id 4, and must give the same 2 as the
    // SQLite test.
    EXPECT_EQ(run(statements.at(6)).rows.at(0).at(0).toLongLong(), 2);
}

// Apart from the two final checks, this test only requires that each text is accepted.
TEST_F(DemoTsqlTest, StatementsOfUpdatesPlansAndLookupsRun) {
    // texts as the client sends them; each must be accepted on the demo schema
    const QStringList queries{
        QStringLiteral("select count(1) from newexe where lb='仓储管理(查询端)'"),
        QStringLiteral("select top 1 version from newexe where lb='仓储管理(查询端)'"),
        QStringLiteral(
            "select top 1 fl from newexe where lb='仓储管理(查询端)' and newexeid-1>=0 order by newexeid-1"),
        QStringLiteral("select * from sqlexename"),
        QStringLiteral("select version from sqlexe"),
        QStringLiteral("select value from iso where mc='cc'"),
        QStringLiteral("select isoid from iso where mc='cc'"),
        QStringLiteral("select dm from gk where ywm='HAMBURG'"),
        QStringLiteral("select * from wlh where wlhid=1"),
        QStringLiteral("select * from wlh where ppu<>'yuanhang' and ppu='haitong'"),
        QStringLiteral("select lb,db1,db2 from pp4 where dynamiced=0 and (lb='货代进仓列表打印' or "
                       "lb='货代出仓列表打印' or "
                       "lb='装箱单' or lb='进仓托打印')"),
        QStringLiteral("select distinct(mc) from pp1 where lb='装箱单' and dynamiced=0 order by mc"),
        QStringLiteral(
            "select * from pp3 where lb='vwjc2' and not exists(select 1 from pp1 where lb='货代进仓列表打印' "
            "and mc='进仓明细表' and fieldlb=0 and pp1.alias=pp3.alias) order by field"),
        QStringLiteral("select * from pp3tb where lb='货代出仓列表打印' order by x"),
        QStringLiteral("select distinct(lf) from vwcc order by lf"),
        QStringLiteral("select top 1 fieldlb from pp1 where lb='装箱单' and mc='标准装箱单' and grouped=1 "
                       "and dynamiced=0"),
        QStringLiteral(
            "select fieldlb,wherestr from pp1 where lb='装箱单' and mc='标准装箱单' and fieldlb in(1,2,3,4) "
            "and dynamiced=0 group by fieldlb,wherestr order by fieldlb"),
        QStringLiteral(
            "select * from pp2string where lb='装箱单' and mc='装箱单(模板)'  and dynamiced=0 order by x"),
        QStringLiteral(
            "select convert(varchar(20),name) name from sysobjects  where xtype='v' and base_schema_ver>0 "
            "order by name"),
        QStringLiteral("select 1 from syscolumns where id=object_id('pp2string') and name='preaded'"),
        QStringLiteral("select jcbh,yjrq,jcrq,hd,hz,hwmc,hh,js,kcjs,mz,kcmz,tj,kctj,mt,bz2 from vwjc2 where "
                       "jcrq between "
                       "'2024-03-01' and '2024-03-01 23:59:59' and jcqr=1 and hdid in(1,3,4) order by yjrq"),
        QStringLiteral("select * from vwjc2 where  kcmz>=2.5 and hdid in(1,3,4) order by yjrq"),
    };
    for (const QString& sql : queries)
        EXPECT_NO_THROW(run(sql)) << sql.toStdString();
    const QStringList writes{
        QStringLiteral("insert into isobh(isoid,bh) values(1,'0000042')"),
        QStringLiteral("update hd set ppu='haitong2',ppp='Ht-9999' where wlhid=2"),
        QStringLiteral("insert into sqlexe(version,rq,cmp,v) values(3,getdate(),'PC-01','select 1')"),
        QStringLiteral("insert into pp2macro(pp2id,mc,macro) values(1,'宏1','Range(\"A1\").Select')"),
    };
    // The writes go through s_db->execute to the shared suite database, so their changes remain
    // for any test of this suite that runs later.
    for (const QString& sql : writes)
        EXPECT_NO_THROW(s_db->execute(sql)) << sql.toStdString();
    // The update names table hd, but sign-in reads wlh, and the new name must be found there.
    EXPECT_EQ(run(QStringLiteral("select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='haitong2'")).rows.size(),
              1);
    // '0000042' casts to 42, which becomes the new maximum, as in the SQLite write test.
    EXPECT_EQ(run(QStringLiteral("select max(cast(bh as int)) as bh from vwiso where mc='cc'"))
                  .rows.at(0)
                  .at(0)
                  .toInt(),
              42);
}
