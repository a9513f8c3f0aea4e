#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

/** A plan's report category, name and kind (pp2.lb, mc, dynamiced): what identifies a plan. */
struct PlanIdentity {
    QString category;
    QString name;
    /** 0 for ordinary plans, 2 for the attachment plans of another plan. */
    int kind = 0;
};

/** One report category of pp4: its master and detail views and up to three links between them. */
struct CategoryLinks {
    QString category;
    /** db1: the master view (主表). */
    QString masterView;
    /** db2: the detail view (从表); empty when the category has no detail data. */
    QString detailView;
    QString masterField1, detailField1;
    QString masterField2, detailField2;
    QString masterField3, detailField3;
};

/** One printable field of a view in the dictionary pp3. */
struct DictionaryField {
    QString view;
    /** field: the caption the designer shows. */
    QString caption;
    /** alias: the view column, the field's key. */
    QString alias;
    /** alias2: the name the report query returns the column under, when not empty. */
    QString alias2;
};

/** One value-list group of pp3tb: the distinct values of tb.fd offered as report columns. */
struct ValueListGroup {
    QString category;
    /** mc: caption of the group in the field tree. */
    QString caption;
    /** x: order of the groups; a value of this group is a column of kind x + 10. */
    int order = 0;
    /** tb and fd: the table and column whose distinct values are listed. */
    QString table;
    QString column;
    /** intbname: the column the report query compares with the value. */
    QString compareColumn;
    /** jgvalue1 and jgvalue2: what the column adds up where the value matches and where not. */
    QString matchExpression;
    QString otherExpression;
};

/** One report column of a plan: a pp1 row. */
struct PlanColumn {
    /** pp1id: given by the database, read by the report query to name spread columns. */
    int columnId = 0;
    /** sx: position in the report, 0 for the first. */
    int position = 0;
    /** field: the source as the designer shows it (caption, "NULL", generated name or listed value). */
    QString field;
    /** width: "自动", a number, or empty. */
    QString width;
    /** alias: the column's key within the plan. */
    QString alias;
    /** alias2: kind 0 only, the dictionary's second name; when set it is the shown key. */
    QString alias2;
    /** grouped: the column is a grouping key (是否汇总条件字段). */
    bool grouped = false;
    /** display: the header text; "%s" for spreads stands for each listed value. */
    QString display;
    /** displayformat: spreadsheet number format ("@", "0.00"). */
    QString displayFormat;
    /** sumfs: function of the total row (求和, 平均值, 计数, 最大值, 最小值 or empty). */
    QString totalFunction;
    /** align: 自动, 居左, 居中 or 居右. */
    QString align;
    /** wraped: wrap text in the cells. */
    bool wrap = false;
    /** flhzed and flhzmc: a count row at the end (分类汇总) and its caption. */
    bool subtotal = false;
    QString subtotalCaption;
    /** font: plan font text; empty for the default font. */
    QString font;
    /** merged, mergefs and mergefield: merge equal cells, how (0 独立, 1 拷贝, 2 依附) and after whom. */
    bool merged = false;
    int mergeMode = 0;
    QString mergeField;
    /** userfunc: SQL aggregate (sum, avg, count, max, min or empty). */
    QString aggregate;
    /** userstr: detail column, SQL expression or spreadsheet formula, by kind. */
    QString expression;
    /** wherestr: SQL condition on the rows the column is computed from. */
    QString condition;
    /** fieldlb: the column kind (ColumnKind). */
    int kind = 0;

    /** The key sort clauses, grouping lists and merge references use: alias2 when set, else alias. */
    QString shownKey() const { return alias2.isEmpty() ? alias : alias2; }
};

/** The header row of a plan: pp2 without its identity columns. */
struct PlanHeader {
    /** pp2id: assigned by the database; every save gives a new one. */
    int planId = 0;
    /** paper: 9 A4, 124 A3 landscape sheet, 8 A3. */
    int paper = 9;
    /** ori: 1 portrait, 2 landscape. */
    int orientation = 1;
    /** Margins in millimetres. */
    int leftMargin = 20;
    int rightMargin = 20;
    int topMargin = 20;
    int bottomMargin = 20;
    /** orderstr_ywm: the sort in shown keys ("a,b desc"); orderstr_zwm: the same for people. */
    QString orderKeys;
    QString orderCaptions;
    /** xed: print a running-number column. */
    bool rowNumbers = false;
    /** detaillist: detail summary (从表汇总) switched on. */
    int detailList = 0;
    /** detailwherestr and masterwherestr: extra conditions of the detail and master queries. */
    QString detailCondition;
    QString masterCondition;
    /** font0, font1, font2: plan font texts of the column titles, the header and the summary. */
    QString captionFont;
    QString headFont;
    QString summaryFont;
    /** mastergroup: the grouping keys separated by ",". */
    QString groupKeys;
    /** onlydetailed: no column of kind 0, 3, 7 or 8. */
    bool onlyDetailed = false;
    /** masterdisplay: 0 only masters with detail rows, 1 only without, 2 all, -1 no detail view. */
    int masterDisplay = -1;
    /** tt: the title, each line followed by CR LF. */
    QString title;
    /** parentpp2id: the parent plan of an attachment plan; 0 for ordinary plans. */
    int parentPlanId = 0;
    /** usersql: the plan's own SQL; empty for none. */
    QString ownSql;
};

/** A spreadsheet macro of a plan (pp2macro). */
struct PlanMacro {
    int macroId = 0;
    int planId = 0;
    QString name;
    QString text;
};

/** An attachment table of a plan (pp4att), printed from the kind 2 plan named like it. */
struct PlanAttachment {
    int attachmentId = 0;
    int planId = 0;
    /** attmc: the attachment's name, also the name of its attachment plan. */
    QString name;
    /** x: print order within the parent plan. */
    int order = 0;
    QString masterTable;
    QString detailTable;
    /** excelcol: the sheet column the table starts at. */
    int startColumn = 1;
    QString masterField1, detailField1;
    QString masterField2, detailField2;
    QString masterField3, detailField3;
};

/** A custom summary expression line (pp2hz). */
struct SummaryExpression {
    /** field: the key of the column for each of whose values the expression is evaluated. */
    QString field;
    /** sm: the caption text. */
    QString caption;
    /** value: the cell formula, naming columns as [key]. */
    QString formula;
    /** x: the designer's grid line, 1 for the first. */
    int line = 0;
};

/** A fixed cell or a head or tail line (pp2string). */
struct FixedLine {
    /** preaded: "头" head line, "尾" tail line, empty for a fixed cell. */
    QString placement;
    QString row;
    QString col;
    QString value;
    /** font: cell font text; empty for the default font. */
    QString font;
    /** x: the designer's grid line, 1 for the first. */
    int line = 0;
};

/** Everything stored for one plan. */
struct PrintPlan {
    PlanIdentity identity;
    /** Missing when the plan has no pp2 row. */
    std::optional<PlanHeader> header;
    QList<PlanColumn> columns;
    QList<PlanMacro> macros;
    QList<PlanAttachment> attachments;
    QList<SummaryExpression> expressions;
    QList<FixedLine> fixedLines;
};

/** The grouping keys of pp2.mastergroup: the shown key of each grouped kind 0 column, else its expression. */
QString PlanGroupKeys(const QList<PlanColumn>& columns);

/** True when no column is of kind 0, 3, 7 or 8 (pp2.onlydetailed). */
bool PlanIsOnlyDetailed(const QList<PlanColumn>& columns);

} // namespace qadrex
