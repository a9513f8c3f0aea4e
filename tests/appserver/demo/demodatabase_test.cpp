// The demo database's shape: views and columns the client reads, declared types, text collation,
// photos, print plans, and the refusal to overwrite an existing file.
#include "appserver/demo/demodatabase.h"
#include "demotestdb.h"
#include "protocol/errors.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qadrex::demo;
using namespace qadrex::demo::test;

namespace {

class DemoDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = new DemoTestDb(); }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    static DemoTestDb* s_db;
};
DemoTestDb* DemoDatabaseTest::s_db = nullptr;

// Kind of a declared type as the server's type mapping sees it: I integer, F float, D date,
// C currency, B boolean, S string, M memo, X bytes.
char typeKind(const QString& declared) {
    const QString type = declared.toUpper();
    if (type.isEmpty())
        return '?';
    if (type == QLatin1String("INT") || type == QLatin1String("INTEGER"))
        return 'I';
    if (type.startsWith(QLatin1String("DECIMAL")) || type == QLatin1String("FLOAT"))
        return 'F';
    if (type == QLatin1String("MONEY"))
        return 'C';
    if (type == QLatin1String("DATETIME"))
        return 'D';
    if (type == QLatin1String("BIT"))
        return 'B';
    if (type.contains(QLatin1String("CHAR(")))
        return 'S';
    if (type == QLatin1String("TEXT"))
        return 'M';
    if (type == QLatin1String("IMAGE"))
        return 'X';
    return '?';
}

struct ObjectColumns {
    const char* object;
    const char* columns;
};

// Every column each window, lookup or plan statement reads, per view or table.
const ObjectColumns kReadColumns[] = {
    {"vwjc2",
     "jcid jcbh yjrq jcrq jcqr hd hdid hz lf hwmc hh js kcjs mz kcmz jz tj kctj bzgg bzcc wybh ch mt ckh "
     "hth bz2 zyh hzdh driverdh ts ts2 ckw ckl"},
    {"vwjc", "jcbh hd ts lf hwmc bzgg bzcc kcjs kcmz kctj wybh mt bz2 ckh ckw ckl hz hh jcrq zyh"},
    {"vwxh",
     "xhid xhzt xhlb xh xx lf zwm ywm hc khrq fh js mz tj xs jczt cczt ch hd hdid yprq jcrq zxrq ccrq tdh "
     "xz hhx sbjjdh cd pz q w l c mtdm sfjg txdd xhxhg xhzzg"},
    {"vwcc", "xhid x jcbh lf hwmc js mz tj tdh xhg zzg bzgg wybh mt zyh ts bgdh out"},
    {"vwzxd", "jcid hd khrq ywm hc xh xx lf tdh fh js mz tj ccrq zxrq"},
    {"vwxhprint", "xhid xhgdm xh fh xx xs hd zwm ywm hc txdd mtdm tdh xhg zzg"},
    {"jchw",
     "jcid th ts_hwmc ts_hh ts_kh ts_color ts_cc ts_js ts_ccjs c k g ts_tj ts_zl tjcountfs charcode ts_ckh "
     "ts_ckw ts_ckl jchwbz"},
    {"cc", "xhid jcid tdh"},
    {"jc", "jcid jcbh"},
    {"picture", "pictureid id lb published x picry pictime srr srrq xgr xgrq"},
    {"picturedata", "pictureid data"},
    {"hd", "wlhid ppu ppp"},
    {"wlh", "wlhid dm mc ppp ppu"},
    {"wlhcx", "wlhid1 wlhid2"},
    {"wlhlxr", "wlhid lxr"},
    {"sys_params", "dm v"},
    {"iso", "isoid mc value"},
    {"isobh", "isoid bh"},
    {"vwiso", "mc bh"},
    {"gk", "dm ywm"},
    {"pp4",
     "lb db1 db2 masterfield detailfield masterfield2 detailfield2 masterfield3 detailfield3 dynamiced"},
    {"pp3", "lb field alias alias2"},
    {"pp3tb", "lb mc x tb fd intbname jgvalue1 jgvalue2"},
    {"pp2",
     "pp2id lb mc paper ori leftmargin rightmargin topmargin bottommargin orderstr_ywm orderstr_zwm xed "
     "detaillist detailwherestr masterwherestr font0 font1 font2 mastergroup onlydetailed masterdisplay tt "
     "dynamiced parentpp2id usersql"},
    {"pp1",
     "pp1id lb mc sx field width alias alias2 grouped display displayformat sumfs align wraped flhzed flhzmc "
     "font merged userfunc userstr wherestr fieldlb mergefs mergefield dynamiced"},
    {"pp2macro", "pp2macroid mc pp2id macro"},
    {"pp2hz", "lb mc field sm value x dynamiced"},
    {"pp2string", "lb mc preaded row col value font x dynamiced"},
    {"pp4att", "pp4attid pp2id attmc x db1 db2 excelcol masterfield detailfield masterfield2 detailfield2 "
               "masterfield3 detailfield3"},
    {"newexe", "newexeid lb fl version checksum"},
    {"sqlexe", "sqlexeid version rq cmp sm v"},
    {"sqlexename", "lb mc"},
    {"vwxhfy", "xhid fylb fymc je"},
};

} // namespace

TEST_F(DemoDatabaseTest, EveryObjectHasTheColumnsTheClientReads) {
    for (const ObjectColumns& object : kReadColumns) {
        const QueryResult result = s_db->query(QStringLiteral("select * from %1 limit 0").arg(object.object));
        for (const QString& column : QString::fromLatin1(object.columns).split(QLatin1Char(' ')))
            EXPECT_TRUE(result.columns.contains(column)) << object.object << "." << column.toStdString();
    }
}

TEST_F(DemoDatabaseTest, ViewColumnsCarryDeclaredTypes) {
    // an undeclared column would reach the client typed by its first value only
    for (const char* view :
         {"vwjc2", "vwjc", "vwxh", "vwcc", "vwzxd", "vwxhprint", "vwiso", "hd", "vwxhfy"}) {
        const QueryResult result = s_db->query(QStringLiteral("select * from %1 limit 0").arg(view));
        for (int i = 0; i < result.columns.size(); ++i)
            EXPECT_NE(typeKind(result.declaredTypes.at(i)), '?')
                << view << "." << result.columns.at(i).toStdString() << " "
                << result.declaredTypes.at(i).toStdString();
    }
}

TEST_F(DemoDatabaseTest, ColumnsArriveWithTheirTypes) {
    struct Case {
        const char* object;
        const char* column;
        char kind;
    };
    const Case cases[] = {
        {"vwjc2", "jcid", 'I'},        {"vwjc2", "yjrq", 'D'},
        {"vwjc2", "jcrq", 'D'},        {"vwjc2", "jcqr", 'B'},
        {"vwjc2", "js", 'I'},          {"vwjc2", "kcmz", 'F'},
        {"vwjc2", "tj", 'F'},          {"vwjc2", "hd", 'S'},
        {"vwjc2", "bzcc", 'M'},        {"vwxh", "xhzt", 'I'},
        {"vwxh", "khrq", 'D'},         {"vwxh", "sfjg", 'B'},
        {"vwxh", "pz", 'F'},           {"vwcc", "x", 'I'},
        {"vwcc", "out", 'S'},          {"vwzxd", "ccrq", 'D'},
        {"jchw", "ts_tj", 'F'},        {"jchw", "tjcountfs", 'S'},
        {"picture", "pictime", 'D'},   {"picture", "published", 'B'},
        {"picturedata", "data", 'X'},  {"newexe", "fl", 'X'},
        {"newexe", "newexeid", 'I'},   {"pp1", "sx", 'I'},
        {"pp1", "grouped", 'B'},       {"pp2", "xed", 'B'},
        {"pp2", "masterdisplay", 'I'}, {"pp2", "usersql", 'M'},
        {"sqlexe", "v", 'M'},          {"sqlexe", "rq", 'D'},
        {"vwxhfy", "je", 'C'},
    };
    for (const Case& c : cases) {
        const QueryResult result =
            s_db->query(QStringLiteral("select %1 from %2 limit 0").arg(c.column, c.object));
        EXPECT_EQ(typeKind(result.declaredTypes.value(0)), c.kind) << c.object << "." << c.column;
    }
}

TEST_F(DemoDatabaseTest, TextColumnsIgnoreLetterCaseExceptThePassword) {
    const QueryResult tables = s_db->query(QStringLiteral(
        "select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(s_db->path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    int textColumns = 0;
    for (const QVariantList& table : tables.rows) {
        const QString name = table.at(0).toString();
        const QueryResult columns = s_db->query(QStringLiteral("pragma table_info(%1)").arg(name));
        for (const QVariantList& column : columns.rows) {
            if (typeKind(column.at(2).toString()) != 'S' && typeKind(column.at(2).toString()) != 'M')
                continue;
            const QByteArray columnName = column.at(1).toString().toUtf8();
            const char* collation = nullptr;
            ASSERT_EQ(sqlite3_table_column_metadata(db, nullptr, name.toUtf8().constData(),
                                                    columnName.constData(), nullptr, &collation, nullptr,
                                                    nullptr, nullptr),
                      SQLITE_OK);
            ++textColumns;
            const bool password = name == QLatin1String("wlh") && columnName == "ppp";
            EXPECT_STREQ(collation, password ? "BINARY" : "NOCASE")
                << name.toStdString() << "." << columnName.data();
        }
    }
    sqlite3_close(db);
    EXPECT_GT(textColumns, 150);
}

TEST_F(DemoDatabaseTest, PhotosAreRealJpegsOfBothKinds) {
    const QueryResult photos = s_db->query(
        QStringLiteral("select picture.pictureid, lb, published, data from picture left join picturedata "
                       "on picturedata.pictureid=picture.pictureid order by picture.pictureid"));
    int decoded = 0, missing = 0;
    QSet<QString> kinds;
    for (const QVariantList& photo : photos.rows) {
        kinds.insert(photo.at(1).toString() + QLatin1Char('/') + photo.at(2).toString());
        if (photo.at(3).isNull()) {
            ++missing;
            continue;
        }
        QImage image;
        EXPECT_TRUE(image.loadFromData(photo.at(3).toByteArray(), "JPG")) << photo.at(0).toLongLong();
        EXPECT_EQ(image.size(), QSize(320, 240));
        ++decoded;
    }
    EXPECT_GE(decoded, 6);
    EXPECT_EQ(missing, 1); // one listed photo whose picture is gone from the server
    EXPECT_EQ(kinds, (QSet<QString>{QStringLiteral("0/1"), QStringLiteral("0/0"), QStringLiteral("1/1"),
                                    QStringLiteral("1/0")}));
}

TEST_F(DemoDatabaseTest, EachReportCategoryHasAPrintablePlan) {
    for (const char* category : {"货代进仓列表打印", "货代出仓列表打印", "装箱单", "进仓托打印"}) {
        SCOPED_TRACE(category);
        const QString lb = QString::fromUtf8(category);
        const QueryResult plans = s_db->query(
            QStringLiteral("select distinct mc from pp2 where lb='%1' and dynamiced=0 order by mc").arg(lb));
        ASSERT_FALSE(plans.rows.isEmpty());
        const QString master =
            s_db->scalar(QStringLiteral("select db1 from pp4 where lb='%1' and dynamiced=0").arg(lb))
                .toString();
        ASSERT_FALSE(master.isEmpty());
        for (const QVariantList& plan : plans.rows) {
            const QString name = plan.at(0).toString();
            const QueryResult columns = s_db->query(
                QStringLiteral(
                    "select alias,fieldlb,display from pp1 where lb='%1' and mc='%2' and dynamiced=0 "
                    "order by sx")
                    .arg(lb, name));
            ASSERT_FALSE(columns.rows.isEmpty()) << name.toStdString();
            QStringList keys;
            bool masterColumnsOnly = true;
            for (const QVariantList& column : columns.rows) {
                masterColumnsOnly = masterColumnsOnly && column.at(1).toInt() == 0;
                EXPECT_FALSE(column.at(2).toString().isEmpty());
                keys.append(column.at(0).toString());
            }
            // Plans with other column kinds need the report query assembly, which
            // reports_demo_plans_test runs for every plan.
            if (!masterColumnsOnly)
                continue;
            // the report query selects the plan's keys from the category's master view
            const QString order =
                s_db->scalar(QStringLiteral("select orderstr_ywm from pp2 where lb='%1' and mc='%2'")
                                 .arg(lb, name))
                    .toString();
            EXPECT_NO_THROW(s_db->query(QStringLiteral("select %1 from %2 where 1>2 order by %3")
                                            .arg(keys.join(QLatin1Char(',')), master, order)))
                << name.toStdString();
        }
        const QueryResult dictionary =
            s_db->query(QStringLiteral("select alias from pp3 where lb='%1'").arg(master));
        EXPECT_GE(dictionary.rows.size(), 10);
    }
}

TEST(DemoDatabaseCreation, RefusesToOverwriteAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("existing.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a demo database");
    file.close();
    EXPECT_THROW(createDemoDatabase(path, testToday()), qadrex::SqlError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a demo database"));
}

TEST(DemoDatabaseCreation, FailsCleanlyInAMissingFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/demo.db"));
    EXPECT_THROW(createDemoDatabase(path, testToday()), qadrex::SqlError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DemoDatabaseCreation, IsDatedAroundTheDayOfCreation) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("today.db"));
    createDemoDatabase(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql =
        QStringLiteral("select count(*) from vwjc2 where yjrq between '%1' and '%1 23:59:59' and "
                       "jcqr=0 and hdid in(1,3,4)")
            .arg(dayText(QDate::currentDate()))
            .toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 3);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_THROW(createDemoDatabase(dir.filePath(QStringLiteral("undated.db")), QDate()), qadrex::SqlError);
}

TEST(DemoDatabaseCreation, DemoAccountsAreTheForwardersThatSignIn) {
    const QList<DemoAccount> accounts = demoAccounts();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_NE(accounts.at(0).user, accounts.at(1).user);
    for (const DemoAccount& account : accounts) {
        EXPECT_FALSE(account.password.isEmpty());
        EXPECT_FALSE(account.forwarderName.isEmpty());
    }
}

TEST(DemoDatabaseCreation, BulkRecordsAddToTheFirstForwarder) {
    DemoTestDb db;
    const qint64 before = db.scalar(QStringLiteral("select count(*) from vwjc2 where hdid=1")).toLongLong();
    addBulkInRecords(db.path(), 2000, testToday());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from vwjc2 where hdid=1")).toLongLong(),
              before + 2000);
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from vwjc2 where jcqr=1 and kcjs>0 and jcbh like 'BK%'"))
            .toLongLong(),
        2000);
    // bulk records lie before today, so the designed counts of today's lists stay as they are
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from vwjc2 where jcrq>='%1' and jcbh like 'BK%'")
                            .arg(dayText(testToday())))
                  .toLongLong(),
              0);
}
