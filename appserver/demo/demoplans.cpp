#include "demoplans.h"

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

/** One report column of a plan (kind 0, a column of the master view). */
struct Column {
    const char* alias;
    const char* display;
    const char* width;
    const char* format;
    const char* total; // "求和" or empty
    bool wrap = false;
};

/** Header values of a plan that differ between the demo plans. */
struct PlanHeader {
    QString category;
    QString name;
    int orientation;
    QString orderKeys;
    QString orderCaptions;
    bool rowNumbers;
    QString masterCondition;
    int masterDisplay; // -1: the category has no detail view
    QString title;
    int kind = 0;      // 2: the attachment plan of another plan
    qint64 parent = 0; // the parent plan's pp2id of an attachment plan
};

const Field kInFields[] = {
    {"jcbh", "进仓编号"}, {"zyh", "作业号"}, {"yjrq", "预进日期"}, {"jcrq", "进仓日期"}, {"hd", "货代"},
    {"hz", "送货单位"},   {"lf", "L/F"},     {"hwmc", "品名"},     {"hh", "货号"},       {"js", "件数"},
    {"kcjs", "库存件数"}, {"mz", "毛重"},    {"kcmz", "库存毛重"}, {"jz", "净重"},       {"tj", "体积"},
    {"kctj", "库存体积"}, {"ts", "托数"},    {"bzgg", "包装规格"}, {"bzcc", "包装尺寸"}, {"wybh", "外运编号"},
    {"ch", "车号"},       {"mt", "唛头"},    {"ckh", "仓库号"},    {"ckw", "仓位"},      {"ckl", "仓列"},
    {"hth", "合同号"},    {"bz2", "备注"},
};
const Field kOutFields[] = {
    {"xh", "箱号"},       {"xx", "箱型"},       {"xhlb", "出仓类型"}, {"lf", "L/F"},
    {"hd", "货代"},       {"zwm", "中文船名"},  {"hc", "航次"},       {"khrq", "开航日期"},
    {"fh", "封号"},       {"js", "件数"},       {"mz", "毛重"},       {"tj", "体积"},
    {"xs", "箱属"},       {"tdh", "提单号"},    {"yprq", "预配日期"}, {"jcrq", "进场日期"},
    {"zxrq", "装箱日期"}, {"ccrq", "出场日期"}, {"ch", "车号"},       {"xhxhg", "卸货港"},
    {"xhzzg", "中转港"},  {"mtdm", "码头代码"}, {"jczt", "进场状态"}, {"cczt", "出场状态"},
};
const Field kLineFields[] = {
    {"x", "序号"},        {"jcbh", "进仓编号"}, {"zyh", "作业号"},    {"xh", "箱号"},    {"lf", "L/F"},
    {"hwmc", "品名"},     {"hh", "货号"},       {"js", "件数"},       {"mz", "毛重"},    {"tj", "体积"},
    {"ts", "托数"},       {"tdh", "提单号"},    {"xhg", "卸货港"},    {"zzg", "中转港"}, {"bzgg", "包装规格"},
    {"wybh", "外运编号"}, {"mt", "唛头"},       {"bgdh", "报关单号"},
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
    {"jchwbz", "备注"},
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

const QString kTitleFont = QStringLiteral("黑体;16;clBlack;粗体");
const QString kCaptionFont = QStringLiteral("宋体;11;clBlack;粗体");
const QString kBodyFont = QStringLiteral("宋体;11;clBlack");

template <std::size_t N>
qint64 writePlan(SqliteFile& db, const PlanHeader& plan, const Column (&columns)[N]) {
    int position = 0;
    for (const Column& column : columns) {
        const QString alias = QString::fromUtf8(column.alias);
        db.insert(
            QStringLiteral("pp1"), {QStringLiteral("lb"),         QStringLiteral("mc"),
                                    QStringLiteral("sx"),         QStringLiteral("field"),
                                    QStringLiteral("width"),      QStringLiteral("alias"),
                                    QStringLiteral("alias2"),     QStringLiteral("grouped"),
                                    QStringLiteral("display"),    QStringLiteral("displayformat"),
                                    QStringLiteral("sumfs"),      QStringLiteral("align"),
                                    QStringLiteral("wraped"),     QStringLiteral("flhzed"),
                                    QStringLiteral("flhzmc"),     QStringLiteral("font"),
                                    QStringLiteral("merged"),     QStringLiteral("userfunc"),
                                    QStringLiteral("userstr"),    QStringLiteral("wherestr"),
                                    QStringLiteral("fieldlb"),    QStringLiteral("mergefs"),
                                    QStringLiteral("mergefield"), QStringLiteral("dynamiced")},
            {plan.category,
             plan.name,
             position++,
             QString::fromUtf8(column.display),
             QString::fromUtf8(column.width),
             alias,
             QString(),
             false,
             QString::fromUtf8(column.display),
             QString::fromUtf8(column.format),
             QString::fromUtf8(column.total),
             QString::fromUtf8(column.total).isEmpty() ? QStringLiteral("自动") : QStringLiteral("居右"),
             column.wrap,
             false,
             QString(),
             QString(),
             false,
             QString(),
             QString(),
             QString(),
             0,
             0,
             QString(),
             plan.kind});
    }
    return db.insert(QStringLiteral("pp2"),
                     {QStringLiteral("lb"),
                      QStringLiteral("mc"),
                      QStringLiteral("paper"),
                      QStringLiteral("ori"),
                      QStringLiteral("leftmargin"),
                      QStringLiteral("rightmargin"),
                      QStringLiteral("topmargin"),
                      QStringLiteral("bottommargin"),
                      QStringLiteral("orderstr_ywm"),
                      QStringLiteral("orderstr_zwm"),
                      QStringLiteral("xed"),
                      QStringLiteral("detaillist"),
                      QStringLiteral("detailwherestr"),
                      QStringLiteral("masterwherestr"),
                      QStringLiteral("font0"),
                      QStringLiteral("font1"),
                      QStringLiteral("font2"),
                      QStringLiteral("mastergroup"),
                      QStringLiteral("onlydetailed"),
                      QStringLiteral("masterdisplay"),
                      QStringLiteral("tt"),
                      QStringLiteral("dynamiced"),
                      QStringLiteral("parentpp2id"),
                      QStringLiteral("usersql")},
                     {plan.category,
                      plan.name,
                      9,
                      plan.orientation,
                      15,
                      15,
                      20,
                      20,
                      plan.orderKeys,
                      plan.orderCaptions,
                      plan.rowNumbers,
                      0,
                      QString(),
                      plan.masterCondition,
                      kCaptionFont,
                      kTitleFont,
                      kBodyFont,
                      QString(),
                      false,
                      plan.masterDisplay,
                      QString(plan.title + QStringLiteral("\r\n")),
                      plan.kind,
                      plan.parent,
                      QString()});
}

void writeLine(SqliteFile& db, const QString& category, const QString& plan, const QString& kind, int x,
               const QString& text) {
    db.insert(QStringLiteral("pp2string"),
              {QStringLiteral("lb"), QStringLiteral("mc"), QStringLiteral("preaded"), QStringLiteral("row"),
               QStringLiteral("col"), QStringLiteral("value"), QStringLiteral("font"), QStringLiteral("x"),
               QStringLiteral("dynamiced")},
              {category, plan, kind, QString(), QString(), text, QString(), x, 0});
}

} // namespace

void writePrintPlans(SqliteFile& db) {
    writeCategory(db, kInList, QStringLiteral("vwjc2"), QString(), QString());
    writeCategory(db, kOutList, QStringLiteral("vwxh"), QStringLiteral("vwcc"), QStringLiteral("xhid"));
    writeCategory(db, kPackingList, QStringLiteral("vwcc"), QString(), QString());
    writeCategory(db, kPallets, QStringLiteral("vwjchw"), QString(), QString());
    writeDictionary(db, QStringLiteral("vwjc2"), kInFields);
    writeDictionary(db, QStringLiteral("vwxh"), kOutFields);
    writeDictionary(db, QStringLiteral("vwcc"), kLineFields);
    writeDictionary(db, QStringLiteral("vwjchw"), kPalletFields);
    writeDictionary(db, QStringLiteral("vwxhfy"), kChargeFields);
    // the English vessel name is returned under a name of its own
    db.insert(
        QStringLiteral("pp3"),
        {QStringLiteral("lb"), QStringLiteral("field"), QStringLiteral("alias"), QStringLiteral("alias2")},
        {QStringLiteral("vwxh"), QStringLiteral("英文船名"), QStringLiteral("ywm"), QStringLiteral("cm_en")});
    db.insert(QStringLiteral("pp3tb"),
              {QStringLiteral("lb"), QStringLiteral("mc"), QStringLiteral("x"), QStringLiteral("tb"),
               QStringLiteral("fd"), QStringLiteral("intbname"), QStringLiteral("jgvalue1"),
               QStringLiteral("jgvalue2")},
              {kOutList, QStringLiteral("按L/F统计件数"), 1, QStringLiteral("vwcc"), QStringLiteral("lf"),
               QStringLiteral("lf"), QStringLiteral("js"), QStringLiteral("0")});

    const Column inColumns[] = {
        {"jcbh", "进仓编号", "13", "@", ""},
        {"yjrq", "预进日期", "16", "yyyy-mm-dd hh:mm", ""},
        {"jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm", ""},
        {"hd", "货代", "自动", "", ""},
        {"hz", "送货单位", "自动", "", ""},
        {"hwmc", "品名", "自动", "", ""},
        {"hh", "货号", "10", "@", ""},
        {"js", "件数", "8", "0", "求和"},
        {"kcjs", "库存件数", "8", "0", "求和"},
        {"mz", "毛重", "10", "0.00", "求和"},
        {"kcmz", "库存毛重", "10", "0.00", "求和"},
        {"tj", "体积", "9", "0.000", "求和"},
        {"kctj", "库存体积", "9", "0.000", "求和"},
        {"mt", "唛头", "20", "@", "", true},
        {"bz2", "备注", "自动", "", ""},
    };
    writePlan(db,
              {kInList, QStringLiteral("进仓明细表"), 2, QStringLiteral("yjrq"), QStringLiteral("预进日期"),
               true, QString(), -1, QStringLiteral("进仓明细表")},
              inColumns);
    const Column stockColumns[] = {
        {"jcbh", "进仓编号", "13", "@", ""},
        {"jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm", ""},
        {"hwmc", "品名", "自动", "", ""},
        {"hh", "货号", "10", "@", ""},
        {"kcjs", "库存件数", "8", "0", "求和"},
        {"kcmz", "库存毛重", "10", "0.00", "求和"},
        {"kctj", "库存体积", "9", "0.000", "求和"},
        {"ckh", "仓库号", "8", "@", ""},
        {"ckw", "仓位", "6", "@", ""},
        {"ckl", "仓列", "6", "@", ""},
    };
    writePlan(db,
              {kInList, QStringLiteral("库存清单"), 1, QStringLiteral("jcrq"), QStringLiteral("进仓日期"),
               true, QStringLiteral("kcjs>0"), -1, QStringLiteral("库存清单")},
              stockColumns);

    const Column outColumns[] = {
        {"xh", "箱号", "13", "@", ""},
        {"xx", "箱型", "6", "@", ""},
        {"xhlb", "出仓类型", "9", "", ""},
        {"zwm", "船名", "自动", "", ""},
        {"hc", "航次", "8", "@", ""},
        {"khrq", "开航日期", "11", "yyyy-mm-dd", ""},
        {"fh", "封号", "10", "@", ""},
        {"js", "件数", "8", "0", "求和"},
        {"mz", "毛重", "10", "0.00", "求和"},
        {"tj", "体积", "9", "0.000", "求和"},
        {"zxrq", "装箱日期", "11", "yyyy-mm-dd", ""},
        {"ccrq", "出场日期", "11", "yyyy-mm-dd", ""},
    };
    writePlan(db,
              {kOutList, QStringLiteral("出仓箱号列表"), 2, QStringLiteral("zxrq"),
               QStringLiteral("装箱日期"), true, QString(), 2, QStringLiteral("出仓箱号列表")},
              outColumns);

    const Column packingColumns[] = {
        {"jcbh", "进仓编号", "13", "@", ""},
        {"tdh", "提单号", "15", "@", ""},
        {"hwmc", "品名", "自动", "", ""},
        {"mt", "唛头", "22", "@", "", true},
        {"bzgg", "包装", "8", "", ""},
        {"js", "件数", "8", "0", "求和"},
        {"mz", "毛重(KG)", "10", "0.00", "求和"},
        {"tj", "体积(CBM)", "10", "0.000", "求和"},
        {"xhg", "卸货港", "自动", "", ""},
    };
    const qint64 packing =
        writePlan(db,
                  {kPackingList, QStringLiteral("标准装箱单"), 1, QStringLiteral("x"), QStringLiteral("序号"),
                   true, QString(), -1, QStringLiteral("装 箱 单")},
                  packingColumns);
    // the container's charges print below the packing list; the print filters them by "fylb='xh'"
    const QString charges = QStringLiteral("箱费用");
    const Column chargeColumns[] = {
        {"fymc", "费用名称", "14", "", ""}, {"sl", "数量", "6", "0", ""},
        {"dj", "单价", "10", "0.00", ""},   {"je", "金额", "12", "0.00", "求和"},
        {"bz", "备注", "自动", "", ""},
    };
    writePlan(db,
              {kPackingList, charges, 1, QStringLiteral("fymc"), QStringLiteral("费用名称"), false, QString(),
               -1, QString(), 2, packing},
              chargeColumns);
    db.insert(QStringLiteral("pp4att"),
              {QStringLiteral("pp2id"), QStringLiteral("attmc"), QStringLiteral("x"), QStringLiteral("db1"),
               QStringLiteral("db2"), QStringLiteral("excelcol"), QStringLiteral("masterfield"),
               QStringLiteral("detailfield"), QStringLiteral("masterfield2"), QStringLiteral("detailfield2"),
               QStringLiteral("masterfield3"), QStringLiteral("detailfield3")},
              {packing, charges, 1, QStringLiteral("vwxhfy"), QString(), 2, QStringLiteral("xhid"),
               QStringLiteral("xhid"), QString(), QString(), QString(), QString()});
    const QString templated = QStringLiteral("装箱单(模板)");
    writePlan(db,
              {kPackingList, templated, 1, QStringLiteral("x"), QStringLiteral("序号"), true, QString(), -1,
               QStringLiteral("装 箱 单")},
              packingColumns);
    writeLine(db, kPackingList, templated, QStringLiteral("头"), 1,
              QStringLiteral("货代:[hd]\t联系人:[lxr]  电话:[dh]"));
    writeLine(db, kPackingList, templated, QStringLiteral("头"), 2,
              QStringLiteral("箱号:[xh]  封号:[fh]  箱型:[xx]  船名:[ywm]/[hc]  卸货港:[xhg]([xhgdm])"));
    writeLine(db, kPackingList, templated, QStringLiteral("尾"), 3,
              QStringLiteral("实装件数:________  制单:[lxr]  外理签字:________"));

    const Column palletColumns[] = {
        {"th", "托号", "6", "0", ""},
        {"ts_hwmc", "品名", "自动", "", ""},
        {"ts_hh", "货号", "10", "@", ""},
        {"ts_js", "件数", "8", "0", "求和"},
        {"ts_kcjs", "库存件数", "8", "0", "求和"},
        {"ts_ccjs", "出仓件数", "8", "0", "求和"},
        {"ckg", "长×宽×高", "12", "@", ""},
        {"ztj", "总体积", "10", "0.000", "求和"},
        {"zzl", "总重量", "10", "0.00", "求和"},
        {"charcode", "条码", "16", "@", ""},
    };
    writePlan(db,
              {kPallets, QStringLiteral("托明细"), 2, QStringLiteral("th"), QStringLiteral("托号"), false,
               QString(), -1, QStringLiteral("进仓托明细")},
              palletColumns);
}

} // namespace qadrex::demo
