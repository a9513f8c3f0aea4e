// The statements the client sends, run against the demo database: sign-in lookups, the list of
// each warehouse-in state and container status with the designed counts, details and lookups.
#include "appserver/demo/demodatabase.h"
#include "demotestdb.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qadrex::demo;
using namespace qadrex::demo::test;

namespace {

// Keeps one DemoTestDb for the whole suite, so every test here only reads. The write test at the
// end of the file builds its own database, which keeps the designed counts below unchanged.
class DemoQueriesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite and builds the database for testToday(). If the
    // file cannot be opened, the constructor throws and the suite cannot run.
    static void SetUpTestSuite() { s_db = new DemoTestDb(); }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    // A statement that SQLite rejects throws inside query instead of counting as zero rows, so a
    // broken text shows up as an error and not as a wrong count.
    static int count(const QString& sql) { return int(s_db->query(sql).rows.size()); }
    static DemoTestDb* s_db;
};
DemoTestDb* DemoQueriesTest::s_db = nullptr;

// These ids are pasted verbatim inside "hdid in(...)", so they must stay plain comma-separated
// numbers.
const QString kFamily1 = QStringLiteral("1,3,4"); // forwarder 1 and its two sub-forwarders
// Forwarder 2 and its single sub-forwarder 5, matching the sub-forwarder lists checked in
// SignInListsTheSubForwarders.
const QString kFamily2 = QStringLiteral("2,5");

// The warehouse-in list query of each state, as the main window builds it.
QString inListQuery(const QString& state, const QDate& from, const QDate& to, const QString& ids) {
    // Dates are compared as text. The lower bound is the bare day, which sorts before any time on
    // that day, and the upper bound gets 23:59:59 appended so late entries on the end date stay
    // inside. For 1 March 2024 the range is '2024-03-01' to '2024-03-01 23:59:59'.
    const QString d1 = dayText(from);
    const QString d2 = dayText(to) + QStringLiteral(" 23:59:59");
    QString sql;
    // The first state filters on yjrq with jcqr=0, and the next three filter on jcrq with jcqr=1,
    // split by kcjs>0 against kcjs=0. "预配和库存" is the union of the "预配" and "库存" conditions. Any
    // other text falls through to the last branch, which the tests reach with "全部" and which
    // ignores jcqr and kcjs.
    if (state == QStringLiteral("预配"))
        sql = QStringLiteral("select * from vwjc2 where yjrq between '%1' and '%2' and jcqr=0");
    else if (state == QStringLiteral("进仓"))
        sql = QStringLiteral("select * from vwjc2 where jcrq between '%1' and '%2' and jcqr=1");
    else if (state == QStringLiteral("库存"))
        sql = QStringLiteral("select * from vwjc2 where jcrq between '%1' and '%2' and jcqr=1 and kcjs>0");
    else if (state == QStringLiteral("出仓"))
        sql = QStringLiteral("select * from vwjc2 where jcrq between '%1' and '%2' and jcqr=1 and kcjs=0");
    else if (state == QStringLiteral("预配和库存"))
        sql = QStringLiteral(
            "select * from vwjc2 where ((yjrq between '%1' and '%2' and jcqr=0)or(jcrq between "
            "'%1' and '%2' and jcqr=1 and kcjs>0))");
    else
        sql = QStringLiteral(
            "select * from vwjc2 where ((yjrq between '%1' and '%2')or(jcrq between '%1' and '%2'))");
    // arg replaces every %1 and %2, so the union forms that repeat the placeholders get both
    // bounds filled. The family filter and the ordering are appended afterwards and are the same
    // for every state.
    return sql.arg(d1, d2) + QStringLiteral(" and hdid in(") + ids + QStringLiteral(") order by yjrq");
}

// The container list query of each status with the date kind 预配日期.
QString outListQuery(const QString& status, const QString& dateColumn, const QDate& day, const QString& ids) {
    // status is raw SQL spliced in, either empty or a leading " and xhzt..." condition. The same
    // day fills both bounds of whichever date column is named.
    return QStringLiteral(
               "select * from vwxh where %1 between '%2' and '%3 23:59:59' and (xhlb='装箱出仓' or "
               "xhlb='提货出仓')%4 and hdid in(%5) order by xhzt,jcrq")
        .arg(dateColumn, dayText(day), dayText(day), status, ids);
}

} // namespace

// The alias mm shifts the password into the fourth column, which is why the checks read index 3
// for the password and index 2 for the name. Each demo account must match exactly one wlh row.
TEST_F(DemoQueriesTest, SignInFindsEachAccountWithItsPassword) {
    for (const DemoAccount& account : demoAccounts()) {
        const QueryResult result = s_db->query(
            QStringLiteral("select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='%1'").arg(account.user));
        ASSERT_EQ(result.rows.size(), 1) << account.user.toStdString();
        EXPECT_EQ(result.columns, (QStringList{"wlhid", "dm", "mc", "mm", "ppu"}));
        EXPECT_EQ(result.rows.at(0).at(3).toString(), account.password); // compared exactly by the client
        EXPECT_EQ(result.rows.at(0).at(2).toString(), account.forwarderName);
        // the account name is found whatever its letter case, as on SQL Server
        EXPECT_EQ(count(QStringLiteral("select wlhid from wlh where ppu='%1'").arg(account.user.toUpper())),
                  1);
    }
    // An unknown user name must give an empty result, not an error.
    EXPECT_EQ(count(QStringLiteral("select wlhid,dm,mc,ppp mm,ppu from wlh where ppu='nobody'")), 0);
}

TEST_F(DemoQueriesTest, SignInListsTheSubForwarders) {
    struct Case {
        int forwarder;
        QList<qint64> subIds;
    };
    for (const Case& c : {Case{1, {3, 4}}, Case{2, {5}}}) {
        const QueryResult result =
            s_db->query(QStringLiteral("select wlhid2,wlh.mc from wlhcx,wlh where "
                                       "wlhcx.wlhid2=wlh.wlhid and wlhid1=%1 order by mc")
                            .arg(c.forwarder));
        QList<qint64> ids;
        for (const QVariantList& row : result.rows)
            ids.append(row.at(0).toLongLong());
        // The query orders by name, not by id, so the ids are sorted before they are compared with
        // the ascending expected lists.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.subIds) << c.forwarder;
    }
    const QueryResult params =
        s_db->query(QStringLiteral("select * from sys_params where dm='rsql_allxhzt'"));
    ASSERT_EQ(params.rows.size(), 1);
    // The column v is looked up by name because select * gives it no fixed position.
    EXPECT_EQ(params.rows.at(0).at(params.columns.indexOf(QStringLiteral("v"))).toString(),
              QStringLiteral("是"));
}

// The counts fit together. For family 1, "预配和库存" gives 7 = 3 ("预配") + 4 ("库存"), and "进仓" gives 5 =
// 4 ("库存") + 1 ("出仓"). Family 2 follows the same pattern: 3 = 1 + 2 and 3 = 2 + 1.
TEST_F(DemoQueriesTest, TodaysWarehouseInListHasTheDesignedCountPerState) {
    struct Case {
        const char* state;
        int family1;
        int family2;
    };
    const Case cases[] = {
        {"预配", 3, 1}, {"进仓", 5, 3}, {"库存", 4, 2}, {"出仓", 1, 1}, {"预配和库存", 7, 3}, {"全部", 9, 4},
    };
    const QDate today = testToday();
    for (const Case& c : cases) {
        // The state names are UTF-8 literals, and they must become QString to match the
        // comparisons inside inListQuery.
        const QString state = QString::fromUtf8(c.state);
        EXPECT_EQ(count(inListQuery(state, today, today, kFamily1)), c.family1) << c.state;
        EXPECT_EQ(count(inListQuery(state, today, today, kFamily2)), c.family2) << c.state;
    }
    // a forwarder's own name narrows the list to its records only
    EXPECT_EQ(
        count(QStringLiteral("select * from vwjc2 where yjrq between '%1' and '%1 23:59:59' and jcqr=0 and "
                             "hd='远航货代宁波分公司' order by yjrq")
                  .arg(dayText(today))),
        1);
}

TEST_F(DemoQueriesTest, HistoryFillsWiderRanges) {
    const QDate today = testToday();
    // The generated history must give more than 20 "出仓" records over the past 30 days, and more
    // "库存" records over 60 days than on today alone.
    const int month = count(inListQuery(QStringLiteral("出仓"), today.addDays(-30), today, kFamily1));
    EXPECT_GT(month, 20);
    EXPECT_GT(count(inListQuery(QStringLiteral("库存"), today.addDays(-60), today, kFamily1)),
              count(inListQuery(QStringLiteral("库存"), today, today, kFamily1)));
    // the list reads typed rows: dates as text the server converts, flags and pieces as numbers
    const QueryResult rows = s_db->query(inListQuery(QStringLiteral("全部"), today, today, kFamily1));
    // Column positions are found by name because the list query uses select *.
    const int jcrq = int(rows.columns.indexOf(QStringLiteral("jcrq")));
    const int jcqr = int(rows.columns.indexOf(QStringLiteral("jcqr")));
    for (const QVariantList& row : rows.rows) {
        // A null jcrq is allowed because the "全部" list also takes rows matched only by yjrq. Any
        // other jcrq value must be text of exactly the form yyyy-MM-dd hh:mm:ss, which is the form
        // the between bounds compare against.
        EXPECT_TRUE(row.at(jcrq).isNull() ||
                    row.at(jcrq).toString().contains(
                        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));
        // jcqr must be stored as an SQLite integer, which query turns into qint64 (LongLong).
        EXPECT_EQ(row.at(jcqr).typeId(), QMetaType::LongLong);
    }
}

// Today's only arrival after 23:00 is at 23:30:00, and the range bound ending at 23:59:59 must
// include it. With the bare day as the upper bound, '2024-03-01' would sort before '2024-03-01
// 23:30:00' and the row would be lost.
TEST_F(DemoQueriesTest, LateArrivalOnTheEndDateIsInsideTheRange) {
    const QDate today = testToday();
    const QueryResult late =
        s_db->query(QStringLiteral("select jcrq from vwjc2 where jcrq between '%1' and '%1 "
                                   "23:59:59' and jcqr=1 and jcrq>'%1 23:00:00'")
                        .arg(dayText(today)));
    ASSERT_EQ(late.rows.size(), 1);
    EXPECT_EQ(late.rows.at(0).at(0).toString(), dayText(today) + QStringLiteral(" 23:30:00"));
}

// For family 1, statuses 1 to 5 add up to 6 of the 7 containers, and "xhzt<=3" gives 4 instead of
// 1+1+1 = 3, so one container has a status below 1. For family 2, the two containers are one of
// status 1 and one of status 3.
TEST_F(DemoQueriesTest, TodaysContainersCoverEveryStatus) {
    struct Case {
        const char* condition;
        int family1;
        int family2;
    };
    const Case cases[] = {
        {"", 7, 2},
        {" and xhzt<=3", 4, 2},
        {" and xhzt=1", 1, 1},
        {" and xhzt=2", 1, 0},
        {" and xhzt=3", 1, 1},
        {" and xhzt=4", 1, 0},
        {" and xhzt=5", 2, 0},
    };
    const QDate today = testToday();
    for (const Case& c : cases) {
        const QString status = QString::fromUtf8(c.condition);
        EXPECT_EQ(count(outListQuery(status, QStringLiteral("yprq"), today, kFamily1)), c.family1)
            << c.condition;
        EXPECT_EQ(count(outListQuery(status, QStringLiteral("yprq"), today, kFamily2)), c.family2)
            << c.condition;
    }
    // The date column alone changes the set. With no status filter, family 1 has 7 containers by
    // yprq but fewer by these other columns.
    EXPECT_EQ(count(outListQuery({}, QStringLiteral("jcrq"), today, kFamily1)), 5);
    EXPECT_EQ(count(outListQuery({}, QStringLiteral("zxrq"), today, kFamily1)), 4);
    EXPECT_EQ(count(outListQuery({}, QStringLiteral("ccrq"), today, kFamily1)), 2);
}

TEST_F(DemoQueriesTest, ContainersHaveLinesFromTheirRecords) {
    const QueryResult containers =
        s_db->query(outListQuery({}, QStringLiteral("yprq"), testToday(), kFamily1));
    const int xhid = int(containers.columns.indexOf(QStringLiteral("xhid")));
    const int xhzt = int(containers.columns.indexOf(QStringLiteral("xhzt")));
    // A container of status 0 must have no vwcc lines, and a container of any other status must
    // have at least one.
    for (const QVariantList& container : containers.rows) {
        const QueryResult lines =
            s_db->query(QStringLiteral("select * from vwcc where xhid=%1 order by x,tdh")
                            .arg(container.at(xhid).toLongLong()));
        if (container.at(xhzt).toInt() == 0)
            EXPECT_TRUE(lines.rows.isEmpty());
        else
            EXPECT_FALSE(lines.rows.isEmpty()) << "status " << container.at(xhzt).toInt();
    }
    // No line may carry xhid 0.
    EXPECT_EQ(count(QStringLiteral("select * from vwcc where xhid=0")), 0);
    // every line's record is found again by its job number, as the out detail window reads it
    EXPECT_EQ(count(QStringLiteral("select * from vwcc where zyh not in (select zyh from vwjc)")), 0);
}

TEST_F(DemoQueriesTest, ContainerSearchesFindTheLoadedRecord) {
    // The job number and bill of record 8 are read from the database rather than written here, so
    // the searches follow the generated data.
    const QString number = s_db->scalar(QStringLiteral("select jcbh from jc where jcid=8")).toString();
    const QString bill = s_db->scalar(QStringLiteral("select tdh from cc where jcid=8")).toString();
    const QString tail =
        QStringLiteral(" and (xhlb='装箱出仓' or xhlb='提货出仓') and hdid in(1,3,4) order by xhzt,jcrq");
    // The number is lower-cased before it is matched, so any letters in jcbh must compare without
    // regard to case. Each search form must find exactly one container of family 1.
    EXPECT_EQ(count(QStringLiteral("select * from vwxh where xhzt>0 and exists(select xhid from cc,jc where "
                                   "jc.jcid=cc.jcid and cc.xhid=vwxh.xhid and jcbh='%1')")
                        .arg(number.toLower()) +
                    tail),
              1);
    EXPECT_EQ(count(QStringLiteral("select * from vwxh where xhzt>0 and exists(select xhid from cc where "
                                   "cc.xhid=vwxh.xhid and tdh='%1')")
                        .arg(bill) +
                    tail),
              1);
    // SQLite joins text with || where the client's T-SQL text uses +, as in the T-SQL test. Record
    // 8 must appear on exactly one vwzxd row.
    const QueryResult carried =
        s_db->query(QStringLiteral("select *,ywm||'/'||hc as cmhc from vwzxd where jcid=8 "
                                   "order by ccrq,xh"));
    ASSERT_EQ(carried.rows.size(), 1);
}

TEST_F(DemoQueriesTest, PalletsAddUpToTheirRecordInBothWaysOfCounting) {
    EXPECT_EQ(count(QStringLiteral("select distinct tjcountfs from jchw")), 3); // 按托, 按件 and none
    // Only confirmed records (jcqr=1) are checked, and more than 50 of them must exist so the loop
    // covers the history.
    const QueryResult records = s_db->query(QStringLiteral("select jcid,js,kcjs,mz,tj from jc where jcqr=1"));
    ASSERT_GT(records.rows.size(), 50);
    for (const QVariantList& record : records.rows) {
        // ts_kcjs is pieces minus pieces out. Under '按托', ts_zl and ts_tj are already totals;
        // otherwise they are multiplied by ts_js. For example, 4 pieces at 2.5 give a zzl of 10,
        // but stay 2.5 under '按托'. A null tjcountfs also takes the else branch.
        const QueryResult pallets = s_db->query(
            QStringLiteral(
                "select *,ts_js-ts_ccjs as ts_kcjs,(c||'×'||k||'×'||g)as ckg,case when tjcountfs='按托' "
                "then ts_zl else ts_js*ts_zl end as zzl,case when tjcountfs='按托' then ts_tj else "
                "ts_js*ts_tj end as ztj from jchw where jcid=%1 order by th")
                .arg(record.at(0).toLongLong()));
        const int kc = int(pallets.columns.indexOf(QStringLiteral("ts_kcjs")));
        const int js = int(pallets.columns.indexOf(QStringLiteral("ts_js")));
        const int zzl = int(pallets.columns.indexOf(QStringLiteral("zzl")));
        const int ztj = int(pallets.columns.indexOf(QStringLiteral("ztj")));
        qint64 pieces = 0, stock = 0;
        double kg = 0, m3 = 0;
        for (const QVariantList& pallet : pallets.rows) {
            pieces += pallet.at(js).toLongLong();
            stock += pallet.at(kc).toLongLong();
            kg += pallet.at(zzl).toDouble();
            m3 += pallet.at(ztj).toDouble();
        }
        // Each failure below is tagged with the jcid of the record being checked.
        SCOPED_TRACE(record.at(0).toLongLong());
        EXPECT_EQ(pieces, record.at(1).toLongLong());
        EXPECT_EQ(stock, record.at(2).toLongLong());
        // A tolerance of 0.05 is used because floating-point sums over many pallets need not equal
        // the stored figure bit for bit.
        EXPECT_NEAR(kg, record.at(3).toDouble(), 0.05);
        EXPECT_NEAR(m3, record.at(4).toDouble(), 0.05);
    }
}

TEST_F(DemoQueriesTest, PhotoCountsSeparateKindsAndPublishing) {
    struct Case {
        int id;
        int kind;
        int published;
    };
    // record 4 and container 4 share the id; the kind keeps their photos apart
    for (const Case& c : {Case{4, 0, 2}, Case{4, 1, 2}, Case{5, 0, 1}, Case{6, 0, 1}, Case{1, 0, 0}}) {
        // Only rows with published=1 are counted. Id 4 has 2 published photos of each kind, and id
        // 1 has none.
        EXPECT_EQ(
            s_db->scalar(QStringLiteral("select count(1) from picture where lb=%1 and published=1 and id=%2")
                             .arg(c.kind)
                             .arg(c.id))
                .toInt(),
            c.published)
            << c.id << "/" << c.kind;
    }
    // The ordered select * form must give the same count as the count(1) form.
    EXPECT_EQ(
        count(QStringLiteral("select * from picture where id=4 and published=1 and lb=0 order by pictureid")),
        2);
}

TEST_F(DemoQueriesTest, LookupsOfThePackingListPrint) {
    EXPECT_EQ(s_db->scalar(QStringLiteral("select value from iso where mc='cc'")).toString(),
              QStringLiteral("KTL/QR-7.5-03"));
    // The highest number is computed by casting bh to int, so leading zeros in the stored text do
    // not affect the order.
    EXPECT_EQ(
        s_db->scalar(QStringLiteral("select max(cast(bh as int)) as bh from vwiso where mc='cc'")).toInt(),
        41);
    // The lower-case ywm still finds its row, so this lookup must ignore letter case.
    EXPECT_EQ(s_db->scalar(QStringLiteral("select dm from gk where ywm='los angeles'")).toString(),
              QStringLiteral("USLAX"));
    // When an ywm is not found, scalar returns an invalid (null) value instead of empty text.
    EXPECT_TRUE(s_db->scalar(QStringLiteral("select dm from gk where ywm='SYDNEY'")).isNull());
    EXPECT_EQ(
        s_db->scalar(QStringLiteral("select lxr from wlhlxr where wlhid=1 and lxr<>'' limit 1")).toString(),
        QStringLiteral("张伟"));
    const QueryResult print = s_db->query(QStringLiteral("select * from vwxhprint where xhid=2"));
    ASSERT_EQ(print.rows.size(), 1);
    EXPECT_EQ(print.rows.at(0).at(print.columns.indexOf(QStringLiteral("xhgdm"))).toString(),
              QStringLiteral("DEHAM"));
    // The template must have exactly 2 rows with preaded '头'.
    EXPECT_EQ(count(QStringLiteral(
                  "select * from pp2string where lb='装箱单' and mc='装箱单(模板)' and preaded='头'")),
              2);
}

TEST_F(DemoQueriesTest, PackingListPlanPrintsTheContainerChargesBelow) {
    // Follows the same chain the print plan reads: the pp2 plan id, then its single pp4att
    // attachment, then the link row whose db1 names the table, then the pp1 aliases ordered by sx.
    // The last step selects those aliases from db1 for container 4.
    const qint64 plan =
        s_db->scalar(QStringLiteral("select pp2id from pp2 where lb='装箱单' and mc='标准装箱单' and "
                                    "dynamiced=0"))
            .toLongLong();
    const QueryResult attachments = s_db->query(
        QStringLiteral(
            "select pp4att.attmc,pp4att.x,pp4att.excelcol from pp2,pp4att where "
            "pp2.parentpp2id=pp4att.pp2id and pp2.mc=pp4att.attmc and pp2.parentpp2id=%1 order by pp4att.x")
            .arg(plan));
    ASSERT_EQ(attachments.rows.size(), 1);
    const QString name = attachments.rows.at(0).at(0).toString();
    const QueryResult link = s_db->query(
        QStringLiteral(
            "select db1,db2,masterfield,detailfield,masterfield2,detailfield2,masterfield3,detailfield3 "
            "from pp4att,pp2 where pp4att.pp2id=pp2.pp2id and pp2.lb='装箱单' and pp4att.attmc='%1' and "
            "pp2.dynamiced=0")
            .arg(name));
    ASSERT_EQ(link.rows.size(), 1);
    QStringList keys;
    // The aliases come out in sx order and are joined with commas to form the select list below.
    for (const QVariantList& column :
         s_db->query(QStringLiteral(
                         "select alias from pp1 where lb='装箱单' and mc='%1' and dynamiced=2 order by sx")
                         .arg(name))
             .rows)
        keys.append(column.at(0).toString());
    ASSERT_FALSE(keys.isEmpty());
    // container 4 is stuffed today; its warehouse charge ("jc") stays out of the packing list
    EXPECT_EQ(count(QStringLiteral("select %1 from %2 where xhid=4 and fylb='xh'")
                        .arg(keys.join(QLatin1Char(',')), link.rows.at(0).at(0).toString())),
              3);
    // Container 4 has 4 charges of all kinds against 3 of kind 'xh', so exactly one of its charges
    // is of another kind.
    EXPECT_EQ(count(QStringLiteral("select * from vwxhfy where xhid=4")), 4);
}

TEST(DemoQueriesWrites, ClientWritesLandWhereTheyAreReadAgain) {
    // This test builds its own database so its writes cannot change what the shared suite reads.
    DemoTestDb db;
    // account change: the update names table hd, sign-in reads wlh
    db.execute(QStringLiteral("update hd set ppu='newname',ppp='NewPass1' where wlhid=1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select ppp mm from wlh where ppu='newname'")).toString(),
              QStringLiteral("NewPass1"));
    // Once the update is made, the old account name must no longer match any row.
    EXPECT_EQ(db.query(QStringLiteral("select * from wlh where ppu='yuanhang'")).rows.size(), 0);
    // packing-list numbers and the script log take rows with generated keys
    db.execute(QStringLiteral("insert into isobh(isoid,bh) values(1,'0000042')"));
    // Before the insert the highest number was 41, as LookupsOfThePackingListPrint shows;
    // '0000042' casts to 42 and becomes the new maximum.
    EXPECT_EQ(db.scalar(QStringLiteral("select max(cast(bh as int)) as bh from vwiso where mc='cc'")).toInt(),
              42);
    // The insert gave no rq, yet rq must come back non-null, so the table fills it in itself.
    EXPECT_FALSE(db.scalar(QStringLiteral("select rq from isobh where bh='0000042'")).isNull());
    db.execute(
        QStringLiteral("insert into sqlexe(version,rq,cmp,v) values(7,'2024-03-01 10:00:00','PC1','go')"));
    // The first inserted row gets key 1, which also shows that sqlexe starts empty in the demo
    // database.
    EXPECT_EQ(db.scalar(QStringLiteral("select sqlexeid from sqlexe where version=7")).toInt(), 1);
    db.execute(QStringLiteral("insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) "
                              "values('装箱单','标准装箱单','','1','[cols]','第1页','',1,0)"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pp2string where col='[cols]'")).toInt(), 1);
    // sqlexename must hold exactly this one row.
    EXPECT_EQ(db.query(QStringLiteral("select * from sqlexename")).rows,
              (QList<QVariantList>{{QStringLiteral("qadrex_q"), QStringLiteral("qadrex")}}));
}
