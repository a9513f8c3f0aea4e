// Step 8: each plan column's part of the report query and of the column model.

#include "columnkeys.h"
#include "core/text.h"
#include "mergeorder.h"
#include "reportparams.h"
#include "reportpass.h"

namespace qadrex::report {

namespace {

// Two master columns with a fixed meaning: a container's good/bad state and its repair state on
// the date of the first parameter.
const QString kContainerStateKey = QStringLiteral("ddhhx");
const QString kRepairStateKey = QStringLiteral("ddrpzt");
const QString kContainerState = QStringLiteral(
    "case when hhx='好箱' then '好箱' when hhx<>'好箱' and isnull((select top 1 xljsrq from repair where "
    "repair.jcid=%s.jcid and xljs=1),'2050-12-31')>%s then '坏箱' else '好箱' end");
const QString kRepairState = QStringLiteral(
    "case when hhx<>'好箱' then isnull((select top 1 rp_mc from rpztjl,repair where "
    "rpztjl.repairid=repair.repairid and repair.jcid=%s.jcid and rpztjl.ksrq<=%s order by rpztjlid "
    "desc),'等待估价') else '' end");

// The first "%s" becomes the master view, the second the first parameter.
QString fillFixedExpression(const QString& pattern, const QString& master, const QString& firstParam) {
    QString text = pattern;
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    text.replace(first, 2, master);
    const qsizetype second = text.indexOf(QStringLiteral("%s"), first + master.size());
    if (second >= 0)
        text.replace(second, 2, firstParam);
    return text;
}

// The position of a filter among the sub-query filters; a filter met for the first time gets its own.
qsizetype subQueryOf(QStringList& filters, QStringList& lists, const QString& filter) {
    qsizetype j = IndexOfText(filters, filter);
    if (j < 0) {
        filters << filter;
        lists << QString();
        j = filters.size() - 1;
    }
    return j;
}

QString summaryItem(const PlanColumn& column, const QString& key, const QString& expression) {
    if (column.condition.isEmpty())
        return u',' + column.aggregate + u'(' + expression + QStringLiteral(") [") + key + u']';
    return u',' + column.aggregate + QStringLiteral("(case when ") + column.condition +
           QStringLiteral(" then ") + expression + QStringLiteral(" else 0 end) [") + key + u']';
}

} // namespace

bool ReportPass::walkColumns(const QList<PlanColumn>& planColumns) {
    const int count = int(planColumns.size());
    page.columnCount = count;
    resizeSheetLists();
    columns.names = QStringList(count);
    columns.spans = QList<int>(count, 0);
    columns.firstColumns = QList<int>(count, 0);
    if (!grouped)
        columns.kinds = QList<int>(count, 0);
    sheetColumn = 0;
    spreadIndex = 0;
    for (int i = 0; i < count; ++i) {
        if (!addColumn(i, planColumns.at(i)))
            return false;
        ++sheetColumn;
    }
    return true;
}

bool ReportPass::addColumn(int i, const PlanColumn& column) {
    const QString key = SubstituteParams(column.alias, request.params);
    columns.names[i] = column.alias2.isEmpty() ? key : column.alias2;
    if (!grouped)
        columns.kinds[i] = column.kind;
    const QString expression =
        grouped ? column.expression : SubstituteParams(column.expression, request.params);
    columns.firstColumns[i] = sheetColumn + 1;
    if (column.kind != ColumnKind::DetailSpread && column.kind != ColumnKind::MasterSpread) {
        setSheetAttributes(sheetColumn, column, key);
        if (column.kind == ColumnKind::Formula)
            columns.formulas[sheetColumn] = expression;
        columns.spans[i] = 1;
        captions += column.display + u'\t';
        if (column.kind == ColumnKind::Global)
            pieces.outerSelect += u',' + expression + QStringLiteral(" [") + key + u']';
        else
            pieces.outerSelect += u',' + columns.names.at(i);
    }
    if (column.kind == ColumnKind::Global)
        pieces.outerSelectNeeded = true;
    if (column.kind == ColumnKind::DetailSpread) {
        addDetailSpread(i, column, key, expression);
        return true;
    }
    if (column.kind == ColumnKind::MasterSpread) {
        // The grouped mode lists detail rows: a master spread there is one empty sheet column.
        if (grouped)
            columns.spans[i] = 1;
        else
            addMasterSpread(i, column, key, expression);
        return true;
    }
    if (grouped)
        return addGroupedItem(column, key, expression);
    if (IsValueListKind(column.kind)) {
        const ValueListGroup* group = groupOfKind(column.kind);
        if (!group)
            return false;
        pieces.summaryList += valueListItem(column, *group, key);
        pieces.select += aggregatedKey(column, key);
        return true;
    }
    addMainItem(column, key, expression);
    return true;
}

void ReportPass::addMainItem(const PlanColumn& column, const QString& key, const QString& expression) {
    QString& select = pieces.select;
    switch (column.kind) {
    case ColumnKind::Master:
        if (column.field.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) {
            select += QStringLiteral(",null [") + key + u']';
            break;
        }
        if (key == kContainerStateKey)
            select += u',' + fillFixedExpression(kContainerState, links.master, request.params.value(0));
        else if (key == kRepairStateKey)
            select += u',' + fillFixedExpression(kRepairState, links.master, request.params.value(0));
        else
            select += u',' + key;
        if (!column.alias2.isEmpty())
            select += QStringLiteral(" [") + column.alias2 + u']';
        break;
    case ColumnKind::Detail: {
        const qsizetype j = subQueryOf(pieces.detailFilters, pieces.detailLists, column.condition);
        pieces.detailLists[j] += u',' + expression + QStringLiteral(" [") + key + u']';
        select += u',' + key;
        break;
    }
    case ColumnKind::MasterComputed:
        if (column.condition.isEmpty()) {
            select += u',' + expression + QStringLiteral(" [") + key + u']';
        } else {
            const qsizetype j = subQueryOf(pieces.computedFilters, pieces.computedLists, column.condition);
            pieces.computedLists[j] += u',' + expression + QStringLiteral(" [") + key + u']';
            select += u',' + key;
        }
        break;
    case ColumnKind::DetailSummary:
        pieces.summaryList += summaryItem(column, key, expression);
        select += aggregatedKey(column, key);
        break;
    case ColumnKind::Formula:
        select += QStringLiteral(",null [") + key + u']';
        break;
    case ColumnKind::MasterSummary:
        select += u',' + column.aggregate + u'(' + expression + QStringLiteral(") ") + key;
        break;
    default: // kind 5 lives in the outer select only
        break;
    }
}

bool ReportPass::addGroupedItem(const PlanColumn& column, const QString& key, const QString& expression) {
    QString& select = pieces.select;
    if (column.kind == ColumnKind::Detail) {
        select +=
            u',' + (column.alias2.isEmpty() ? expression : column.alias2) + QStringLiteral(" [") + key + u']';
    } else if (column.kind == ColumnKind::DetailSummary) {
        select += summaryItem(column, key, expression);
    } else if (column.kind == ColumnKind::Formula) {
        select += QStringLiteral(",null [") + key + u']';
    } else if (IsValueListKind(column.kind)) {
        const ValueListGroup* group = groupOfKind(column.kind);
        if (!group)
            return false;
        select += valueListItem(column, *group, key);
    }
    return true;
}

// A sub-query's column in the master select: aggregated again when the report is grouped.
QString ReportPass::aggregatedKey(const PlanColumn& column, const QString& key) const {
    if (groupKeys.isEmpty())
        return u',' + key;
    return u',' + column.aggregate + u'(' + key + QStringLiteral(") [") + key + u']';
}

const ValueListGroup* ReportPass::groupOfKind(int kind) const {
    for (const ValueListGroup& group : groups)
        if (group.order + ColumnKind::ValueListBase == kind)
            return &group;
    return nullptr;
}

QString ReportPass::valueListItem(const PlanColumn& column, const ValueListGroup& group,
                                  const QString& key) const {
    QString item = u',' + column.aggregate + QStringLiteral("(case when ") + group.compareColumn +
                   QStringLiteral("='") + QuoteSql(column.field) + u'\'';
    if (!column.condition.isEmpty())
        item += QStringLiteral(" and ") + column.condition;
    return item + QStringLiteral(" then ") + group.matchExpression + QStringLiteral(" else ") +
           group.otherExpression + QStringLiteral(" end) [") + key + u']';
}

void ReportPass::setSheetAttributes(int sheet, const PlanColumn& column, const QString& key) {
    columns.widths[sheet] = column.width;
    columns.totals[sheet] = column.totalFunction;
    columns.fonts[sheet] = column.font;
    columns.aligns[sheet] = column.align;
    columns.formats[sheet] = column.displayFormat;
    if (column.wrap)
        columns.wrapColumns << sheet;
    if (column.subtotal) {
        columns.countColumns << sheet;
        columns.countCaptions << column.subtotalCaption;
    }
    if (column.merged) {
        columns.mergeColumns << sheet;
        columns.mergeModes << column.mergeMode;
        columns.mergeFields << column.mergeField;
        columns.mergeKeys << key;
    }
}

void ReportPass::resizeSheetLists() {
    const qsizetype n = page.columnCount;
    for (QStringList* list : {&columns.formats, &columns.aligns, &columns.widths, &columns.totals,
                              &columns.fonts, &columns.formulas})
        list->resize(n);
}

} // namespace qadrex::report
