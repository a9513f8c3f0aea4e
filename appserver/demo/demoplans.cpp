#include "demoplans.h"

#include "demoinplans.h"
#include "demoplanwriter.h"
#include "sqlitefile.h"

#include <QVariant>

namespace qadrex::demo {

namespace {

const QString kInList = QStringLiteral("货代进仓列表打印");
const QString kOutList = QStringLiteral("货代出仓列表打印");
const QString kPackingList = QStringLiteral("装箱单");
const QString kPallets = QStringLiteral("进仓托打印");

/** One printable field: view column and the caption the designer shows. */
struct Field {
    const char* alias;
    const char* caption;
};

const Field kInFields[] = {
    {"jcbh", "进仓编号"},     {"zyh", "作业号"},    {"yjrq", "预进日期"}, {"jcrq", "进仓日期"},
    {"hd", "货代"},           {"hz", "送货单位"},   {"lf", "L/F"},        {"hwmc", "品名"},
    {"hh", "货号"},           {"js", "件数"},       {"kcjs", "库存件数"}, {"mz", "毛重"},
    {"kcmz", "库存毛重"},     {"jz", "净重"},       {"tj", "体积"},       {"kctj", "库存体积"},
    {"ts", "托数"},           {"bzgg", "包装规格"}, {"bzcc", "包装尺寸"}, {"wybh", "外运编号"},
    {"ch", "车号"},           {"mt", "唛头"},       {"ckh", "仓库号"},    {"ckw", "仓位"},
    {"ckl", "仓列"},          {"hth", "合同号"},    {"bz2", "备注"},      {"hzdh", "送货电话"},
    {"driverdh", "司机电话"}, {"ts2", "库存托数"},
};
const Field kOutFields[] = {
    {"xh", "箱号"},       {"xx", "箱型"},
    {"xhlb", "出仓类型"}, {"lf", "L/F"},
    {"hd", "货代"},       {"zwm", "中文船名"},
    {"hc", "航次"},       {"khrq", "开航日期"},
    {"fh", "封号"},       {"js", "件数"},
    {"mz", "毛重"},       {"tj", "体积"},
    {"xs", "箱属"},       {"tdh", "提单号"},
    {"yprq", "预配日期"}, {"jcrq", "进场日期"},
    {"zxrq", "装箱日期"}, {"ccrq", "出场日期"},
    {"ch", "车号"},       {"xhxhg", "卸货港"},
    {"xhzzg", "中转港"},  {"mtdm", "码头代码"},
    {"jczt", "进场状态"}, {"cczt", "出场状态"},
    {"hhx", "好坏箱"},    {"sbjjdh", "设备交接单号"},
    {"cd", "车队"},       {"pz", "皮重"},
    {"txdd", "提箱地点"}, {"bz", "备注"},
};
const Field kLineFields[] = {
    {"x", "序号"},        {"jcbh", "进仓编号"}, {"zyh", "作业号"},    {"xh", "箱号"},    {"lf", "L/F"},
    {"hwmc", "品名"},     {"hh", "货号"},       {"js", "件数"},       {"mz", "毛重"},    {"tj", "体积"},
    {"ts", "托数"},       {"tdh", "提单号"},    {"xhg", "卸货港"},    {"zzg", "中转港"}, {"bzgg", "包装规格"},
    {"wybh", "外运编号"}, {"mt", "唛头"},       {"bgdh", "报关单号"}, {"hd", "货代"},
};
const Field kChargeFields[] = {
    {"xh", "箱号"}, {"fylb", "费用类别"}, {"fymc", "费用名称"}, {"sl", "数量"},
    {"dj", "单价"}, {"je", "金额"},       {"bz", "备注"},
};
const Field kPalletFields[] = {
    {"jcbh", "进仓编号"},    {"th", "托号"},          {"ts_hwmc", "品名"}, {"ts_hh", "货号"},
    {"ts_kh", "款号"},       {"ts_color", "颜色"},    {"ts_cc", "尺码"},   {"ts_js", "件数"},
    {"ts_kcjs", "库存件数"}, {"ts_ccjs", "出仓件数"}, {"ckg", "长×宽×高"}, {"ts_tj", "每箱体积"},
    {"ztj", "总体积"},       {"ts_zl", "每箱重量"},   {"zzl", "总重量"},   {"tjcountfs", "计算方式"},
    {"charcode", "条码"},    {"ts_ckh", "库"},        {"ts_ckw", "位"},    {"ts_ckl", "列"},
    {"jchwbz", "备注"},      {"zyh", "作业号"},
};

const Field kTariffFields[] = {
    {"xm", "收费项目"},
    {"dw", "计费单位"},
    {"dj", "单价"},
    {"bz", "说明"},
};

template <std::size_t N> void writeDictionary(SqliteFile& db, const QString& view, const Field (&fields)[N]) {
    for (const Field& field : fields)
        db.insert(QStringLiteral("pp3"),
                  {QStringLiteral("lb"), QStringLiteral("field"), QStringLiteral("alias"),
                   QStringLiteral("alias2")},
                  {view, QString::fromUtf8(field.caption), QString::fromUtf8(field.alias), QString()});
}

void writeCategory(SqliteFile& db, const QString& category, const QString& master, const QString& detail,
                   const QString& link) {
    db.insert(QStringLiteral("pp4"),
              {QStringLiteral("lb"), QStringLiteral("db1"), QStringLiteral("db2"),
               QStringLiteral("masterfield"), QStringLiteral("detailfield"), QStringLiteral("masterfield2"),
               QStringLiteral("detailfield2"), QStringLiteral("masterfield3"), QStringLiteral("detailfield3"),
               QStringLiteral("dynamiced")},
              {category, master, detail, link, link, QString(), QString(), QString(), QString(), 0});
}

// A value-list group: the distinct values of column of table become columns that add up
// expression where the column equals the value.
void writeValueListGroup(SqliteFile& db, const QString& category, const QString& caption, int x,
                         const QString& table, const QString& column, const QString& expression) {
    db.insert(QStringLiteral("pp3tb"), {"lb", "mc", "x", "tb", "fd", "intbname", "jgvalue1", "jgvalue2"},
              {category, caption, x, table, column, column, expression, QStringLiteral("0")});
}

void writeOutListPlans(SqliteFile& db) {
    using C = DemoColumn;
    DemoPlan list;
    list.category = kOutList;
    list.name = QStringLiteral("出仓箱号列表");
    list.orientation = 2;
    list.orderKeys = QStringLiteral("zxrq");
    list.orderCaptions = QStringLiteral("装箱日期");
    list.masterDisplay = 2;
    list.title = QStringLiteral("出仓箱号列表");
    list.columns = {
        C::master("xh", "箱号", "13", "@"),
        C::master("xx", "箱型", "6", "@"),
        C::master("xhlb", "出仓类型", "9"),
        C::master("zwm", "船名"),
        C::master("hc", "航次", "8", "@"),
        C::master("khrq", "开航日期", "11", "yyyy-mm-dd"),
        C::master("fh", "封号", "10", "@"),
        C::master("js", "件数", "8", "0", "求和"),
        C::master("mz", "毛重", "10", "0.00", "求和"),
        C::master("tj", "体积", "9", "0.000", "求和"),
        C::master("zxrq", "装箱日期", "11", "yyyy-mm-dd"),
        C::master("ccrq", "出场日期", "11", "yyyy-mm-dd"),
    };
    writeDemoPlan(db, list);

    // the container lines summed per container, with the pieces of each L/F value of the group
    DemoPlan summary;
    summary.category = kOutList;
    summary.name = QStringLiteral("出仓箱号汇总");
    summary.orientation = 2;
    summary.orderKeys = QStringLiteral("xh");
    summary.orderCaptions = QStringLiteral("箱号");
    summary.detailList = 1;
    summary.masterDisplay = 0;
    summary.title = QStringLiteral("出仓箱号汇总");
    C english = C::master("ywm", "英文船名");
    english.alias2 = QStringLiteral("cm_en");
    summary.columns = {
        C::master("xh", "箱号", "13", "@"),
        C::master("xx", "箱型", "6", "@"),
        english,
        C::master("hc", "航次", "8", "@"),
        C::of(4, "dufd1", "票数").withExpression("ccid").withAggregate("count").withTotal("求和"),
        C::of(4, "dufd2", "件数").withExpression("js").withAggregate("sum").withTotal("求和").withFormat("0"),
        C::of(4, "dufd3", "毛重")
            .withExpression("mz")
            .withAggregate("sum")
            .withTotal("求和")
            .withFormat("0.00"),
        C::of(11, "defield1", "L件数").withField("L").withAggregate("sum").withTotal("求和"),
        C::of(11, "defield2", "F件数").withField("F").withAggregate("sum").withTotal("求和"),
        C::master("ccrq", "出场日期", "11", "yyyy-mm-dd"),
    };
    writeDemoPlan(db, summary);
}

void writePackingListPlans(SqliteFile& db) {
    using C = DemoColumn;
    const QList<DemoColumn> lines{
        C::master("jcbh", "进仓编号", "13", "@"),
        C::master("tdh", "提单号", "15", "@"),
        C::master("hwmc", "品名"),
        C::master("mt", "唛头", "22", "@").wraps(),
        C::master("bzgg", "包装", "8"),
        C::master("js", "件数", "8", "0", "求和"),
        C::master("mz", "毛重(KG)", "10", "0.00", "求和"),
        C::master("tj", "体积(CBM)", "10", "0.000", "求和"),
        C::master("xhg", "卸货港"),
    };
    DemoPlan standard;
    standard.category = kPackingList;
    standard.name = QStringLiteral("标准装箱单");
    standard.orderKeys = QStringLiteral("x");
    standard.orderCaptions = QStringLiteral("序号");
    standard.title = QStringLiteral("装 箱 单");
    standard.columns = lines;
    const qint64 standardId = writeDemoPlan(db, standard);
    // the container's charges print below the packing list; the print filters them by "fylb='xh'"
    const QString charges = QStringLiteral("箱费用");
    DemoPlan chargePlan;
    chargePlan.category = kPackingList;
    chargePlan.name = charges;
    chargePlan.kind = 2;
    chargePlan.orderKeys = QStringLiteral("fymc");
    chargePlan.orderCaptions = QStringLiteral("费用名称");
    chargePlan.rowNumbers = false;
    chargePlan.parent = standardId;
    chargePlan.columns = {C::master("fymc", "费用名称", "14"), C::master("sl", "数量", "6", "0"),
                          C::master("dj", "单价", "10", "0.00"),
                          C::master("je", "金额", "12", "0.00", "求和"), C::master("bz", "备注")};
    writeDemoPlan(db, chargePlan);
    writeAttachment(db, standardId, charges, 1, QStringLiteral("vwxhfy"), 2, QStringLiteral("xhid"));

    // head and tail lines from templates: the container's print row and the forwarder's contact
    DemoPlan templated;
    templated.category = kPackingList;
    templated.name = QStringLiteral("装箱单(模板)");
    templated.orderKeys = QStringLiteral("x");
    templated.orderCaptions = QStringLiteral("序号");
    templated.title = QStringLiteral("装 箱 单");
    templated.columns = lines;
    writeDemoPlan(db, templated);
    const QString bold = QStringLiteral("宋体,11,0,[粗体]");
    writeFixedLine(db, templated, 1, QStringLiteral("头"), {}, {},
                   QStringLiteral("货代:[hd]\t联系人:[lxr]  电话:[dh]  手机:[sj]"), bold);
    writeFixedLine(db, templated, 2, QStringLiteral("头"), {}, {},
                   QStringLiteral("箱号:[xh]  封号:[fh]  箱型:[xx]  船名:[ywm]/[hc]  卸货港:[xhg]([xhgdm])"),
                   bold);
    writeFixedLine(db, templated, 3, QStringLiteral("尾"), {}, {},
                   QStringLiteral("实装件数:________  制单:[lxr]  外理签字:________"));
}

void writePalletPlans(SqliteFile& db) {
    using C = DemoColumn;
    DemoPlan pallets;
    pallets.category = kPallets;
    pallets.name = QStringLiteral("托明细");
    pallets.orientation = 2;
    pallets.orderKeys = QStringLiteral("th");
    pallets.orderCaptions = QStringLiteral("托号");
    pallets.rowNumbers = false;
    pallets.title = QStringLiteral("进仓托明细");
    pallets.columns = {
        C::master("th", "托号", "6", "0"),
        C::master("ts_hwmc", "品名"),
        C::master("ts_hh", "货号", "10", "@"),
        C::master("ts_js", "件数", "8", "0", "求和"),
        C::master("ts_kcjs", "库存件数", "8", "0", "求和"),
        C::master("ts_ccjs", "出仓件数", "8", "0", "求和"),
        C::master("ckg", "长×宽×高", "12", "@"),
        C::master("ztj", "总体积", "10", "0.000", "求和"),
        C::master("zzl", "总重量", "10", "0.00", "求和"),
        C::master("charcode", "条码", "16", "@"),
    };
    writeDemoPlan(db, pallets);
}

} // namespace

void writePrintPlans(SqliteFile& db) {
    writeCategory(db, kInList, QStringLiteral("vwjc2"), QStringLiteral("vwjchw"), QStringLiteral("jcid"));
    writeCategory(db, kOutList, QStringLiteral("vwxh"), QStringLiteral("vwcc"), QStringLiteral("xhid"));
    writeCategory(db, kPackingList, QStringLiteral("vwcc"), QString(), QString());
    writeCategory(db, kPallets, QStringLiteral("vwjchw"), QString(), QString());
    writeDictionary(db, QStringLiteral("vwjc2"), kInFields);
    writeDictionary(db, QStringLiteral("vwxh"), kOutFields);
    writeDictionary(db, QStringLiteral("vwcc"), kLineFields);
    writeDictionary(db, QStringLiteral("vwjchw"), kPalletFields);
    writeDictionary(db, QStringLiteral("vwxhfy"), kChargeFields);
    writeDictionary(db, QStringLiteral("sfbz"), kTariffFields);
    // the English vessel name is returned under a name of its own
    db.insert(
        QStringLiteral("pp3"), {"lb", "field", "alias", "alias2"},
        {QStringLiteral("vwxh"), QStringLiteral("英文船名"), QStringLiteral("ywm"), QStringLiteral("cm_en")});
    writeValueListGroup(db, kOutList, QStringLiteral("按L/F统计件数"), 1, QStringLiteral("vwcc"),
                        QStringLiteral("lf"), QStringLiteral("js"));
    writeValueListGroup(db, kInList, QStringLiteral("按库区统计库存件数"), 1, QStringLiteral("vwjchw"),
                        QStringLiteral("ts_ckh"), QStringLiteral("ts_js-ts_ccjs"));

    writeInListPlans(db);
    writeOutListPlans(db);
    writePackingListPlans(db);
    writePalletPlans(db);
}

} // namespace qadrex::demo
