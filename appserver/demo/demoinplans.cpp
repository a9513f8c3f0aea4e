#include "demoinplans.h"

#include "demoplanwriter.h"
#include "sqlitefile.h"

#include <QVariant>

namespace qadrex::demo {

namespace {

using C = DemoColumn;

const QString kInList = QStringLiteral("货代进仓列表打印");

DemoPlan inListPlan(const QString& name, const QString& orderKeys, const QString& orderCaptions) {
    DemoPlan plan;
    plan.category = kInList;
    plan.name = name;
    plan.title = name;
    plan.orderKeys = orderKeys;
    plan.orderCaptions = orderCaptions;
    plan.masterDisplay = 2; // the category has pallets as its detail rows
    return plan;
}

void writeListPlans(SqliteFile& db) {
    DemoPlan details =
        inListPlan(QStringLiteral("进仓明细表"), QStringLiteral("yjrq"), QStringLiteral("预进日期"));
    details.orientation = 2;
    details.columns = {
        C::master("jcbh", "进仓编号", "13", "@"),
        C::master("yjrq", "预进日期", "16", "yyyy-mm-dd hh:mm"),
        C::master("jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm"),
        C::master("hd", "货代"),
        C::master("hz", "送货单位"),
        C::master("hwmc", "品名"),
        C::master("hh", "货号", "10", "@"),
        C::master("js", "件数", "8", "0", "求和"),
        C::master("kcjs", "库存件数", "8", "0", "求和"),
        C::master("mz", "毛重", "10", "0.00", "求和"),
        C::master("kcmz", "库存毛重", "10", "0.00", "求和"),
        C::master("tj", "体积", "9", "0.000", "求和"),
        C::master("kctj", "库存体积", "9", "0.000", "求和"),
        C::master("mt", "唛头", "20", "@").wraps(),
        C::master("bz2", "备注"),
    };
    writeDemoPlan(db, details);

    DemoPlan stock =
        inListPlan(QStringLiteral("库存清单"), QStringLiteral("jcrq"), QStringLiteral("进仓日期"));
    stock.masterCondition = QStringLiteral("kcjs>0");
    stock.columns = {
        C::master("jcbh", "进仓编号", "13", "@"),
        C::master("jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm"),
        C::master("hwmc", "品名"),
        C::master("hh", "货号", "10", "@"),
        C::master("kcjs", "库存件数", "8", "0", "求和"),
        C::master("kcmz", "库存毛重", "10", "0.00", "求和"),
        C::master("kctj", "库存体积", "9", "0.000", "求和"),
        C::master("ckh", "仓库号", "8", "@"),
        C::master("ckw", "仓位", "6", "@"),
        C::master("ckl", "仓列", "6", "@"),
    };
    writeDemoPlan(db, stock);
}

// One line per pallet under its warehouse-in record; the record's cells merge over its pallets.
void writePalletDetailPlan(SqliteFile& db) {
    DemoPlan plan = inListPlan(QStringLiteral("进仓托盘明细"), QStringLiteral("jcbh,dfd1"),
                               QStringLiteral("进仓编号,托号"));
    plan.orientation = 2;
    const QString reinforced = QStringLiteral("jchwbz<>''");
    plan.columns = {
        C::master("jcbh", "进仓编号", "13", "@").merges(0),
        C::master("hd", "货代").merges(2, "jcbh").counts(QStringLiteral("各货代票数:")),
        C::master("hwmc", "品名").merges(1, "jcbh"),
        C::of(1, "dfd1", "托号").withExpression("th").withWidth("6"),
        C::of(1, "dfd2", "件数").withExpression("ts_js").withFormat("0").withTotal("求和"),
        C::of(1, "dfd3", "库存件数").withExpression("ts_js-ts_ccjs").withFormat("0").withTotal("求和"),
        C::of(1, "dfd4", "库区").withExpression("ts_ckh"),
        // both reinforced-pallet columns share their filter and so one sub-query
        C::of(1, "dfd5", "加固托号").withExpression("th").withCondition(reinforced),
        C::of(1, "dfd6", "托盘备注").withExpression("jchwbz").withCondition(reinforced),
        C::of(6, "efd1", "已出件数").withExpression("=[dfd2]-[dfd3]").withFormat("0").withTotal("求和"),
    };
    const qint64 id = writeDemoPlan(db, plan);
    writeFixedLine(db, plan, 1, {}, QStringLiteral("[rows]+2"), QStringLiteral("2"),
                   QStringLiteral("仓库(签章):"), QStringLiteral("宋体,11,0,[粗体]"));
    writeFixedLine(db, plan, 2, {}, QStringLiteral("[rows]+2"), QStringLiteral("[cols]-1"),
                   QStringLiteral("核对人:"));
    writeFixedLine(db, plan, 3, QStringLiteral("尾"), {}, {},
                   QStringLiteral("以上托盘信息以仓库实际清点为准。"),
                   QStringLiteral("宋体,9,8421504,[斜体]"));
    writeSummaryExpression(db, plan, 1, QStringLiteral("hd"), QStringLiteral("各货代件数:"),
                           QStringLiteral("sumif([hd]:[hd,rows],\"?\",[dfd2]:[dfd2,rows])"));
    writeMacro(db, id, QStringLiteral("冻结标题行"),
               QStringLiteral("Range(\"A[row]\").Select\r\nActiveWindow.FreezePanes = True"));

    // the warehouse's tariff prints below the pallets
    const QString tariff = QStringLiteral("仓储收费标准");
    DemoPlan tariffPlan;
    tariffPlan.category = kInList;
    tariffPlan.name = tariff;
    tariffPlan.kind = 2;
    tariffPlan.parent = id;
    tariffPlan.rowNumbers = false;
    tariffPlan.orderKeys = QStringLiteral("xh");
    tariffPlan.orderCaptions = QStringLiteral("序号");
    tariffPlan.columns = {C::master("xh", "序号", "6", "0"), C::master("xm", "收费项目", "14"),
                          C::master("dw", "计费单位", "14"), C::master("dj", "单价(元)", "10", "0.00"),
                          C::master("bz", "说明").wraps()};
    writeDemoPlan(db, tariffPlan);
    writeAttachment(db, id, tariff, 1, QStringLiteral("sfbz"), 1, QString());
    const struct {
        const char* item;
        const char* unit;
        double price;
        const char* note;
    } tariffRows[] = {
        {"仓储费", "元/立方米/天", 2.5, "免费堆存3天,自第4天起计"},
        {"装卸费", "元/立方米", 25, "含进出仓各一次"},
        {"打托费", "元/托", 15, "托盘由仓库提供"},
        {"缠绕膜", "元/托", 8, ""},
        {"贴标费", "元/箱", 0.5, "客户提供标签"},
    };
    int line = 0;
    for (const auto& row : tariffRows)
        db.insert(QStringLiteral("sfbz"), {"xh", "xm", "dw", "dj", "bz"},
                  {++line, QString::fromUtf8(row.item), QString::fromUtf8(row.unit), row.price,
                   QString::fromUtf8(row.note)});
}

// The stock of each forwarder in one line: master figures, L/F, pallets and stock per store room.
void writeStockSummaryPlan(SqliteFile& db) {
    DemoPlan plan =
        inListPlan(QStringLiteral("库存汇总(按货代)"), QStringLiteral("hd"), QStringLiteral("货代"));
    plan.masterCondition = QStringLiteral("kcjs>0");
    plan.detailList = 1;
    plan.columns = {
        C::master("hd", "货代").groups(),
        C::of(7, "mufd1", "票数").withExpression("jcbh").withAggregate("count").withTotal("求和"),
        C::of(7, "mufd2", "库存件数")
            .withExpression("kcjs")
            .withAggregate("sum")
            .withFormat("0")
            .withTotal("求和"),
        C::of(7, "mufd3", "库存毛重")
            .withExpression("kcmz")
            .withAggregate("sum")
            .withFormat("0.00")
            .withTotal("求和"),
        C::of(7, "mufd4", "库存体积")
            .withExpression("kctj")
            .withAggregate("sum")
            .withFormat("0.000")
            .withTotal("求和"),
        C::of(8, "lf_1", "%s件数")
            .withField("L/F列表")
            .withExpression("case when lf='%s' then kcjs else 0 end")
            .withAggregate("sum")
            .withTotal("求和"),
        C::of(4, "dufd1", "在库托数")
            .withExpression("1")
            .withAggregate("sum")
            .withCondition("ts_js>ts_ccjs")
            .withTotal("求和"),
        C::of(11, "defield1", "A号库件数").withField("A号库").withAggregate("sum").withTotal("求和"),
        C::of(11, "defield2", "B号库件数").withField("B号库").withAggregate("sum").withTotal("求和"),
        C::of(11, "defield3", "C号库件数").withField("C号库").withAggregate("sum").withTotal("求和"),
        C::of(5, "gfd1", "票均件数")
            .withExpression("case when mufd1>0 then mufd2/mufd1 else 0 end")
            .withFormat("0"),
        C::of(6, "efd1", "件数占比")
            .withExpression("=[mufd2]/sum([$mufd2]:[$mufd2,rows])")
            .withFormat("0.0%"),
    };
    writeDemoPlan(db, plan);
}

// Pallets of the listed records grouped by goods and colour, with the stock of each store room.
void writeGoodsSummaryPlan(SqliteFile& db) {
    DemoPlan plan =
        inListPlan(QStringLiteral("托盘品名汇总"), QStringLiteral("dfd1,dfd2"), QStringLiteral("品名,颜色"));
    plan.detailList = 1;
    plan.columns = {
        C::of(1, "dfd1", "品名").withExpression("ts_hwmc").groups(),
        C::of(1, "dfd2", "颜色").withExpression("ts_color").groups(),
        C::of(4, "dufd1", "托数").withExpression("th").withAggregate("count").withTotal("求和"),
        C::of(4, "dufd2", "件数")
            .withExpression("ts_js")
            .withAggregate("sum")
            .withFormat("0")
            .withTotal("求和"),
        C::of(4, "dufd3", "库存件数")
            .withExpression("ts_js-ts_ccjs")
            .withAggregate("sum")
            .withFormat("0")
            .withTotal("求和"),
        C::of(2, "ts_ckh_1", "%s库存")
            .withField("库列表")
            .withExpression("ts_js-ts_ccjs")
            .withAggregate("sum")
            .withFormat("0")
            .withTotal("求和"),
    };
    writeDemoPlan(db, plan);
}

// The plan's own SQL: one column per kind of goods in stock, listed by a value block.
void writeOwnSqlPlan(SqliteFile& db) {
    DemoPlan plan = inListPlan(QStringLiteral("品名库存分布"), QStringLiteral("hd"), QStringLiteral("货代"));
    plan.ownSql = QStringLiteral(
        "select hd,{主:hwmc:sum(case when hwmc='%s' then kcjs else 0 end) [%s]:jcqr=1 and kcjs>0},"
        "sum(kcjs) [mufd1] from vwjc2 where jcqr=1 and kcjs>0 and [masterwhere] group by hd order by hd");
    plan.columns = {
        C::master("hd", "货代").groups(),
        C::of(8, "hwmc_1", "%s")
            .withField("品名列表")
            .withExpression("case when hwmc='%s' then kcjs else 0 end")
            .withAggregate("sum")
            .withTotal("求和"),
        C::of(7, "mufd1", "合计").withExpression("kcjs").withAggregate("sum").withTotal("求和"),
    };
    writeDemoPlan(db, plan);
}

// Stock with figures computed from the record: days in store, pieces gone, weights.
void writeComputedStockPlan(SqliteFile& db) {
    DemoPlan plan =
        inListPlan(QStringLiteral("库存明细(计算列)"), QStringLiteral("jcrq"), QStringLiteral("进仓日期"));
    plan.masterCondition = QStringLiteral("kcjs>0");
    plan.orientation = 2;
    plan.columns = {
        C::master("jcbh", "进仓编号", "13", "@"),
        C::master("jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm"),
        C::master("hd", "货代"),
        C::master("hwmc", "品名"),
        C::master("kcjs", "库存件数", "8", "0", "求和"),
        C::master("kcmz", "库存毛重", "10", "0.00", "求和"),
        C::master("kctj", "库存体积", "9", "0.000", "求和"),
        // days in store only for goods that really arrived
        C::of(3, "mufd1", "库存天数").withExpression("datediff(day,jcrq,getdate())").withCondition("jcqr=1"),
        C::of(3, "mufd2", "已出件数").withExpression("js-kcjs").withFormat("0").withTotal("求和"),
        C::of(5, "gfd1", "单件毛重")
            .withExpression("case when kcjs>0 then kcmz/kcjs else 0 end")
            .withFormat("0.000"),
        C::of(6, "efd1", "库存吨数").withExpression("=[kcmz]/1000").withFormat("0.000").withTotal("求和"),
        C::of(0, "mfd1", "签收").withField("NULL"),
    };
    writeDemoPlan(db, plan);
}

} // namespace

void writeInListPlans(SqliteFile& db) {
    writeListPlans(db);
    writePalletDetailPlan(db);
    writeStockSummaryPlan(db);
    writeGoodsSummaryPlan(db);
    writeOwnSqlPlan(db);
    writeComputedStockPlan(db);
}

} // namespace qadrex::demo
