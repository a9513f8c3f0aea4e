// The grouped mode: the plan's first grouping column is a detail column, so the report lists
// detail rows grouped by the grouping keys, in one query over the detail view.

#include "core/dialogs.h"
#include "reportpass.h"
#include "reportquery.h"

#include <optional>

namespace qadrex {

bool LoadGroupedPlan(const ReportContext& context, const ReportRequest& request, ReportPage& page,
                     ReportColumns& columns, QString& errorText) {
    using namespace report;
    StartReport(page, columns, errorText);
    ReportPass pass(context, request, page, columns, true);
    if (!pass.readHeader())
        return false;
    pass.readLinks();
    pass.readExpressionsAndFixedLines();
    const std::optional<QList<PlanColumn>> planColumns =
        ReadReportColumns(context, {request.category, request.planName, context.planKind});
    if (!planColumns)
        return false;
    if (!pass.walkColumns(*planColumns)) {
        AppMessage(kPlanDamagedMessage, Dialogs::Icon::Information);
        return false;
    }
    page.captions = pass.captions;
    if (!OrderMerges(columns, errorText))
        return false;
    page.sql = pass.groupedQuery();
    ResolveReportReferences(context, request, page, columns);
    return true;
}

} // namespace qadrex
