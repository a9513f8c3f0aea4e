#include "plancheck.h"

#include "core/dates.h"
#include "core/dialogs.h"
#include "protocol/errors.h"
#include "server/dataaccess.h"

#include <QDate>

namespace qadrex {

bool CheckPlan(const ReportContext& context, const QString& category, const QString& planName) {
    ReportRequest request;
    request.category = category;
    request.planName = planName;
    request.masterFilter = QStringLiteral("1>2");
    request.allowEmptySpread = true;
    ReportPage page;
    ReportColumns columns;
    QString errorText;
    if (!BuildReportQuery(context, request, page, columns, errorText)) {
        // A damaged plan has been reported by the build itself. Its query text is empty, and the
        // database accepts an empty text: running it would report the plan as sound.
        if (!errorText.isEmpty())
            AppMessage(kPlanCheckFailedText + errorText, Dialogs::Icon::Error);
        return false;
    }

    // The date parameters a print asks for; other parameters stay and fail the query.
    const QString today = FormatDate(QDate::currentDate());
    QString sql = page.sql;
    for (const char* placeholder : {"^v1", "^v2", "^v4"})
        sql.replace(QLatin1String(placeholder), today);
    try {
        OpenDataSet(*context.workSet, sql);
    } catch (const Error& e) {
        AppMessage(kPlanCheckFailedText + e.message(), Dialogs::Icon::Error);
        return false;
    }
    AppMessage(QStringLiteral("校验通过!"), Dialogs::Icon::Information);
    return true;
}

} // namespace qadrex
