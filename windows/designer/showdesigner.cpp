#include "showdesigner.h"

#include "core/checks.h"
#include "core/dialogs.h"
#include "plandesigner.h"

#include <QApplication>

namespace qadrex {

namespace {

bool mayOpen(const QString& rightCodes) {
    if (rightCodes.isEmpty() || HasRight(rightCodes))
        return true;
    AppMessage(QStringLiteral("对不起,您没有这个权限!"), Dialogs::Icon::Information);
    return false;
}

} // namespace

void ShowPlanDesigner(ClientDataSet& workSet, ClientDataSet& planSet, int kind, const QString& planName,
                      const QString& category, const QString& rightCodes) {
    if (!mayOpen(rightCodes))
        return;
    PlanDesigner window(workSet, planSet, PlanDesigner::Mode::Plan, kind, QApplication::activeWindow());
    window.openPlans(category, planName);
    window.exec();
}

void ShowAttachmentDesigner(ClientDataSet& workSet, ClientDataSet& planSet, int parentKind,
                            const QString& planName, const QString& category, const QString& rightCodes) {
    if (category.isEmpty()) {
        AppMessage(QStringLiteral("请先选择报表类别!"), Dialogs::Icon::Information);
        return;
    }
    if (planName.isEmpty()) {
        AppMessage(QStringLiteral("请先选择报表打印方案名称!"), Dialogs::Icon::Information);
        return;
    }
    if (!mayOpen(rightCodes))
        return;
    PlanDesigner window(workSet, planSet, PlanDesigner::Mode::Attachment, 2, QApplication::activeWindow());
    if (window.openAttachments(category, planName, parentKind))
        window.exec();
}

} // namespace qadrex
