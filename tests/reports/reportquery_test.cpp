// Report queries built from small plans over two test tables, compared with the texts the
// assembly rules give, and then run on a real appserver.

#include "core/scripteddialogs.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "reportfixture.h"
#include "reports/planstatements.h"
#include "reports/planstore.h"
#include "reports/reportquery.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qadrex {
namespace {

using testing::Execute;
using testing::QueryRows;

// gm: master rows; gd: their detail rows (link id); repair and rpztjl for the container columns.
const char* const kTestTables = R"sql(
create table gm(id int, code varchar(10), name nvarchar(20), qty int, lf varchar(1), grp varchar(5), jcid int,
  hhx nvarchar(10))
insert into gm values(1,'A01','苹果',10,'L','x',1,'好箱'),(2,'A02','香蕉',20,'F','y',2,'坏箱'),
  (3,'A03','梨',0,'L','x',3,'坏箱')
create table gd(did int, id int, xh varchar(10), color nvarchar(10), n int, pack_code varchar(5))
insert into gd values(1,1,'S','红',3,'CTN'),(2,1,'M','蓝',2,'CTN'),(3,2,'M','红',5,'PLT'),(4,2,'X''L','红',0,'CTN'),
  (5,3,'S','蓝',1,'BAG')
create view gmv as select id, code, name, qty, lf, grp from gm
create table repair(repairid int, jcid int, xljsrq datetime, xljs int)
insert into repair values(1,2,'2024-03-10',1)
create table rpztjl(rpztjlid int, repairid int, rp_mc nvarchar(20), ksrq datetime)
insert into rpztjl values(1,1,'已估价','2024-03-01'),(2,1,'修理中','2024-03-04')
)sql";

// Creates the test tables once on the shared server.
void ensureTestTables() {
    static bool created = false;
    if (!created)
        Execute(QString::fromUtf8(kTestTables));
    created = true;
}

/** A plan column with the defaults the designer gives a new one. */
struct Col : PlanColumn {
    Col(int kind_, const char* key, const char* caption) {
        kind = kind_;
        alias = QString::fromUtf8(key);
        display = QString::fromUtf8(caption);
        field = display;
        width = QStringLiteral("自动");
        align = QStringLiteral("自动");
    }
    Col& expr(const char* text) { return expression = QString::fromUtf8(text), *this; }
    Col& agg(const char* text) { return aggregate = QString::fromUtf8(text), *this; }
    Col& where(const char* text) { return condition = QString::fromUtf8(text), *this; }
    Col& named(const char* text) { return field = QString::fromUtf8(text), *this; }
    Col& second(const char* text) { return alias2 = QString::fromUtf8(text), *this; }
    Col& wide(const char* text) { return width = QString::fromUtf8(text), *this; }
    Col& wraps() { return wrap = true, *this; }
    Col& groups() { return grouped = true, *this; }
    Col& merges(int mode, const char* after = "") {
        merged = true;
        mergeMode = mode;
        mergeField = QString::fromUtf8(after);
        return *this;
    }
};

struct GoldenCase {
    std::string name;
    /** The category's views and links (pp4); the category name is the case's. */
    CategoryLinks links;
    std::function<void(PlanHeader&)> header = [](PlanHeader&) {};
    QList<PlanColumn> columns;
    QList<ValueListGroup> groups;
    QList<SummaryExpression> expressions;
    QList<FixedLine> fixedLines;
    /** Statements run after the save; "{category}" names the case's category. */
    QStringList afterSave;
    ReportRequest request;
    QString masterTable;
    /** The expected query; "{key}" stands for the pp1id of the column with that key. */
    QString sql;
    /** "list=value" lines of the page record and the column model that must hold. */
    QStringList model;
    QString error;
    QString message;
    /** When set, the query's rows, rendered as "a|b" lines. */
    QStringList rows;
};

CategoryLinks linked(const char* master, const char* detail, const char* masterField,
                     const char* detailField) {
    CategoryLinks l;
    l.masterView = QString::fromUtf8(master);
    l.detailView = QString::fromUtf8(detail);
    l.masterField1 = QString::fromUtf8(masterField);
    l.detailField1 = QString::fromUtf8(detailField);
    return l;
}

QString joined(const QList<int>& list) {
    QStringList texts;
    for (int v : list)
        texts << QString::number(v);
    return texts.join(u'|');
}

// The named list of the page record or column model as one text.
QString describe(const QString& list, const ReportPage& page, const ReportColumns& c) {
    const QHash<QString, std::function<QString()>> lists{
        {"captions", [&] { return page.captions; }},
        {"columnCount", [&] { return QString::number(page.columnCount); }},
        {"masterWhere", [&] { return page.masterWhere; }},
        {"detailWhere", [&] { return page.detailWhere; }},
        {"orderBy", [&] { return page.orderBy; }},
        {"pageValues", [&] { return joined(c.pageValues); }},
        {"names", [&] { return c.names.join(u'|'); }},
        {"kinds", [&] { return joined(c.kinds); }},
        {"spans", [&] { return joined(c.spans); }},
        {"firstColumns", [&] { return joined(c.firstColumns); }},
        {"widths", [&] { return c.widths.join(u'|'); }},
        {"aligns", [&] { return c.aligns.join(u'|'); }},
        {"formats", [&] { return c.formats.join(u'|'); }},
        {"wrapColumns", [&] { return joined(c.wrapColumns); }},
        {"countColumns", [&] { return joined(c.countColumns); }},
        {"mergeColumns", [&] { return joined(c.mergeColumns); }},
        {"mergeModes", [&] { return joined(c.mergeModes); }},
        {"mergeFields", [&] { return c.mergeFields.join(u'|'); }},
        {"mergeKeys", [&] { return c.mergeKeys.join(u'|'); }},
        {"formulas", [&] { return c.formulas.join(u'|'); }},
        {"exprValues", [&] { return c.exprValues.join(u'|'); }},
        {"fixedKinds", [&] { return c.fixedKinds.join(u'|'); }},
        {"fixedRows", [&] { return c.fixedRows.join(u'|'); }},
        {"fixedValues", [&] { return c.fixedValues.join(u'|'); }},
    };
    const auto it = lists.constFind(list);
    return it == lists.constEnd() ? QStringLiteral("<no list %1>").arg(list) : (*it)();
}

class ReportQueryTest : public ::testing::TestWithParam<GoldenCase> {
protected:
    static void SetUpTestSuite() {
        testing::ConnectClient(false);
        ensureTestTables();
    }
    static void TearDownTestSuite() { testing::DisconnectClient(); }

    // Saves the case's plan under its own category and returns the pp1id of each key.
    QHash<QString, int> savePlan(const GoldenCase& c, const QString& category) {
        const CategoryLinks& l = c.links;
        Execute(QStringLiteral("insert into pp4(lb,db1,db2,masterfield,detailfield,masterfield2,detailfield2,"
                               "masterfield3,detailfield3,dynamiced) values(%1,%2,%3,%4,%5,%6,%7,%8,%9,0)")
                    .arg(PlanSql::Literal(category), PlanSql::Literal(l.masterView),
                         PlanSql::Literal(l.detailView), PlanSql::Literal(l.masterField1),
                         PlanSql::Literal(l.detailField1), PlanSql::Literal(l.masterField2),
                         PlanSql::Literal(l.detailField2), PlanSql::Literal(l.masterField3),
                         PlanSql::Literal(l.detailField3)));
        for (const ValueListGroup& g : c.groups)
            Execute(QStringLiteral("insert into pp3tb(lb,mc,x,tb,fd,intbname,jgvalue1,jgvalue2) "
                                   "values(%1,%2,%3,%4,%5,%6,%7,%8)")
                        .arg(PlanSql::Literal(category), PlanSql::Literal(g.caption),
                             QString::number(g.order), PlanSql::Literal(g.table), PlanSql::Literal(g.column),
                             PlanSql::Literal(g.compareColumn), PlanSql::Literal(g.matchExpression),
                             PlanSql::Literal(g.otherExpression)));
        PrintPlan plan;
        plan.identity = {category, QStringLiteral("方案"), 0};
        plan.header = PlanHeader();
        c.header(*plan.header);
        plan.columns = c.columns;
        for (int i = 0; i < plan.columns.size(); ++i)
            plan.columns[i].position = i;
        plan.expressions = c.expressions;
        plan.fixedLines = c.fixedLines;
        PlanStore store(rdm()->dt1, rdm()->dt2, 0);
        store.savePlan(plan, 0);
        for (const QString& statement : c.afterSave)
            Execute(QString(statement).replace(QStringLiteral("{category}"), category));
        QHash<QString, int> ids;
        for (const PlanColumn& column : store.readPlan(category, plan.identity.name).columns)
            ids.insert(column.alias, column.columnId);
        return ids;
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_P(ReportQueryTest, BuildsTheQueryAndColumnModelOfThePlan) {
    const GoldenCase& c = GetParam();
    const QString category = QStringLiteral("golden-") + QString::fromStdString(c.name);
    const QHash<QString, int> ids = savePlan(c, category);

    ReportRequest request = c.request;
    request.category = category;
    request.planName = QStringLiteral("方案");
    ReportPage page;
    page.masterTable = c.masterTable;
    page.sql = QStringLiteral("select 'left over from an earlier report'");
    ReportColumns columns;
    QString errorText = QStringLiteral("stale");
    const bool built = BuildReportQuery({&rdm()->dt1, &rdm()->dt2, 0}, request, page, columns, errorText);

    EXPECT_EQ(built, c.error.isEmpty() && c.message.isEmpty());
    EXPECT_EQ(errorText, c.error);
    if (c.message.isEmpty()) {
        EXPECT_TRUE(m_dialogs.calls().isEmpty()) << m_dialogs.calls().value(0).text.toStdString();
    } else {
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        const DialogCall& call = m_dialogs.calls().at(0);
        EXPECT_EQ(call.caption, ApplicationTitle());
        EXPECT_EQ(call.text, c.message);
        EXPECT_EQ(call.icon, Dialogs::Icon::Information);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
    }
    if (!built) {
        EXPECT_TRUE(page.sql.isEmpty()) << "a failed build must not leave an earlier query behind";
        return;
    }
    QString expected = c.sql;
    static const QRegularExpression idMark(QStringLiteral("\\{(\\w+)\\}"));
    for (auto it = idMark.globalMatch(c.sql); it.hasNext();) {
        const auto m = it.next();
        expected.replace(m.captured(0), QString::number(ids.value(m.captured(1))));
    }
    EXPECT_EQ(page.sql, expected);
    for (const QString& line : c.model) {
        const QString list = line.section(u'=', 0, 0);
        EXPECT_EQ(describe(list, page, columns), line.section(u'=', 1)) << list.toStdString();
    }
    // The server accepts the query, and it yields one field per sheet column.
    ClientDataSet result;
    ASSERT_NO_THROW(OpenDataSet(result, page.sql)) << page.sql.toStdString();
    EXPECT_EQ(result.fieldCount(), page.columnCount);
    if (!c.rows.isEmpty()) {
        EXPECT_EQ(QueryRows(page.sql), c.rows);
    }
}

GoldenCase masterOnly() {
    GoldenCase c;
    c.name = "master_only";
    c.links = linked("gm", "", "", "");
    c.header = [](PlanHeader& h) {
        h.orderKeys = "code";
        h.rowNumbers = true;
    };
    c.columns = {Col(0, "code", "编码").wide("10"), Col(0, "name", "名称"), Col(0, "mfd1", " ").named("NULL"),
                 Col(0, "qty", "数量").second("amount")};
    c.columns[0].displayFormat = "@";
    c.columns[1].align = "居中";
    // A plan from before the column was written reads NULL: no detail view.
    c.afterSave = {"update pp2 set masterdisplay=null where lb='{category}'"};
    c.sql = "select code,name,null [mfd1],qty [amount] from gm order by code";
    c.model = {"captions=编码\t名称\t \t数量\t",
               "columnCount=4",
               "names=code|name|mfd1|amount",
               "kinds=0|0|0|0",
               "spans=1|1|1|1",
               "firstColumns=1|2|3|4",
               "widths=10|自动|自动|自动",
               "aligns=自动|居中|自动|自动",
               "formats=@|||",
               "pageValues=9|1|20|20|20|20"};
    c.rows = {"A01|苹果||10", "A02|香蕉||20", "A03|梨||0"};
    return c;
}

GoldenCase masterTableOverride() {
    GoldenCase c = masterOnly();
    c.name = "master_table";
    c.masterTable = "gmv";
    c.sql = "select code,name,null [mfd1],qty [amount] from gmv order by code";
    c.model = {"columnCount=4"};
    return c;
}

GoldenCase detailColumns() {
    GoldenCase c;
    c.name = "detail_columns";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.masterDisplay = 0;
        h.detailCondition = "color<>''";
        h.orderKeys = "code,dfd1";
    };
    // two detail columns share the filter n>0; the one without a filter gets its own sub-query
    c.columns = {Col(0, "code", "编码"), Col(1, "dfd1", "尺码").expr("xh"),
                 Col(1, "dfd2", "颜色").expr("color").where("n>0"),
                 Col(1, "dfd3", "件数").expr("n").where("n>0")};
    c.request.masterFilter = "qty>0";
    c.request.detailFilter = "n<100";
    c.sql =
        "select code,dfd1,dfd2,dfd3 from gm inner join (select distinct id,xh [dfd1] from gd where n<100 and "
        "color<>'') a0 on gm.id=a0.id inner join (select distinct id,color [dfd2],n [dfd3] from gd where "
        "n>0 and n<100 and color<>'') a1 on gm.id=a1.id where qty>0 order by code,dfd1";
    c.model = {"detailWhere=n<100 and color<>''", "masterWhere=", "columnCount=4", "kinds=0|1|1|1"};
    return c;
}

GoldenCase detailSpreadAndSummaries() {
    GoldenCase c;
    c.name = "detail_spread";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.masterDisplay = 2;
        h.orderKeys = "code";
    };
    ValueListGroup colors;
    colors.caption = "按颜色";
    colors.order = 1;
    colors.table = "gd";
    colors.column = "color";
    colors.compareColumn = "color";
    colors.matchExpression = "n";
    colors.otherExpression = "0";
    c.groups = {colors};
    // the spread's key is xh_2: it lists the values of column xh; one of them holds a quote
    c.columns = {Col(0, "code", "编码").wide("10"),
                 Col(2, "xh_2", "%s码").expr("n").agg("sum").wide("6").wraps(),
                 Col(4, "dufd1", "红件数").expr("n").agg("sum").where("color='红'"),
                 Col(4, "dufd2", "行数").expr("n").agg("count"), Col(11, "defield1", "蓝").agg("sum")};
    c.sql =
        "select code,[xh{xh_2}1],[xh{xh_2}2],[xh{xh_2}3],dufd1,dufd2,defield1 from gm left join (select "
        "id,sum(case when xh='M' then n else 0 end) [xh{xh_2}1],sum(case when xh='S' then n else 0 end) "
        "[xh{xh_2}2],sum(case when xh='X''L' then n else 0 end) [xh{xh_2}3] from gd group by id) b0 on "
        "gm.id=b0.id left join (select id,sum(case when color='红' then n else 0 end) [dufd1],count(n) "
        "[dufd2],sum(case when color='蓝' then n else 0 end) [defield1] from gd group by id) d on gm.id=d.id "
        "order by code";
    c.model = {"captions=编码\tM码\tS码\tX'L码\t红件数\t行数\t蓝\t",
               "columnCount=7",
               "kinds=0|2|4|4|11",
               "spans=1|3|1|1|1",
               "firstColumns=1|2|5|6|7",
               "widths=10|6|6|6|自动|自动|自动",
               "wrapColumns=1|2|3"};
    c.rows = {"A01|2|3|0|3|2|2", "A02|5|0|0|5|2|0", "A03|0|1|0|0|1|1"};
    return c;
}

GoldenCase computedColumns() {
    GoldenCase c;
    c.name = "computed_columns";
    // no detail view, but a link column: a computed column with a filter joins through it
    c.links = linked("gm", "", "id", "");
    c.header = [](PlanHeader& h) {
        h.rowNumbers = true;
        h.orderKeys = "code";
    };
    c.columns = {Col(0, "code", "编码"),
                 Col(3, "mufd1", "双倍").expr("qty*2"),
                 Col(3, "mufd2", "加一").expr("qty+1").where("lf='L'"),
                 Col(3, "mufd3", "名称L").expr("name").where("lf='L'"),
                 Col(5, "gfd1", "合计").expr("mufd1+mufd2"),
                 Col(6, "efd1", "差").expr("=[mufd1]-[$mufd2]")};
    c.expressions = {{"code", "编码统计:", "countif([code]:[code,rows],\"?\")", 1}};
    c.sql =
        "select code,mufd1,mufd2,mufd3,mufd1+mufd2 [gfd1],efd1 from (select code,qty*2 [mufd1],mufd2,mufd3,"
        "null [efd1] from gm left join (select id,qty+1 [mufd2],name [mufd3] from gm where lf='L') c0 on "
        "gm.id=c0.id) ab order by code";
    c.model = {"columnCount=6", "formulas=|||||=C#-$D$#", "exprValues=countif(B#:Brows,\"?\")"};
    c.rows = {"A01|20|11|苹果|31|", "A02|40||||", "A03|0|1|梨|1|"};
    return c;
}

GoldenCase groupedMasterColumns() {
    GoldenCase c;
    c.name = "grouped_master";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.masterDisplay = 2;
        h.groupKeys = "lf";
        h.orderKeys = "lf";
        h.masterCondition = "qty>^v0";
    };
    c.columns = {Col(0, "lf", "类别").groups(), Col(7, "mufd1", "数量").expr("qty").agg("sum"),
                 Col(8, "grp_1", "%s组").expr("case when grp='%s' then qty else 0 end").agg("sum"),
                 Col(4, "dufd1", "件数").expr("n").agg("sum")};
    c.request.params = {"0"};
    c.sql =
        "select lf,sum(qty) mufd1,sum(case when grp='x' then qty else 0 end) [grp100],sum(case when grp='y' "
        "then qty else 0 end) [grp101],sum(dufd1) [dufd1] from gm left join (select id,sum(n) [dufd1] from "
        "gd group by id) d on gm.id=d.id where qty>0 group by lf order by lf";
    c.model = {"masterWhere=qty>0", "captions=类别\t数量\tx组\ty组\t件数\t", "columnCount=5", "spans=1|1|2|1",
               "firstColumns=1|2|3|5"};
    c.rows = {"F|20|0|20|5", "L|10|10|0|5"};
    return c;
}

GoldenCase onlyMastersWithoutDetail() {
    GoldenCase c;
    c.name = "without_detail";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.masterDisplay = 1;
        h.masterCondition = "lf='L'";
    };
    c.columns = {Col(0, "code", "编码"), Col(0, "name", "名称")};
    c.request.masterFilter = "qty>=0";
    c.sql =
        "select code,name from gm where qty>=0 and lf='L' and not exists(select 1 from gd where gm.id=gd.id)";
    return c;
}

QList<PlanColumn> ownSqlColumns() {
    return {Col(0, "name", "名称"), Col(8, "lf_1", "%s类").expr("sum(qty)")};
}

const char* const kOwnSql =
    "  select name,{主:lf:sum(case when lf='%s' then qty else 0 end) [%s]} from gm where "
    "1=1 and [masterwhere] group by name order by name  ";

GoldenCase ownSqlWithoutFilters() {
    GoldenCase c;
    c.name = "own_sql";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) { h.ownSql = kOwnSql; };
    c.columns = ownSqlColumns();
    // "and [masterwhere]" goes, the rest of the statement stays as it was
    c.sql =
        "select name,sum(case when lf='F' then qty else 0 end) [F],sum(case when lf='L' then qty else 0 end) "
        "[L] from gm where 1=1  group by name order by name";
    c.model = {"captions=名称\tF类\tL类\t", "columnCount=3", "spans=1|2"};
    c.rows = {"梨|0|0", "苹果|0|10", "香蕉|20|0"};
    return c;
}

GoldenCase ownSqlWithFilters() {
    GoldenCase c = ownSqlWithoutFilters();
    c.name = "own_sql_filtered";
    c.header = [](PlanHeader& h) {
        h.ownSql =
            "select name,{主:lf:sum(case when lf='%s' then qty else 0 end) [%s]:qty>5} from gm where 1=1 "
            "and [masterwhere] and name<>'[detailwhere]' group by name";
    };
    c.request.masterFilter = "qty>0";
    c.request.detailFilter = "n>0";
    c.sql =
        "select name,sum(case when lf='F' then qty else 0 end) [F],sum(case when lf='L' then qty else 0 end) "
        "[L] from gm where 1=1 and qty>0 and name<>'n>0' group by name";
    c.model = {"captions=名称\tF类\tL类\t"};
    c.rows.clear();
    return c;
}

GoldenCase ownSqlCommentedOut() {
    GoldenCase c;
    c.name = "own_sql_comment";
    c.links = linked("gm", "", "", "");
    c.header = [](PlanHeader& h) { h.ownSql = "--select 1 [code]"; };
    c.columns = {Col(0, "code", "编码")};
    c.sql = "select code from gm";
    return c;
}

GoldenCase mergeOrder() {
    GoldenCase c;
    c.name = "merge_order";
    c.links = linked("gm", "", "", "");
    c.columns = {Col(0, "name", "名称").merges(2, "code"), Col(0, "code", "编码").merges(0),
                 Col(0, "qty", "数量").merges(1, "name")};
    c.sql = "select name,code,qty from gm";
    c.model = {"mergeColumns=1|0|2", "mergeModes=0|2|1", "mergeKeys=code|name|qty", "mergeFields=|code|name"};
    return c;
}

GoldenCase mergeCycle() {
    GoldenCase c;
    c.name = "merge_cycle";
    c.links = linked("gm", "", "", "");
    c.columns = {Col(0, "name", "名称").merges(1, "qty"), Col(0, "qty", "数量").merges(1, "name")};
    c.error = kMergeCycleText;
    return c;
}

GoldenCase emptyMasterSpread() {
    GoldenCase c;
    c.name = "empty_master_spread";
    c.links = linked("gm", "", "", "");
    c.columns = {Col(0, "code", "编码"),
                 Col(8, "lf_1", "%s").expr("case when lf='%s' then qty else 0 end").agg("sum").where("1>2"),
                 Col(0, "name", "名称"), Col(6, "efd1", "差").expr("=sum([lf_1])&[nokey]")};
    c.sql = "select code,name,null [efd1] from gm";
    c.model = {"captions=编码\t名称\t差\t", "columnCount=3", "spans=1|0|1|1", "firstColumns=1|2|2|3",
               "formulas=||=sum($b$1:$b$1)&#"};
    return c;
}

GoldenCase emptyDetailSpread() {
    GoldenCase c;
    c.name = "empty_detail_spread";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.masterDisplay = 2;
    };
    c.columns = {Col(0, "code", "编码"), Col(2, "xh_1", "%s").expr("n").agg("sum").where("n>100")};
    c.error = kNoSpreadValuesText;
    return c;
}

GoldenCase designerCheckOfAnEmptySpread() {
    GoldenCase c = emptyDetailSpread();
    c.name = "designer_check";
    c.error.clear();
    c.request.masterFilter = "1>2";
    c.request.allowEmptySpread = true;
    c.sql = "select code from gm left join (select id from gd group by id) b0 on gm.id=b0.id where 1>2";
    c.model = {"columnCount=1", "spans=1|0", "captions=编码\t"};
    return c;
}

GoldenCase groupedMode() {
    GoldenCase c;
    c.name = "grouped_mode";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.groupKeys = "xh";
        h.orderKeys = "dfd1";
    };
    ValueListGroup colors;
    colors.caption = "按颜色";
    colors.order = 1;
    colors.table = "gd";
    colors.column = "color";
    colors.compareColumn = "color";
    colors.matchExpression = "1";
    colors.otherExpression = "0";
    c.groups = {colors};
    c.columns = {Col(1, "dfd1", "尺码").expr("xh").groups(), Col(4, "dufd1", "件数").expr("n").agg("sum"),
                 Col(2, "color_1", "%s").expr("n").agg("sum"), Col(6, "efd1", "双倍").expr("=[dufd1]*2"),
                 Col(11, "defield1", "红").named("红").agg("sum")};
    c.fixedLines = {{"头", "", "", "抬头", "", 1}, {"", "[rows]+1", "2", "盖章", "", 2}};
    c.request.masterFilter = "qty>0";
    c.request.detailFilter = "n>0";
    // one select over the detail rows: each spread value is a column of its own
    c.sql =
        "select xh [dfd1],sum(n) [dufd1],sum(case when color='红' then n else 0 end) [color{color_1}1],"
        "sum(case when color='蓝' then n else 0 end) [color{color_1}2],null [efd1],sum(case when color='红' "
        "then 1 else 0 end) [defield1] from gd where n>0 and exists(select 1 from gm where gm.id=gd.id and "
        "qty>0) group by xh order by dfd1";
    c.model = {"kinds=",
               "captions=尺码\t件数\t红\t蓝\t双倍\t红\t",
               "columnCount=6",
               "spans=1|1|2|1|1",
               "firstColumns=1|2|3|5|6",
               "formulas=||||=B#*2|",
               "fixedKinds=",
               "fixedRows=[rows]+1",
               "detailWhere=n>0"};
    c.rows = {"M|7|5|2||1", "S|3|3|0||1"};
    return c;
}

GoldenCase containerStateColumns() {
    GoldenCase c;
    c.name = "container_state";
    c.links = linked("gm", "", "", "");
    c.header = [](PlanHeader& h) { h.orderKeys = "code"; };
    c.columns = {Col(0, "code", "编码"), Col(0, "ddhhx", "箱况").second("hhzt"),
                 Col(0, "ddrpzt", "修理状态").second("rpzt")};
    c.request.params = {"'2024-03-05'"};
    c.sql =
        "select code,case when hhx='好箱' then '好箱' when hhx<>'好箱' and isnull((select top 1 xljsrq from "
        "repair where repair.jcid=gm.jcid and xljs=1),'2050-12-31')>'2024-03-05' then '坏箱' else '好箱' end "
        "[hhzt],case when hhx<>'好箱' then isnull((select top 1 rp_mc from rpztjl,repair where "
        "rpztjl.repairid=repair.repairid and repair.jcid=gm.jcid and rpztjl.ksrq<='2024-03-05' order by "
        "rpztjlid desc),'等待估价') else '' end [rpzt] from gm order by code";
    c.model = {"names=code|hhzt|rpzt"};
    c.rows = {"A01|好箱|", "A02|坏箱|修理中", "A03|坏箱|等待估价"};
    return c;
}

GoldenCase spreadOfAColumnWithAnUnderscore() {
    GoldenCase c;
    c.name = "underscore_column";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.detailList = 1;
        h.masterDisplay = 2;
    };
    // the key is the column + "_1": the column is all that comes before the last "_"
    c.columns = {Col(0, "code", "编码"), Col(2, "pack_code_1", "%s").expr("n").agg("sum")};
    c.sql =
        "select code,[pack_code{pack_code_1}1],[pack_code{pack_code_1}2],[pack_code{pack_code_1}3] from gm "
        "left join (select id,sum(case when pack_code='BAG' then n else 0 end) [pack_code{pack_code_1}1],"
        "sum(case when pack_code='CTN' then n else 0 end) [pack_code{pack_code_1}2],sum(case when "
        "pack_code='PLT' then n else 0 end) [pack_code{pack_code_1}3] from gd group by id) b0 on gm.id=b0.id";
    c.model = {"captions=编码\tBAG\tCTN\tPLT\t"};
    return c;
}

GoldenCase ownSqlWithAnEmptyBlock() {
    GoldenCase c;
    c.name = "own_sql_empty_block";
    c.links = linked("gm", "gd", "id", "id");
    c.header = [](PlanHeader& h) {
        h.ownSql = "select name, {主:lf:sum(case when lf='%s' then qty else 0 end) [%s]} ,qty from gm where "
                   "[masterwhere]";
    };
    c.columns = ownSqlColumns() << Col(0, "qty", "数量");
    // the designer's check lists no value: the block goes with its comma, the statement stays valid
    c.request.masterFilter = "1>2";
    c.request.allowEmptySpread = true;
    c.sql = "select name ,qty from gm where 1>2";
    c.model = {"captions=名称\t数量\t", "columnCount=2", "spans=1|0|1"};
    return c;
}

GoldenCase noColumns() {
    GoldenCase c;
    c.name = "no_columns";
    c.links = linked("gm", "", "", "");
    c.message = kPlanDamagedMessage;
    return c;
}

GoldenCase noHeader() {
    GoldenCase c;
    c.name = "no_header";
    c.links = linked("gm", "", "", "");
    c.columns = {Col(0, "code", "编码")};
    c.afterSave = {"delete from pp2 where lb='{category}'"};
    c.message = kPlanDamagedMessage;
    return c;
}

GoldenCase missingValueListGroup() {
    GoldenCase c;
    c.name = "missing_group";
    c.links = linked("gm", "gd", "id", "id");
    c.columns = {Col(0, "code", "编码"), Col(12, "defield1", "红").agg("sum")};
    c.message = kPlanDamagedMessage;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Plans, ReportQueryTest,
                         ::testing::ValuesIn(std::vector<GoldenCase>{masterOnly(),
                                                                     masterTableOverride(),
                                                                     detailColumns(),
                                                                     detailSpreadAndSummaries(),
                                                                     computedColumns(),
                                                                     groupedMasterColumns(),
                                                                     onlyMastersWithoutDetail(),
                                                                     ownSqlWithoutFilters(),
                                                                     ownSqlWithFilters(),
                                                                     ownSqlCommentedOut(),
                                                                     mergeOrder(),
                                                                     mergeCycle(),
                                                                     emptyMasterSpread(),
                                                                     emptyDetailSpread(),
                                                                     designerCheckOfAnEmptySpread(),
                                                                     groupedMode(),
                                                                     containerStateColumns(),
                                                                     spreadOfAColumnWithAnUnderscore(),
                                                                     ownSqlWithAnEmptyBlock(),
                                                                     noColumns(),
                                                                     noHeader(),
                                                                     missingValueListGroup()}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(AttachmentPlanQuery, ReadsItsTablesFromTheAttachmentRowOfItsParent) {
    testing::ConnectClient(false);
    ensureTestTables();
    const QString lb = QStringLiteral("golden-attachment");
    Execute(QStringLiteral("insert into pp4(lb,db1,db2,dynamiced) values('%1','gm','',0)").arg(lb));
    PlanStore plans(rdm()->dt1, rdm()->dt2, 0);
    PrintPlan parent;
    parent.identity = {lb, QStringLiteral("主"), 0};
    parent.header = PlanHeader();
    parent.columns = {Col(0, "code", "编码")};
    const int parentId = plans.savePlan(parent, 0);
    PlanAttachment attachment;
    attachment.planId = parentId;
    attachment.name = QStringLiteral("明细");
    attachment.order = 1;
    attachment.masterTable = QStringLiteral("gd");
    attachment.masterField1 = QStringLiteral("id");
    attachment.detailField1 = QStringLiteral("id");
    plans.addAttachment(attachment);
    PrintPlan child;
    child.identity = {lb, attachment.name, 2};
    child.header = PlanHeader();
    child.header->parentPlanId = parentId;
    child.header->orderKeys = QStringLiteral("xh");
    child.columns = {Col(0, "xh", "尺码"), Col(0, "n", "件数")};
    PlanStore(rdm()->dt1, rdm()->dt2, 2).savePlan(child, 0);

    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    ReportRequest request;
    request.category = lb;
    request.planName = attachment.name;
    request.masterFilter = QStringLiteral("id=1");
    ReportPage page;
    ReportColumns columns;
    QString errorText;
    ASSERT_TRUE(BuildReportQuery({&rdm()->dt1, &rdm()->dt2, 2}, request, page, columns, errorText));
    EXPECT_EQ(page.sql, QStringLiteral("select xh,n from gd where id=1 order by xh"));
    EXPECT_EQ(QueryRows(page.sql), (QStringList{"M|2", "S|3"}));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    testing::DisconnectClient();
}

} // namespace
} // namespace qadrex
