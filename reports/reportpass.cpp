#include "reportpass.h"

#include "columnkeys.h"
#include "core/dialogs.h"
#include "dataset/clientdataset.h"
#include "formulareferences.h"
#include "mergeorder.h"
#include "planrows.h"
#include "planstatements.h"
#include "reportparams.h"
#include "server/dataaccess.h"

namespace qadrex::report {

ReportPass::ReportPass(const ReportContext& context, const ReportRequest& request, ReportPage& page,
                       ReportColumns& columns, bool grouped)
    : context(context), request(request), page(page), columns(columns),
      grouped(grouped), plan{request.category, request.planName, context.planKind} {}

void StartReport(ReportPage& page, ReportColumns& columns, QString& errorText) {
    errorText.clear();
    page.sql.clear();
    page.captions.clear();
    columns.clear();
}

std::optional<QList<PlanColumn>> ReadReportColumns(const ReportContext& context, const PlanIdentity& plan) {
    ClientDataSet& planSet = *context.planSet;
    OpenDataSet(planSet, PlanSql::PlanColumns(plan));
    if (planSet.isEmpty()) {
        AppMessage(kPlanDamagedMessage, Dialogs::Icon::Information);
        return std::nullopt;
    }
    return ReadAll(planSet, ReadPlanColumn);
}

bool OrderMerges(ReportColumns& columns, QString& errorText) {
    if (OrderMergeEntries(columns.mergeModes, columns.mergeColumns, columns.mergeKeys, columns.mergeFields))
        return true;
    errorText = kMergeCycleText;
    return false;
}

void ResolveReportReferences(const ReportContext& context, const ReportRequest& request,
                             const ReportPage& page, ReportColumns& columns) {
    ResolveFormulaReferences(context, columns, page, ReferenceTexts::CellFormulas, request.planName,
                             request.category);
    ResolveFormulaReferences(context, columns, page, ReferenceTexts::SummaryExpressions, request.planName,
                             request.category);
}

bool ReportPass::readHeader() {
    ClientDataSet& planSet = *context.planSet;
    ClientDataSet& workSet = *context.workSet;
    OpenDataSet(planSet, PlanSql::Header(plan));
    if (planSet.isEmpty()) {
        AppMessage(kPlanDamagedMessage, Dialogs::Icon::Information);
        return false;
    }
    planSet.first();
    header = ReadPlanHeader(planSet);
    if (!grouped) {
        ownSql = SubstituteParams(header.ownSql.trimmed(), request.params);
        if (ownSql.startsWith(QStringLiteral("--")))
            ownSql.clear();
    }
    page.planId = header.planId;
    if (context.planKind == 2) {
        OpenDataSet(workSet, PlanSql::ParentKind(header.parentPlanId));
        parentKind = FirstValue(workSet).toInt();
    }
    OpenDataSet(workSet, PlanSql::ReportMacros(header.planId));
    for (const PlanMacro& macro : ReadAll(workSet, ReadPlanMacro)) {
        columns.macroNames << macro.name;
        columns.macroTexts << macro.text;
    }

    columns.pageValues = {header.paper,       header.orientation, header.leftMargin,
                          header.rightMargin, header.topMargin,   header.bottomMargin};
    page.orderBy = header.orderKeys;
    page.title = header.title;
    page.showRowNumbers = header.rowNumbers;
    page.detailList = header.detailList;
    page.masterWhere =
        grouped ? header.masterCondition : SubstituteParams(header.masterCondition, request.params);
    page.detailWhere = header.detailCondition;
    if (!request.detailFilter.isEmpty())
        page.detailWhere = page.detailWhere.isEmpty()
                               ? request.detailFilter
                               : request.detailFilter + QStringLiteral(" and ") + page.detailWhere;
    masterFilter = request.masterFilter;
    if (!page.masterWhere.isEmpty())
        masterFilter = masterFilter.isEmpty() ? page.masterWhere
                                              : masterFilter + QStringLiteral(" and ") + page.masterWhere;
    page.captionFont = header.captionFont;
    page.headFont = header.headFont;
    page.summaryFont = header.summaryFont;
    groupKeys = header.groupKeys;
    return true;
}

void ReportPass::readColumnFilters() {
    ClientDataSet& planSet = *context.planSet;
    OpenDataSet(planSet, PlanSql::ColumnFilters(plan));
    for (planSet.first(); !planSet.eof(); planSet.next()) {
        const int kind = planSet.fieldByName(QStringLiteral("fieldlb")).asInteger();
        const QString condition = planSet.fieldByName(QStringLiteral("wherestr")).asString();
        if (kind == ColumnKind::Detail) {
            pieces.detailFilters << condition;
            pieces.detailLists << QString();
        } else if (kind == ColumnKind::MasterComputed && !condition.isEmpty()) {
            pieces.computedFilters << condition;
            pieces.computedLists << QString();
        }
    }
}

void ReportPass::readLinks() {
    ClientDataSet& planSet = *context.planSet;
    OpenDataSet(planSet, context.planKind == 2
                             ? PlanSql::AttachmentLinks(request.category, request.planName, parentKind)
                             : PlanSql::Links(request.category, context.planKind));
    CategoryLinks row;
    if (!planSet.isEmpty()) {
        planSet.first();
        row = ReadCategoryLinks(planSet);
    }
    links = MakeReportLinks(row, request.params);
}

void ReportPass::readExpressionsAndFixedLines() {
    ClientDataSet lineSet;
    OpenDataSet(lineSet, PlanSql::ReportExpressions(plan));
    for (const SummaryExpression& e : ReadAll(lineSet, ReadSummaryExpression)) {
        columns.exprValues << e.formula;
        columns.exprFields << e.field;
        columns.exprCaptions << e.caption;
    }
    bool withoutHeadAndTail = false;
    if (grouped) {
        OpenDataSet(lineSet, PlanSql::FixedLinePlacementExists());
        withoutHeadAndTail = !lineSet.isEmpty();
    }
    OpenDataSet(lineSet, PlanSql::ReportFixedLines(plan, withoutHeadAndTail));
    for (const FixedLine& line : ReadAll(lineSet, ReadFixedLine)) {
        columns.fixedKinds << line.placement;
        columns.fixedCols << line.col;
        columns.fixedRows << line.row;
        columns.fixedValues << line.value;
        columns.fixedFonts << line.font;
    }
    OpenDataSet(lineSet, PlanSql::ReportValueListGroups(request.category));
    groups = ReadAll(lineSet, ReadValueListGroup);
}

} // namespace qadrex::report
