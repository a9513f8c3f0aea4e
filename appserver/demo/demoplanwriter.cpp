#include "demoplanwriter.h"

#include "sqlitefile.h"

#include <QStringList>
#include <QVariant>

namespace qadrex::demo {

namespace {

// The fonts the demo plans share (plan font texts).
const QString kCaptionFont = QStringLiteral("宋体;11;clBlack;粗体");
const QString kTitleFont = QStringLiteral("黑体;16;clBlack;粗体");
const QString kSummaryFont = QStringLiteral("宋体;11;clBlack");

QString groupKeys(const QList<DemoColumn>& columns) {
    QStringList keys;
    for (const DemoColumn& c : columns)
        if (c.grouped)
            keys << (c.kind == 0 ? (c.alias2.isEmpty() ? c.key : c.alias2) : c.expression);
    return keys.join(u',');
}

bool onlyDetailed(const QList<DemoColumn>& columns) {
    for (const DemoColumn& c : columns)
        if (c.kind == 0 || c.kind == 3 || c.kind == 7 || c.kind == 8)
            return false;
    return true;
}

} // namespace

DemoColumn DemoColumn::of(int kind, const QString& key, const QString& display) {
    DemoColumn c;
    c.kind = kind;
    c.key = key;
    c.display = display;
    c.field = display;
    return c;
}

DemoColumn DemoColumn::master(const QString& key, const QString& display, const QString& width,
                              const QString& format, const QString& total) {
    DemoColumn c = of(0, key, display);
    if (!width.isEmpty())
        c.width = width;
    c.format = format;
    c.withTotal(total);
    return c;
}

DemoColumn& DemoColumn::withExpression(const QString& text) {
    expression = text;
    return *this;
}
DemoColumn& DemoColumn::withAggregate(const QString& text) {
    aggregate = text;
    return *this;
}
DemoColumn& DemoColumn::withCondition(const QString& text) {
    condition = text;
    return *this;
}
DemoColumn& DemoColumn::withField(const QString& text) {
    field = text;
    return *this;
}
DemoColumn& DemoColumn::withTotal(const QString& text) {
    total = text;
    // figures with a total read best on the right
    if (!text.isEmpty())
        align = QStringLiteral("居右");
    return *this;
}
DemoColumn& DemoColumn::withFormat(const QString& text) {
    format = text;
    return *this;
}
DemoColumn& DemoColumn::withWidth(const QString& text) {
    width = text;
    return *this;
}
DemoColumn& DemoColumn::wraps() {
    wrap = true;
    return *this;
}
DemoColumn& DemoColumn::groups() {
    grouped = true;
    return *this;
}
DemoColumn& DemoColumn::counts(const QString& caption) {
    subtotal = true;
    subtotalCaption = caption;
    return *this;
}
DemoColumn& DemoColumn::merges(int mode, const QString& after) {
    merged = true;
    mergeMode = mode;
    mergeField = after;
    return *this;
}
DemoColumn& DemoColumn::inFont(const QString& text) {
    font = text;
    return *this;
}

qint64 writeDemoPlan(SqliteFile& db, const DemoPlan& plan) {
    int position = 0;
    for (const DemoColumn& c : plan.columns) {
        db.insert(QStringLiteral("pp1"),
                  {"lb",      "mc",       "sx",      "field",         "width",      "alias",
                   "alias2",  "grouped",  "display", "displayformat", "sumfs",      "align",
                   "wraped",  "flhzed",   "flhzmc",  "font",          "merged",     "userfunc",
                   "userstr", "wherestr", "fieldlb", "mergefs",       "mergefield", "dynamiced"},
                  {plan.category, plan.name,   position++,   c.field,      c.width,
                   c.key,         c.alias2,    c.grouped,    c.display,    c.format,
                   c.total,       c.align,     c.wrap,       c.subtotal,   c.subtotalCaption,
                   c.font,        c.merged,    c.aggregate,  c.expression, c.condition,
                   c.kind,        c.mergeMode, c.mergeField, plan.kind});
    }
    return db.insert(QStringLiteral("pp2"),
                     {"lb",
                      "mc",
                      "paper",
                      "ori",
                      "leftmargin",
                      "rightmargin",
                      "topmargin",
                      "bottommargin",
                      "orderstr_ywm",
                      "orderstr_zwm",
                      "xed",
                      "detaillist",
                      "detailwherestr",
                      "masterwherestr",
                      "font0",
                      "font1",
                      "font2",
                      "mastergroup",
                      "onlydetailed",
                      "masterdisplay",
                      "tt",
                      "dynamiced",
                      "parentpp2id",
                      "usersql"},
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
                      plan.detailList,
                      plan.detailCondition,
                      plan.masterCondition,
                      kCaptionFont,
                      kTitleFont,
                      kSummaryFont,
                      groupKeys(plan.columns),
                      onlyDetailed(plan.columns),
                      plan.masterDisplay,
                      plan.title.isEmpty() ? QString() : plan.title + QStringLiteral("\r\n"),
                      plan.kind,
                      plan.parent,
                      plan.ownSql});
}

void writeFixedLine(SqliteFile& db, const DemoPlan& plan, int x, const QString& placement, const QString& row,
                    const QString& col, const QString& value, const QString& font) {
    db.insert(QStringLiteral("pp2string"),
              {"lb", "mc", "preaded", "row", "col", "value", "font", "x", "dynamiced"},
              {plan.category, plan.name, placement, row, col, value, font, x, plan.kind});
}

void writeSummaryExpression(SqliteFile& db, const DemoPlan& plan, int x, const QString& field,
                            const QString& caption, const QString& formula) {
    db.insert(QStringLiteral("pp2hz"), {"lb", "mc", "field", "sm", "value", "x", "dynamiced"},
              {plan.category, plan.name, field, caption, formula, x, plan.kind});
}

void writeMacro(SqliteFile& db, qint64 planId, const QString& name, const QString& text) {
    db.insert(QStringLiteral("pp2macro"), {"mc", "pp2id", "macro"}, {name, planId, text});
}

void writeAttachment(SqliteFile& db, qint64 planId, const QString& name, int x, const QString& table,
                     int startColumn, const QString& link) {
    db.insert(QStringLiteral("pp4att"),
              {"pp2id", "attmc", "x", "db1", "db2", "excelcol", "masterfield", "detailfield", "masterfield2",
               "detailfield2", "masterfield3", "detailfield3"},
              {planId, name, x, table, QString(), startColumn, link, link, QString(), QString(), QString(),
               QString()});
}

} // namespace qadrex::demo
