#include "planrows.h"

namespace qadrex {

namespace {

QString text(ClientDataSet& ds, const char* name) {
    const std::optional<Field> field = ds.findField(QString::fromLatin1(name));
    return field ? field->asString() : QString();
}

int number(ClientDataSet& ds, const char* name) {
    const std::optional<Field> field = ds.findField(QString::fromLatin1(name));
    return field ? field->asInteger() : 0;
}

bool flag(ClientDataSet& ds, const char* name) {
    return number(ds, name) != 0;
}

} // namespace

QString PlanGroupKeys(const QList<PlanColumn>& columns) {
    QStringList keys;
    for (const PlanColumn& c : columns)
        if (c.grouped)
            keys << (c.kind == 0 ? c.shownKey() : c.expression);
    return keys.join(u',');
}

bool PlanIsOnlyDetailed(const QList<PlanColumn>& columns) {
    for (const PlanColumn& c : columns)
        if (c.kind == 0 || c.kind == 3 || c.kind == 7 || c.kind == 8)
            return false;
    return true;
}

CategoryLinks ReadCategoryLinks(ClientDataSet& ds) {
    CategoryLinks l;
    l.category = text(ds, "lb");
    l.masterView = text(ds, "db1");
    l.detailView = text(ds, "db2");
    l.masterField1 = text(ds, "masterfield");
    l.detailField1 = text(ds, "detailfield");
    l.masterField2 = text(ds, "masterfield2");
    l.detailField2 = text(ds, "detailfield2");
    l.masterField3 = text(ds, "masterfield3");
    l.detailField3 = text(ds, "detailfield3");
    return l;
}

DictionaryField ReadDictionaryField(ClientDataSet& ds) {
    return {text(ds, "lb"), text(ds, "field"), text(ds, "alias"), text(ds, "alias2")};
}

ValueListGroup ReadValueListGroup(ClientDataSet& ds) {
    ValueListGroup g;
    g.category = text(ds, "lb");
    g.caption = text(ds, "mc");
    g.order = number(ds, "x");
    g.table = text(ds, "tb");
    g.column = text(ds, "fd");
    g.compareColumn = text(ds, "intbname");
    g.matchExpression = text(ds, "jgvalue1");
    g.otherExpression = text(ds, "jgvalue2");
    return g;
}

PlanColumn ReadPlanColumn(ClientDataSet& ds) {
    PlanColumn c;
    c.columnId = number(ds, "pp1id");
    c.position = number(ds, "sx");
    c.field = text(ds, "field");
    c.width = text(ds, "width");
    c.alias = text(ds, "alias");
    c.alias2 = text(ds, "alias2");
    c.grouped = flag(ds, "grouped");
    c.display = text(ds, "display");
    c.displayFormat = text(ds, "displayformat");
    c.totalFunction = text(ds, "sumfs");
    c.align = text(ds, "align");
    c.wrap = flag(ds, "wraped");
    c.subtotal = flag(ds, "flhzed");
    c.subtotalCaption = text(ds, "flhzmc");
    c.font = text(ds, "font");
    c.merged = flag(ds, "merged");
    c.aggregate = text(ds, "userfunc");
    c.expression = text(ds, "userstr");
    c.condition = text(ds, "wherestr");
    c.kind = number(ds, "fieldlb");
    c.mergeMode = number(ds, "mergefs");
    c.mergeField = text(ds, "mergefield");
    return c;
}

PlanHeader ReadPlanHeader(ClientDataSet& ds) {
    PlanHeader h;
    h.planId = number(ds, "pp2id");
    h.paper = number(ds, "paper");
    h.orientation = number(ds, "ori");
    h.leftMargin = number(ds, "leftmargin");
    h.rightMargin = number(ds, "rightmargin");
    h.topMargin = number(ds, "topmargin");
    h.bottomMargin = number(ds, "bottommargin");
    h.orderKeys = text(ds, "orderstr_ywm");
    h.orderCaptions = text(ds, "orderstr_zwm");
    h.rowNumbers = flag(ds, "xed");
    h.detailList = number(ds, "detaillist");
    h.detailCondition = text(ds, "detailwherestr");
    h.masterCondition = text(ds, "masterwherestr");
    h.captionFont = text(ds, "font0");
    h.headFont = text(ds, "font1");
    h.summaryFont = text(ds, "font2");
    h.groupKeys = text(ds, "mastergroup");
    h.onlyDetailed = flag(ds, "onlydetailed");
    // The report writer reads a missing value as "no detail view".
    const std::optional<Field> display = ds.findField(QStringLiteral("masterdisplay"));
    h.masterDisplay = display && !display->isNull() ? display->asInteger() : -1;
    h.title = text(ds, "tt");
    h.parentPlanId = number(ds, "parentpp2id");
    h.ownSql = text(ds, "usersql");
    return h;
}

PlanMacro ReadPlanMacro(ClientDataSet& ds) {
    return {number(ds, "pp2macroid"), number(ds, "pp2id"), text(ds, "mc"), text(ds, "macro")};
}

PlanAttachment ReadPlanAttachment(ClientDataSet& ds) {
    PlanAttachment a;
    a.attachmentId = number(ds, "pp4attid");
    a.planId = number(ds, "pp2id");
    a.name = text(ds, "attmc");
    a.order = number(ds, "x");
    a.masterTable = text(ds, "db1");
    a.detailTable = text(ds, "db2");
    a.startColumn = number(ds, "excelcol");
    a.masterField1 = text(ds, "masterfield");
    a.detailField1 = text(ds, "detailfield");
    a.masterField2 = text(ds, "masterfield2");
    a.detailField2 = text(ds, "detailfield2");
    a.masterField3 = text(ds, "masterfield3");
    a.detailField3 = text(ds, "detailfield3");
    return a;
}

SummaryExpression ReadSummaryExpression(ClientDataSet& ds) {
    return {text(ds, "field"), text(ds, "sm"), text(ds, "value"), number(ds, "x")};
}

FixedLine ReadFixedLine(ClientDataSet& ds) {
    return {text(ds, "preaded"), text(ds, "row"),  text(ds, "col"),
            text(ds, "value"),   text(ds, "font"), number(ds, "x")};
}

QString FirstValue(ClientDataSet& ds) {
    if (!ds.isOpen() || ds.fieldCount() == 0 || ds.isEmpty())
        return {};
    ds.first();
    return ds.fields(0).asString();
}

} // namespace qadrex
