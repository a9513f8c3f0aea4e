#include "planstatements.h"

#include "core/text.h"

namespace qadrex::PlanSql {

namespace {

QString n(int value) {
    return QString::number(value);
}

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// lb='<category>' and mc='<name>'
QString planWhere(const PlanIdentity& plan) {
    return QStringLiteral("lb=") + Literal(plan.category) + QStringLiteral(" and mc=") + Literal(plan.name);
}

QString kindWhere(const PlanIdentity& plan) {
    return QStringLiteral(" and dynamiced=") + n(plan.kind);
}

const QString kLinkColumns = QStringLiteral(
    "select db1,db2,masterfield,detailfield,masterfield2,detailfield2,masterfield3,detailfield3 from ");

} // namespace

QString Literal(const QString& text) {
    return u'\'' + QuoteSql(text) + u'\'';
}

QString Categories(int kind) {
    return QStringLiteral("select lb,db1,db2 from pp4 where dynamiced=") + n(kind) +
           QStringLiteral(
               " and (lb='货代进仓列表打印' or lb='货代出仓列表打印' or lb='装箱单' or lb='进仓托打印')");
}

QString PlanNames(const QString& category, int kind) {
    return QStringLiteral("select distinct(mc) from pp1 where lb=") + Literal(category) +
           QStringLiteral(" and dynamiced=") + n(kind) + QStringLiteral(" order by mc");
}

QString PlanColumns(const PlanIdentity& plan) {
    return QStringLiteral("select * from pp1 where ") + planWhere(plan) + kindWhere(plan) +
           QStringLiteral(" order by sx");
}

QString Header(const PlanIdentity& plan) {
    return QStringLiteral("select * from pp2 where ") + planWhere(plan) + kindWhere(plan);
}

QString PlanMacros(int planId) {
    return QStringLiteral("select * from pp2macro where pp2id=") + n(planId) + QStringLiteral(" order by mc");
}

QString PlanAttachments(int planId) {
    return QStringLiteral("select * from pp4att where pp2id=") + n(planId) + QStringLiteral(" order by x");
}

QString SummaryExpressions(const PlanIdentity& plan) {
    return QStringLiteral("select * from pp2hz where ") + planWhere(plan) + kindWhere(plan) +
           QStringLiteral(" order by x");
}

QString FixedLines(const PlanIdentity& plan) {
    return QStringLiteral("select * from pp2string where ") + planWhere(plan) + kindWhere(plan) +
           QStringLiteral(" order by x");
}

QString UnusedMasterFields(const QString& masterView, const QString& category, const QString& name) {
    return QStringLiteral("select * from pp3 where lb=") + Literal(masterView) +
           QStringLiteral(" and not exists(select 1 from pp1 where lb=") + Literal(category) +
           QStringLiteral(" and mc=") + Literal(name) +
           QStringLiteral(" and fieldlb=0 and pp1.alias=pp3.alias) order by field");
}

QString UnusedDetailFields(const QString& detailView, const QString& category, const QString& name) {
    return QStringLiteral("select * from pp3 where lb=") + Literal(detailView) +
           QStringLiteral(" and not exists(select 1 from pp1 where lb=") + Literal(category) +
           QStringLiteral(" and mc=") + Literal(name) +
           QStringLiteral(" and fieldlb<>2 and((fieldlb=2 and pp1.alias=pp3.alias)or(fieldlb=1 and "
                          "pp3.alias=pp1.userstr))) order by field");
}

QString ValueListGroups(const QString& category) {
    return QStringLiteral("select * from pp3tb where lb=") + Literal(category) +
           QStringLiteral(" order by x");
}

QString GroupValues(const ValueListGroup& group) {
    return QStringLiteral("select distinct(") + group.column + QStringLiteral(") from ") + group.table +
           QStringLiteral(" order by ") + group.column;
}

QString ImportNameTaken(const PlanIdentity& plan) {
    return QStringLiteral("select 1 from pp2 where ") + planWhere(plan) + kindWhere(plan);
}

QString PlanKey(const PlanIdentity& plan) {
    return QStringLiteral("select pp2id,parentpp2id from pp2 where ") + planWhere(plan) + kindWhere(plan);
}

QString AttachmentTables(int planId) {
    return QStringLiteral("select attmc,db1,db2 from pp4att where pp2id=") + n(planId) +
           QStringLiteral(" order by x");
}

QString CategoryMasterView(const QString& category, int kind) {
    return QStringLiteral("select db1 from pp4 where lb=") + Literal(category) +
           QStringLiteral(" and dynamiced=") + n(kind);
}

QStringList RenamePlan(const PlanIdentity& plan, const QString& newName) {
    const QString tail = QStringLiteral(" where lb=") + Literal(plan.category) + QStringLiteral(" and mc=") +
                         Literal(plan.name) + kindWhere(plan);
    return {QStringLiteral("update pp2 set mc=") + Literal(newName) + tail,
            QStringLiteral("update pp1 set mc=") + Literal(newName) + tail};
}

QStringList DeletePlan(const PlanIdentity& plan) {
    return {QStringLiteral("delete from pp1 where ") + planWhere(plan) + kindWhere(plan),
            QStringLiteral("delete from pp2 where ") + planWhere(plan) + kindWhere(plan)};
}

QString MacroTableExists() {
    return QStringLiteral("select 1 from sysobjects where id=object_id('pp2macro')");
}

QString CreateMacroTable() {
    return QStringLiteral(
        "create table pp2macro(pp2macroid int not null identity(1,1),mc varchar(50),pp2id int,macro "
        "varchar(6000))");
}

QString InsertMacro(int planId, const QString& name, const QString& text) {
    return InsertMacro(n(planId), name, text);
}

QString InsertMacro(const QString& planKey, const QString& name, const QString& text) {
    return QStringLiteral("insert into pp2macro(pp2id,mc,macro) values(") + planKey + u',' + Literal(name) +
           u',' + Literal(text) + u')';
}

QString UpdateMacro(int macroId, const QString& name, const QString& text) {
    return QStringLiteral("update pp2macro set mc=") + Literal(name) + QStringLiteral(",macro=") +
           Literal(text) + QStringLiteral(" where pp2macroid=") + n(macroId);
}

QString DeleteMacro(int macroId) {
    return QStringLiteral("delete from pp2macro where pp2macroid=") + n(macroId);
}

QString InsertAttachment(const PlanAttachment& a) {
    return QStringLiteral("insert into pp4att(pp2id,attmc,x,db1,db2,excelcol,masterfield,detailfield,"
                          "masterfield2,detailfield2,masterfield3,detailfield3) values(") +
           n(a.planId) + u',' + Literal(a.name) + u',' + n(a.order) + u',' + Literal(a.masterTable) + u',' +
           Literal(a.detailTable) + u',' + n(a.startColumn) + u',' + Literal(a.masterField1) + u',' +
           Literal(a.detailField1) + u',' + Literal(a.masterField2) + u',' + Literal(a.detailField2) + u',' +
           Literal(a.masterField3) + u',' + Literal(a.detailField3) + u')';
}

QString UpdateAttachment(const PlanAttachment& a, const QString& oldName, const QString& category) {
    return QStringLiteral("update pp4att set attmc=") + Literal(a.name) + QStringLiteral(",x=") + n(a.order) +
           QStringLiteral(",db1=") + Literal(a.masterTable) + QStringLiteral(",db2=") +
           Literal(a.detailTable) + QStringLiteral(",excelcol=") + n(a.startColumn) +
           QStringLiteral(",masterfield=") + Literal(a.masterField1) + QStringLiteral(",detailfield=") +
           Literal(a.detailField1) + QStringLiteral(",masterfield2=") + Literal(a.masterField2) +
           QStringLiteral(",detailfield2=") + Literal(a.detailField2) + QStringLiteral(",masterfield3=") +
           Literal(a.masterField3) + QStringLiteral(",detailfield3=") + Literal(a.detailField3) +
           QStringLiteral(" where pp4attid=") + n(a.attachmentId) + QStringLiteral(";update pp2 set mc=") +
           Literal(a.name) + QStringLiteral(" where parentpp2id=") + n(a.planId) +
           QStringLiteral(" and mc=") + Literal(oldName) + QStringLiteral(";update pp1 set mc=") +
           Literal(a.name) + QStringLiteral(" where lb=") + Literal(category) + QStringLiteral(" and mc=") +
           Literal(oldName) + QStringLiteral(" and dynamiced=2");
}

QStringList DeleteAttachment(const PlanAttachment& a, const QString& category) {
    return {QStringLiteral("delete from pp2 where parentpp2id=") + n(a.planId) + QStringLiteral(" and mc=") +
                Literal(a.name),
            QStringLiteral("delete from pp1 where lb=") + Literal(category) + QStringLiteral(" and mc=") +
                Literal(a.name) + QStringLiteral(" and dynamiced=2"),
            QStringLiteral("delete from pp4att where pp4attid=") + n(a.attachmentId)};
}

QString FixedLinePlacementExists() {
    return QStringLiteral("select 1 from syscolumns where id=object_id('pp2string') and name='preaded'");
}

QString InsertColumn(const PlanIdentity& plan, const PlanColumn& c) {
    const QStringList values{Literal(plan.category),
                             Literal(plan.name),
                             Literal(n(c.position)),
                             Literal(c.field),
                             Literal(c.width),
                             Literal(c.alias),
                             Literal(c.alias2),
                             flag(c.grouped),
                             Literal(c.display),
                             Literal(c.displayFormat),
                             Literal(c.totalFunction),
                             Literal(c.align),
                             flag(c.wrap),
                             flag(c.subtotal),
                             Literal(c.subtotalCaption),
                             Literal(c.font),
                             flag(c.merged),
                             Literal(c.aggregate),
                             Literal(c.expression),
                             Literal(c.condition),
                             n(c.kind),
                             n(c.mergeMode),
                             Literal(c.mergeField),
                             n(plan.kind)};
    return QStringLiteral("insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,displayformat,"
                          "sumfs,align,wraped,flhzed,flhzmc,font,merged,userfunc,userstr,wherestr,fieldlb,"
                          "mergefs,mergefield,dynamiced) values(") +
           values.join(u',') + u')';
}

namespace {

// The header insert; a plan file leaves parentpp2id out, so an imported plan has none.
QString headerInsert(const PlanIdentity& plan, const PlanHeader& h, bool withParent) {
    QStringList values{Literal(plan.category),
                       Literal(plan.name),
                       n(h.paper),
                       n(h.orientation),
                       n(h.leftMargin),
                       n(h.rightMargin),
                       n(h.topMargin),
                       n(h.bottomMargin),
                       Literal(h.orderKeys),
                       Literal(h.orderCaptions),
                       flag(h.rowNumbers),
                       n(h.detailList),
                       Literal(h.detailCondition),
                       Literal(h.masterCondition),
                       Literal(h.captionFont),
                       Literal(h.headFont),
                       Literal(h.summaryFont),
                       Literal(h.groupKeys),
                       flag(h.onlyDetailed),
                       n(h.masterDisplay),
                       Literal(h.title),
                       n(plan.kind)};
    if (withParent)
        values << n(h.parentPlanId);
    values << Literal(h.ownSql);
    return QStringLiteral("insert into pp2(lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,"
                          "orderstr_ywm,orderstr_zwm,xed,detaillist,detailwherestr,masterwherestr,font0,"
                          "font1,font2,mastergroup,onlydetailed,masterdisplay,tt,dynamiced,") +
           (withParent ? QStringLiteral("parentpp2id,usersql) values(")
                       : QStringLiteral("usersql) values(")) +
           values.join(u',') + u')';
}

} // namespace

QString InsertHeader(const PlanIdentity& plan, const PlanHeader& h) {
    return headerInsert(plan, h, true);
}

QString ExportedHeader(const PlanIdentity& plan, const PlanHeader& h) {
    return headerInsert(plan, h, false);
}

QStringList MovePlanRows(const QString& newPlanId, int oldPlanId) {
    // Only attachment plans hang on a plan key. Ordinary plans carry 0 there, and a first save
    // (old key 0) must not make every one of them a child of the new plan.
    return {QStringLiteral("update pp2macro set pp2id=") + newPlanId + QStringLiteral(" where pp2id=") +
                n(oldPlanId),
            QStringLiteral("update pp2 set parentpp2id=") + newPlanId +
                QStringLiteral(" where parentpp2id=") + n(oldPlanId) + QStringLiteral(" and dynamiced=2"),
            QStringLiteral("update pp4att set pp2id=") + newPlanId + QStringLiteral(" where pp2id=") +
                n(oldPlanId)};
}

QString DeleteExpressions(const PlanIdentity& plan) {
    return QStringLiteral("delete from pp2hz where ") + planWhere(plan) + kindWhere(plan);
}

QString InsertExpression(const PlanIdentity& plan, const SummaryExpression& e) {
    return QStringLiteral("insert into pp2hz(lb,mc,field,sm,value,x,dynamiced) values(") +
           Literal(plan.category) + u',' + Literal(plan.name) + u',' + Literal(e.field) + u',' +
           Literal(e.caption) + u',' + Literal(e.formula) + u',' + n(e.line) + u',' + n(plan.kind) + u')';
}

QString DeleteFixedLines(const PlanIdentity& plan) {
    return QStringLiteral("delete from pp2string where ") + planWhere(plan) + kindWhere(plan);
}

QString InsertFixedLine(const PlanIdentity& plan, const FixedLine& line, bool withPlacement) {
    QString text =
        withPlacement
            ? QStringLiteral("insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) values(")
            : QStringLiteral("insert into pp2string(lb,mc,row,col,value,font,x,dynamiced) values(");
    text += Literal(plan.category) + u',' + Literal(plan.name) + u',';
    if (withPlacement)
        text += Literal(line.placement) + u',';
    return text + Literal(line.row) + u',' + Literal(line.col) + u',' + Literal(line.value) + u',' +
           Literal(line.font) + u',' + n(line.line) + u',' + n(plan.kind) + u')';
}

QString MacroNameTaken(int planId, int macroId, const QString& name) {
    return QStringLiteral("select 1 from pp2macro where pp2id=") + n(planId) +
           QStringLiteral(" and pp2macroid<>") + n(macroId) + QStringLiteral(" and mc=") + Literal(name);
}

QString MacroRow(int macroId) {
    return QStringLiteral("select * from pp2macro where pp2macroid=") + n(macroId);
}

QString AttachmentNameTaken(int planId, int attachmentId, const QString& name) {
    return QStringLiteral("select 1 from pp4att where pp2id=") + n(planId) +
           QStringLiteral(" and pp4attid<>") + n(attachmentId) + QStringLiteral(" and attmc=") +
           Literal(name);
}

QString AttachmentOrderTaken(int planId, int attachmentId, int order) {
    return QStringLiteral("select 1 from pp4att where pp2id=") + n(planId) +
           QStringLiteral(" and pp4attid<>") + n(attachmentId) + QStringLiteral(" and x=") + n(order);
}

QString LastAttachmentOrder(int planId) {
    return QStringLiteral("select max(x) from pp4att where pp2id=") + n(planId);
}

QString Views() {
    // Two blanks before "where": the text existing servers have always been sent.
    return QStringLiteral("select convert(varchar(20),name) name from sysobjects  where xtype='v' and "
                          "base_schema_ver>0 order by name");
}

QString ObjectExists(const QString& name) {
    return QStringLiteral("select 1 from sysobjects where id=object_id(") + Literal(name) + u')';
}

QString ColumnExists(const QString& table, const QString& column) {
    return QStringLiteral("select 1 from syscolumns where id=object_id(") + Literal(table) +
           QStringLiteral(") and name=") + Literal(column);
}

QString GroupedKind(const PlanIdentity& plan) {
    return QStringLiteral("select top 1 fieldlb from pp1 where ") + planWhere(plan) +
           QStringLiteral(" and grouped=1") + kindWhere(plan);
}

QString ColumnFilters(const PlanIdentity& plan) {
    return QStringLiteral("select fieldlb,wherestr from pp1 where ") + planWhere(plan) +
           QStringLiteral(" and fieldlb in(1,2,3,4)") + kindWhere(plan) +
           QStringLiteral(" group by fieldlb,wherestr order by fieldlb");
}

QString ColumnPlace(const PlanIdentity& plan, const QString& key) {
    return QStringLiteral("select sx,fieldlb from pp1 where ") + planWhere(plan) +
           QStringLiteral(" and alias=") + Literal(key) + kindWhere(plan);
}

QString ParentKind(int parentPlanId) {
    return QStringLiteral("select dynamiced from pp2 where pp2id=") + n(parentPlanId);
}

QString ReportMacros(int planId) {
    return QStringLiteral("select * from pp2macro where pp2id=") + n(planId);
}

QString Links(const QString& category, int kind) {
    return kLinkColumns + QStringLiteral("pp4 where lb=") + Literal(category) +
           QStringLiteral(" and dynamiced=") + n(kind);
}

QString AttachmentLinks(const QString& category, const QString& attachmentName, int parentKind) {
    return kLinkColumns + QStringLiteral("pp4att,pp2 where pp4att.pp2id=pp2.pp2id and pp2.lb=") +
           Literal(category) + QStringLiteral(" and pp4att.attmc=") + Literal(attachmentName) +
           QStringLiteral(" and pp2.dynamiced=") + n(parentKind);
}

QString ReportExpressions(const PlanIdentity& plan) {
    return SummaryExpressions(plan);
}

QString ReportFixedLines(const PlanIdentity& plan, bool withoutHeadAndTail) {
    // Two blanks before "and dynamiced": the text existing servers have always been sent.
    return QStringLiteral("select * from pp2string where ") + planWhere(plan) + QStringLiteral(" ") +
           kindWhere(plan) +
           (withoutHeadAndTail ? QStringLiteral(" and preaded<>'头' and preaded<>'尾' order by x")
                               : QStringLiteral(" order by x"));
}

QString ReportValueListGroups(const QString& category) {
    return QStringLiteral("select * from pp3tb where lb=") + Literal(category);
}

QString ReportAttachments(int planId) {
    return QStringLiteral("select pp4att.attmc,pp4att.x,pp4att.excelcol from pp2,pp4att where "
                          "pp2.parentpp2id=pp4att.pp2id and pp2.mc=pp4att.attmc and pp2.parentpp2id=") +
           n(planId) + QStringLiteral(" order by pp4att.x");
}

} // namespace qadrex::PlanSql
