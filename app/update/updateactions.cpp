#include "updateactions.h"

#include "core/processes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace qadrex {

namespace {

UpdateActions realActions() {
    UpdateActions a;
    a.killSelf = [] { KillSelf(); };
    a.killProgramCopies = [](const QString& exeName) { KillProcessesByName(exeName, true); };
    a.scheduleSwap = [](const QString& newFileName) { return ScheduleSelfReplace(newFileName); };
    a.quitApplication = [] {
        // Queued, so the handler that asks for it finishes first.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    };
    a.programPath = [] { return QCoreApplication::applicationFilePath(); };
    return a;
}

} // namespace

UpdateActions& updateActions() {
    static UpdateActions actions = realActions();
    return actions;
}

void ResetUpdateActions() {
    updateActions() = realActions();
}

QString ProductTitleOf(const QString& productCode) {
    static const std::pair<const char16_t*, const char16_t*> kProducts[] = {
        {kProductCode, kProductTitle},
    };
    for (const auto& [code, title] : kProducts) {
        if (productCode == QStringView(code))
            return QString::fromUtf16(title);
    }
    return {};
}

} // namespace qadrex
