// The plan tables' statements, written out as existing databases receive them, and the font texts.

#include "printers.h"
#include "reports/planfont.h"
#include "reports/planstatements.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

const PlanIdentity kPlan{QStringLiteral("货代进仓列表打印"), QStringLiteral("O'Neil方案"), 0};
const QString kWhere = QStringLiteral("lb='货代进仓列表打印' and mc='O''Neil方案' and dynamiced=0");

ValueListGroup lfGroup() {
    ValueListGroup group;
    group.table = QStringLiteral("vwcc");
    group.column = QStringLiteral("lf");
    return group;
}

struct Statement {
    const char* what;
    QString actual;
    QString expected;
};

TEST(PlanStatements, ReadsOfTheDesignerAndTheWriter) {
    const Statement statements[] = {
        {"categories", PlanSql::Categories(0),
         "select lb,db1,db2 from pp4 where dynamiced=0 and (lb='货代进仓列表打印' or lb='货代出仓列表打印' "
         "or "
         "lb='装箱单' or lb='进仓托打印')"},
        {"plan names", PlanSql::PlanNames("装箱单", 2),
         "select distinct(mc) from pp1 where lb='装箱单' and dynamiced=2 order by mc"},
        {"columns", PlanSql::PlanColumns(kPlan), "select * from pp1 where " + kWhere + " order by sx"},
        {"header", PlanSql::Header(kPlan), "select * from pp2 where " + kWhere},
        {"macros", PlanSql::PlanMacros(17), "select * from pp2macro where pp2id=17 order by mc"},
        {"attachments", PlanSql::PlanAttachments(17), "select * from pp4att where pp2id=17 order by x"},
        {"expressions", PlanSql::SummaryExpressions(kPlan),
         "select * from pp2hz where " + kWhere + " order by x"},
        {"fixed lines", PlanSql::FixedLines(kPlan),
         "select * from pp2string where " + kWhere + " order by x"},
        {"unused master fields", PlanSql::UnusedMasterFields("vwjc2", kPlan.category, kPlan.name),
         "select * from pp3 where lb='vwjc2' and not exists(select 1 from pp1 where lb='货代进仓列表打印' "
         "and "
         "mc='O''Neil方案' and fieldlb=0 and pp1.alias=pp3.alias) order by field"},
        {"unused detail fields", PlanSql::UnusedDetailFields("vwjchw", kPlan.category, kPlan.name),
         "select * from pp3 where lb='vwjchw' and not exists(select 1 from pp1 where lb='货代进仓列表打印' "
         "and "
         "mc='O''Neil方案' and fieldlb<>2 and((fieldlb=2 and pp1.alias=pp3.alias)or(fieldlb=1 and "
         "pp3.alias=pp1.userstr))) order by field"},
        {"value-list groups", PlanSql::ValueListGroups("货代出仓列表打印"),
         "select * from pp3tb where lb='货代出仓列表打印' order by x"},
        {"group values", PlanSql::GroupValues(lfGroup()), "select distinct(lf) from vwcc order by lf"},
        {"import name taken", PlanSql::ImportNameTaken(kPlan), "select 1 from pp2 where " + kWhere},
        {"plan key", PlanSql::PlanKey(kPlan), "select pp2id,parentpp2id from pp2 where " + kWhere},
        {"attachment tables", PlanSql::AttachmentTables(17),
         "select attmc,db1,db2 from pp4att where pp2id=17 order by x"},
        {"category master view", PlanSql::CategoryMasterView("O'Neil", 2),
         "select db1 from pp4 where lb='O''Neil' and dynamiced=2"},
        {"grouped kind", PlanSql::GroupedKind(kPlan),
         "select top 1 fieldlb from pp1 where lb='货代进仓列表打印' and mc='O''Neil方案' and grouped=1 and "
         "dynamiced=0"},
        {"column filters", PlanSql::ColumnFilters(kPlan),
         "select fieldlb,wherestr from pp1 where lb='货代进仓列表打印' and mc='O''Neil方案' and fieldlb "
         "in(1,2,3,4) and dynamiced=0 group by fieldlb,wherestr order by fieldlb"},
        {"column place", PlanSql::ColumnPlace(kPlan, "jz"),
         "select sx,fieldlb from pp1 where lb='货代进仓列表打印' and mc='O''Neil方案' and alias='jz' and "
         "dynamiced=0"},
        {"parent kind", PlanSql::ParentKind(5), "select dynamiced from pp2 where pp2id=5"},
        {"report macros", PlanSql::ReportMacros(5), "select * from pp2macro where pp2id=5"},
        {"links", PlanSql::Links("装箱单", 0),
         "select db1,db2,masterfield,detailfield,masterfield2,detailfield2,masterfield3,detailfield3 from "
         "pp4 "
         "where lb='装箱单' and dynamiced=0"},
        {"attachment links", PlanSql::AttachmentLinks("装箱单", "箱费用", 0),
         "select db1,db2,masterfield,detailfield,masterfield2,detailfield2,masterfield3,detailfield3 from "
         "pp4att,pp2 where pp4att.pp2id=pp2.pp2id and pp2.lb='装箱单' and pp4att.attmc='箱费用' and "
         "pp2.dynamiced=0"},
        {"report fixed lines (two blanks)", PlanSql::ReportFixedLines(kPlan),
         "select * from pp2string where lb='货代进仓列表打印' and mc='O''Neil方案'  and dynamiced=0 order by "
         "x"},
        {"grouped fixed lines", PlanSql::ReportFixedLines(kPlan, true),
         "select * from pp2string where lb='货代进仓列表打印' and mc='O''Neil方案'  and dynamiced=0 and "
         "preaded<>'头' and preaded<>'尾' order by x"},
        {"report value-list groups", PlanSql::ReportValueListGroups("装箱单"),
         "select * from pp3tb where lb='装箱单'"},
        {"report attachments", PlanSql::ReportAttachments(9),
         "select pp4att.attmc,pp4att.x,pp4att.excelcol from pp2,pp4att where pp2.parentpp2id=pp4att.pp2id "
         "and pp2.mc=pp4att.attmc and pp2.parentpp2id=9 order by pp4att.x"},
        {"placement column", PlanSql::FixedLinePlacementExists(),
         "select 1 from syscolumns where id=object_id('pp2string') and name='preaded'"},
    };
    for (const Statement& s : statements)
        EXPECT_EQ(s.actual, s.expected) << s.what;
}

TEST(PlanStatements, WritesOfTheDesigner) {
    PlanColumn column;
    column.position = 3;
    column.field = "毛重";
    column.width = "自动";
    column.alias = "mz";
    column.display = "毛重(KG)";
    column.displayFormat = "0.00";
    column.totalFunction = "求和";
    column.align = "居右";
    column.subtotal = true;
    column.subtotalCaption = "件数:";
    column.font = "宋体;11;clRed;粗体";
    column.merged = true;
    column.mergeMode = 2;
    column.mergeField = "jcbh";
    column.condition = "hd='O''Neil'";
    PlanHeader header;
    header.paper = 124;
    header.orientation = 2;
    header.leftMargin = 15;
    header.orderKeys = "jcbh,mz desc";
    header.orderCaptions = "进仓编号,毛重 降序";
    header.rowNumbers = true;
    header.detailList = 1;
    header.masterCondition = "kcjs>0";
    header.captionFont = "黑体;12;clBlack";
    header.groupKeys = "hd";
    header.masterDisplay = -1;
    header.title = "进仓\r\n明细\r\n";
    header.ownSql = "--";
    PlanAttachment attachment;
    attachment.attachmentId = 4;
    attachment.planId = 9;
    attachment.name = "托盘";
    attachment.order = 2;
    attachment.masterTable = "vwjchw";
    attachment.startColumn = 3;
    attachment.masterField1 = "jcid";
    attachment.detailField1 = "jcid";
    const Statement statements[] = {
        {"rename header", PlanSql::RenamePlan(kPlan, "新'名").at(0),
         "update pp2 set mc='新''名' where lb='货代进仓列表打印' and mc='O''Neil方案' and dynamiced=0"},
        {"rename columns", PlanSql::RenamePlan(kPlan, "新'名").at(1),
         "update pp1 set mc='新''名' where lb='货代进仓列表打印' and mc='O''Neil方案' and dynamiced=0"},
        {"delete columns", PlanSql::DeletePlan(kPlan).at(0), "delete from pp1 where " + kWhere},
        {"delete header", PlanSql::DeletePlan(kPlan).at(1), "delete from pp2 where " + kWhere},
        {"macro table exists", PlanSql::MacroTableExists(),
         "select 1 from sysobjects where id=object_id('pp2macro')"},
        {"create macro table", PlanSql::CreateMacroTable(),
         "create table pp2macro(pp2macroid int not null identity(1,1),mc varchar(50),pp2id int,macro "
         "varchar(6000))"},
        {"add macro", PlanSql::InsertMacro(9, "选'中", "Range(\"A1\").Select"),
         "insert into pp2macro(pp2id,mc,macro) values(9,'选''中','Range(\"A1\").Select')"},
        {"change macro", PlanSql::UpdateMacro(3, "m", "x'y"),
         "update pp2macro set mc='m',macro='x''y' where pp2macroid=3"},
        {"delete macro", PlanSql::DeleteMacro(3), "delete from pp2macro where pp2macroid=3"},
        {"add attachment", PlanSql::InsertAttachment(attachment),
         "insert into "
         "pp4att(pp2id,attmc,x,db1,db2,excelcol,masterfield,detailfield,masterfield2,detailfield2,"
         "masterfield3,detailfield3) values(9,'托盘',2,'vwjchw','',3,'jcid','jcid','','','','')"},
        {"change attachment", PlanSql::UpdateAttachment(attachment, "旧'名", "货代进仓列表打印"),
         "update pp4att set attmc='托盘',x=2,db1='vwjchw',db2='',excelcol=3,masterfield='jcid',"
         "detailfield='jcid',masterfield2='',detailfield2='',masterfield3='',detailfield3='' where pp4attid=4"
         ";update pp2 set mc='托盘' where parentpp2id=9 and mc='旧''名'"
         ";update pp1 set mc='托盘' where lb='货代进仓列表打印' and mc='旧''名' and dynamiced=2"},
        {"delete attachment plan", PlanSql::DeleteAttachment(attachment, "货代进仓列表打印").at(0),
         "delete from pp2 where parentpp2id=9 and mc='托盘'"},
        {"delete attachment columns", PlanSql::DeleteAttachment(attachment, "货代进仓列表打印").at(1),
         "delete from pp1 where lb='货代进仓列表打印' and mc='托盘' and dynamiced=2"},
        {"delete attachment row", PlanSql::DeleteAttachment(attachment, "货代进仓列表打印").at(2),
         "delete from pp4att where pp4attid=4"},
        {"column insert", PlanSql::InsertColumn(kPlan, column),
         "insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,displayformat,sumfs,align,wraped,"
         "flhzed,flhzmc,font,merged,userfunc,userstr,wherestr,fieldlb,mergefs,mergefield,dynamiced) "
         "values('货代进仓列表打印','O''Neil方案','3','毛重','自动','mz','',0,'毛重(KG)','0.00','求和','居右'"
         ",0,1,"
         "'件数:','宋体;11;clRed;粗体',1,'','','hd=''O''''Neil''',0,2,'jcbh',0)"},
        {"header insert", PlanSql::InsertHeader(kPlan, header),
         "insert into pp2(lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,orderstr_ywm,"
         "orderstr_zwm,xed,detaillist,detailwherestr,masterwherestr,font0,font1,font2,mastergroup,"
         "onlydetailed,"
         "masterdisplay,tt,dynamiced,parentpp2id,usersql) "
         "values('货代进仓列表打印','O''Neil方案',124,2,15,20,20,"
         "20,'jcbh,mz desc','进仓编号,毛重 降序',1,1,'','kcjs>0','黑体;12;clBlack','','','hd',0,-1,"
         "'进仓\r\n明细\r\n',0,0,'--')"},
        {"move macros", PlanSql::MovePlanRows("31", 0).at(0), "update pp2macro set pp2id=31 where pp2id=0"},
        // ordinary plans carry parent key 0 too: only attachment plans follow a plan's new key
        {"move attachment plans", PlanSql::MovePlanRows("31", 0).at(1),
         "update pp2 set parentpp2id=31 where parentpp2id=0 and dynamiced=2"},
        {"move attachments", PlanSql::MovePlanRows("31", 0).at(2),
         "update pp4att set pp2id=31 where pp2id=0"},
        {"delete expressions", PlanSql::DeleteExpressions(kPlan), "delete from pp2hz where " + kWhere},
        {"expression insert", PlanSql::InsertExpression(kPlan, {"hd", "合计'", "sum([js])", 3}),
         "insert into pp2hz(lb,mc,field,sm,value,x,dynamiced) values('货代进仓列表打印','O''Neil方案','hd',"
         "'合计''','sum([js])',3,0)"},
        {"delete fixed lines", PlanSql::DeleteFixedLines(kPlan), "delete from pp2string where " + kWhere},
        {"fixed-line insert",
         PlanSql::InsertFixedLine(kPlan, {"尾", "", "", "制单:", "宋体,12,0,[粗体]", 2}, true),
         "insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) values('货代进仓列表打印',"
         "'O''Neil方案','尾','','','制单:','宋体,12,0,[粗体]',2,0)"},
        {"fixed-line insert without preaded",
         PlanSql::InsertFixedLine(kPlan, {"", "[rows]+2", "2", "盖章", "", 1}, false),
         "insert into pp2string(lb,mc,row,col,value,font,x,dynamiced) "
         "values('货代进仓列表打印','O''Neil方案',"
         "'[rows]+2','2','盖章','',1,0)"},
    };
    for (const Statement& s : statements)
        EXPECT_EQ(s.actual, s.expected) << s.what;
}

TEST(PlanFonts, BothTextsReadAndWriteEveryStyle) {
    const struct {
        PlanFont font;
        const char* planText;
        const char* cellText;
    } cases[] = {
        {{}, "宋体;11;clBlack", "宋体,11,0"},
        {{"宋体", 12, 0, true, false, true}, "宋体;12;clBlack;粗体下划线", "宋体,12,0,[粗体,下划线]"},
        {{"黑体", 16, 0x0000FF, true, true, true},
         "黑体;16;clRed;粗体下划线斜体",
         "黑体,16,255,[粗体,斜体,下划线]"},
        {{"Arial", 9, 0x800000, false, true, false}, "Arial;9;clNavy;斜体", "Arial,9,8388608,[斜体]"},
        {{"楷体", 10, 0x00336699, false, false, false}, "楷体;10;$00336699", "楷体,10,3368601"},
        {{"宋体", 11, qint32(0xFF000008), false, false, false}, "宋体;11;clWindowText", "宋体,11,-16777208"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planText);
        EXPECT_EQ(PlanFontText(c.font), QString::fromUtf8(c.planText));
        EXPECT_EQ(ParsePlanFontText(QString::fromUtf8(c.planText)), c.font);
        EXPECT_EQ(CellFontText(c.font), QString::fromUtf8(c.cellText));
        EXPECT_EQ(ParseCellFontText(QString::fromUtf8(c.cellText)), c.font);
    }
}

TEST(PlanFonts, ReadersAreLenient) {
    EXPECT_EQ(ParsePlanFontText(QString()), PlanFont{});
    const PlanFont lower = ParsePlanFontText("宋体;x;clred;斜体");
    EXPECT_EQ(lower.size, 11);
    EXPECT_EQ(lower.color, 0x0000FF);
    EXPECT_TRUE(lower.italic);
    EXPECT_FALSE(lower.bold);
    EXPECT_EQ(ParsePlanFontText("宋体;11;clLtGray").color, 0xC0C0C0);
    EXPECT_EQ(ParsePlanFontText("宋体;11;$0000FF00").color, 0x00FF00);
    EXPECT_EQ(ParsePlanFontText("宋体;11;nonsense").color, 0);
    const PlanFont cell = ParseCellFontText("宋体,abc,xyz,[下划线]");
    EXPECT_EQ(cell.size, 11);
    EXPECT_EQ(cell.color, 0);
    EXPECT_TRUE(cell.underline);
    EXPECT_EQ(ColorText(0xC0C0C0), QStringLiteral("clSilver"));
    EXPECT_EQ(ColorRgb(0x0000FF), 0xFF0000u);
    EXPECT_EQ(ColorRgb(qint32(0xFF000008)), 0x000000u);
}

} // namespace
} // namespace qadrex
