#include "reportquery.h"

#include "core/dialogs.h"
#include "dataset/clientdataset.h"
#include "planrows.h"
#include "planstatements.h"
#include "reportpass.h"
#include "server/dataaccess.h"
#include "valueblocks.h"

namespace qadrex {

namespace {

// "[name]" becomes the filter; without one, "and [name]" and then "[name]" go.
void fillPlaceholder(QString& sql, const QString& name, const QString& filter) {
    const QString placeholder = u'[' + name + u']';
    if (!filter.isEmpty()) {
        sql.replace(placeholder, filter);
        return;
    }
    sql.remove(QStringLiteral("and ") + placeholder);
    sql.remove(placeholder);
}

} // namespace

bool BuildReportQuery(const ReportContext& context, const ReportRequest& request, ReportPage& page,
                      ReportColumns& columns, QString& errorText) {
    using namespace report;
    ClientDataSet& planSet = *context.planSet;
    const PlanIdentity plan{request.category, request.planName, context.planKind};
    OpenDataSet(planSet, PlanSql::GroupedKind(plan));
    if (!planSet.isEmpty() && FirstValue(planSet).toInt() == 1)
        return LoadGroupedPlan(context, request, page, columns, errorText);

    StartReport(page, columns, errorText);
    ReportPass pass(context, request, page, columns, false);
    if (!pass.readHeader())
        return false;
    pass.readColumnFilters();
    pass.readLinks();
    if (!page.masterTable.isEmpty())
        pass.links.master = page.masterTable;
    if (!pass.ownSql.isEmpty()) {
        const ReportLinks& l = pass.links;
        const QString ownLink = LinkCondition(l.master, l.detail, l.masterField1, l.masterField2,
                                              l.masterField3, l.detailField1, l.detailField2, l.detailField3);
        pass.ownSql = ExpandValueBlocks(pass.ownSql, l.master, l.detail, ownLink, request.detailFilter,
                                        pass.masterFilter, pass.blockCounts, pass.blockValues);
    }
    pass.readExpressionsAndFixedLines();
    const std::optional<QList<PlanColumn>> planColumns = ReadReportColumns(context, plan);
    if (!planColumns)
        return false;
    if (!pass.walkColumns(*planColumns)) {
        AppMessage(kPlanDamagedMessage, Dialogs::Icon::Information);
        return false;
    }
    if (pass.detailSpreadExists && !pass.detailSpreadHasValues && !request.allowEmptySpread) {
        errorText = kNoSpreadValuesText;
        return false;
    }
    page.captions = pass.captions;
    if (!OrderMerges(columns, errorText))
        return false;
    if (pass.ownSql.isEmpty()) {
        page.sql = pass.masterQuery();
    } else {
        QString sql = pass.ownSql;
        fillPlaceholder(sql, QStringLiteral("masterwhere"), pass.masterFilter);
        fillPlaceholder(sql, QStringLiteral("detailwhere"), request.detailFilter);
        page.sql = sql;
    }
    ResolveReportReferences(context, request, page, columns);
    return true;
}

} // namespace qadrex
