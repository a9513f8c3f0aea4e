#pragma once

#include "reportquery.h"

#include <QString>

namespace qadrex {

/** The first line of the message that shows why a plan's query failed. */
inline const QString kPlanCheckFailedText = QStringLiteral("当前方案存在错误,错误代码如下:\r");

/**
 * Builds the report query of the stored plan as a print would, with no master row selected and
 * today's date for the date parameters, runs it and tells the user whether the database accepts
 * it. context.planKind is the designer's plan kind. True when the query ran.
 */
bool CheckPlan(const ReportContext& context, const QString& category, const QString& planName);

} // namespace qadrex
