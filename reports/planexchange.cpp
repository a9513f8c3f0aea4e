#include "planexchange.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "planfile.h"
#include "planstore.h"

#include <QFile>
#include <QFileInfo>

namespace qadrex {

namespace {

const QString kPlanFileFilter = QStringLiteral("*.rpp|*.rpp");
const QString kPlanFileExtension = QStringLiteral("rpp");

// The file dialogs add the default extension to a name typed without one.
QString withDefaultExtension(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + kPlanFileExtension : path;
}

} // namespace

QString TimeOfDaySuffix(const QTime& time) {
    return time.toString(QStringLiteral("hhmmss")) + QString::number(time.msec());
}

bool ExportPlan(PlanStore& store, const PrintPlan& plan) {
    if (plan.columns.isEmpty()) {
        AppMessage(QStringLiteral("当前没有可以导出的记录!"), Dialogs::Icon::Information);
        return false;
    }
    const QString chosen = dialogs().saveFileName(
        QStringLiteral("另存为"), plan.identity.category + u'_' + plan.identity.name, kPlanFileFilter);
    if (chosen.isEmpty())
        return false;
    // The dialog asked about overwriting the name as typed; an added extension may name another file.
    const QString path = withDefaultExtension(chosen);
    if (path != chosen && QFileInfo::exists(path) &&
        AppMessage(path + QStringLiteral("已存在。\r要替换它吗?"), Dialogs::Icon::Warning,
                   Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return false;

    const QStringList lines = PlanFile::Lines(plan, store.hasFixedLinePlacement());
    if (!WriteFileAtomically(path, PlanFile::Encode(lines))) {
        AppMessage(QStringLiteral("无法写入文件") + path + QStringLiteral("!"), Dialogs::Icon::Error);
        return false;
    }
    AppMessage(QStringLiteral("导出完毕!"), Dialogs::Icon::Information);
    return true;
}

PlanImport ImportPlan(PlanStore& store, const QString& category) {
    if (category.isEmpty()) {
        AppMessage(QStringLiteral("请先选择一报表类别!"), Dialogs::Icon::Information);
        return {PlanImport::Outcome::NoCategory, {}};
    }
    QString path = dialogs().openFileName(QStringLiteral("打开"), QString(), kPlanFileFilter);
    if (path.isEmpty())
        return {PlanImport::Outcome::Cancelled, {}};
    if (!QFileInfo::exists(path))
        path = withDefaultExtension(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppMessage(QStringLiteral("无法读取文件") + path + QStringLiteral("!"), Dialogs::Icon::Error);
        return {PlanImport::Outcome::Refused, {}};
    }
    QString error;
    const std::optional<PlanFile::Contents> contents = PlanFile::Read(file.readAll(), error);
    if (!contents) {
        AppMessage(error, Dialogs::Icon::Warning);
        return {PlanImport::Outcome::Refused, {}};
    }

    QString name = contents->planName;
    if (store.isNameTakenForImport(category, name))
        name += TimeOfDaySuffix(QTime::currentTime());
    store.runBatch(PlanFile::ImportBatch(*contents, category, name));
    return {PlanImport::Outcome::Imported, name};
}

} // namespace qadrex
