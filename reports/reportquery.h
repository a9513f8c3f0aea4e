#pragma once

#include "reportcolumns.h"
#include "reportpage.h"

#include <QString>
#include <QStringList>

namespace qadrex {

class ClientDataSet;

/** The datasets and plan kind one report works with; the caller owns the datasets. */
struct ReportContext {
    /** Receives the report rows later; serves small reads (parent plan kind, macros). */
    ClientDataSet* workSet = nullptr;
    /** Reads the plan tables. */
    ClientDataSet* planSet = nullptr;
    /** The kind of the plan being loaded: 0 normally, 2 for attachment plans. */
    int planKind = 0;
};

/** What a report query is built for. */
struct ReportRequest {
    QString category;
    QString planName;
    /** Conditions on the master and the detail view; either may be empty. */
    QString masterFilter;
    QString detailFilter;
    /** Values of the "^v0", "^v1", ... placeholders. */
    QStringList params;
    /** True for the designer's check: a plan whose detail spreads list no value still builds. */
    bool allowEmptySpread = false;
};

/** Shown (information icon) when a plan has no header row or no column rows. */
inline const QString kPlanDamagedMessage = QStringLiteral("报表打印方案已损坏!");
/** errorText when no detail spread of a print found a value. */
inline const QString kNoSpreadValuesText = QStringLiteral("未统计到符合条件的记录!");
/** errorText when merged columns copy or attach to each other in a circle. */
inline const QString kMergeCycleText =
    QStringLiteral("打印方案的单元格合并字段互相引用(拷贝或依附),请在打印设计中修改合并方式!");

/**
 * Reads the plan and builds the report query (page.sql), the page settings and the column model.
 * False when the plan is missing or damaged (a message has been shown, errorText empty) or when
 * the report cannot be built for a reason errorText gives (nothing shown). Errors of the server
 * are not caught.
 */
bool BuildReportQuery(const ReportContext& context, const ReportRequest& request, ReportPage& page,
                      ReportColumns& columns, QString& errorText);

/** The grouped mode (the plan's first grouping column is a detail column); called by BuildReportQuery. */
bool LoadGroupedPlan(const ReportContext& context, const ReportRequest& request, ReportPage& page,
                     ReportColumns& columns, QString& errorText);

} // namespace qadrex
