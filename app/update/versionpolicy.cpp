#include "versionpolicy.h"

#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/session.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "download.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "updateactions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qadrex {

namespace {

QString title() {
    return QString::fromUtf16(kProductTitle);
}

// The policy text ("mode^state") and the allowed versions ("v1^v2") as the server answers them.
std::pair<QString, QString> askPolicy(const QString& version) {
    QString allowed;
    if (IsSuperTcp) {
        if (!KeServiceProxy)
            return {};
        const QString policy = KeServiceProxy->ClientVersionCompare(title(), version, allowed);
        return {policy, allowed};
    }
    DataModule* module = rdm();
    if (!module)
        return {};
    using protocol::Value;
    const protocol::DispatchAnswer a = module->sk.call(
        QStringLiteral("clientversioncompare"),
        {Value::ansiString(title()), Value::ansiString(version), Value::ansiString(QString())});
    if (a.args.size() > 2 && !a.args[2].isNull())
        allowed = a.args[2].toText();
    return {a.result.isNull() ? QString() : a.result.toText(), allowed};
}

void downloadAndExit() {
    if (DataModule* module = rdm(); module && DownloadNewVersion(module->dt1, title()))
        ExitForUpdate();
}

void endAndFree() {
    EndSession();
    FreeRdm();
}

} // namespace

void CheckVersionPolicy() {
    const QString version = FormatVersion(Session.FileVersion);
    const auto [policy, allowed] = askPolicy(version);
    Session.AllowedVersions = allowed;
    if (allowed.isEmpty())
        return;
    const QString mode = GetPart(policy, QStringLiteral("^"), 1);
    Session.RefuseOtherVersions = GetPart(policy, QStringLiteral("^"), 2) == u"拒绝登录";
    if (mode == u"自动更新") {
        downloadAndExit();
    } else if (mode == u"提醒") {
        // Only asked when the server holds another version than the running one.
        DataModule* module = rdm();
        if (module && NewVersionPublished(module->dt1, title()) &&
            AppMessage(QStringLiteral("发现新的版本,是否现在更新?"), Dialogs::Icon::Question,
                       Dialogs::Buttons::OkCancel) == Dialogs::Answer::Ok)
            downloadAndExit();
    } else if (mode == u"忽略") {
        if (version != GetPart(allowed, QStringLiteral("^"), 1) &&
            version != GetPart(allowed, QStringLiteral("^"), 2)) {
            AppMessage(QStringLiteral("当前版本被服务器拒绝登录!"), Dialogs::Icon::Warning);
            ExitForUpdate();
        }
    }
}

void ExitForUpdate() {
    if (Session.ServerKind != 1) {
        // Signing off is a courtesy: the program ends either way.
        try {
            if (IsSuperTcp) {
                if (LnServiceProxy)
                    LnServiceProxy->LogOutApp(QString());
                KeServiceProxy.reset();
                LnServiceProxy.reset();
            } else if (DataModule* module = rdm()) {
                using protocol::Value;
                module->sk.call(QStringLiteral("exitapp"), {Value::ansiString(Session.ComputerName),
                                                            Value::ansiString(Session.SessionTitle)});
            }
        } catch (const std::exception&) {
        }
    }
    updateActions().killProgramCopies(QFileInfo(updateActions().programPath()).fileName());
}

void ManualUpdateCheck() {
    if (!Session.ServerAddress.isEmpty() && rdm())
        endAndFree();
    if (!rdm()) {
        const bool connected = CreateRdm();
        QCoreApplication::processEvents();
        if (!connected) {
            endAndFree();
            return;
        }
    }
    DataModule* module = rdm();
    OpenDataSet(module->dt1,
                QStringLiteral("select top 1 version from newexe where lb='") + title() + QLatin1Char('\''));
    const QString serverVersion = module->dt1.isEmpty() ? QString() : module->dt1.fields(0).asString();
    // "1.00.0.1" is the running 1.0.0.1 too: offering it would download the program again.
    if (!serverVersion.isEmpty() && !IsSameVersion(serverVersion, Session.FileVersion)) {
        const auto answer = AppMessage(QStringLiteral("服务器版本号:") + serverVersion + QLatin1Char('\r') +
                                           QStringLiteral("当前版本号:   ") + Session.FileVersion +
                                           QLatin1Char('\r') + QStringLiteral("是否更新?"),
                                       Dialogs::Icon::Question, Dialogs::Buttons::OkCancel);
        if (answer == Dialogs::Answer::Ok && DownloadNewVersion(module->dt1, title())) {
            EndSession();
            ExitForUpdate();
            return;
        }
        endAndFree();
        return;
    }
    endAndFree();
    AppMessage(serverVersion.isEmpty() ? QStringLiteral("服务器未有更新信息!")
                                       : QStringLiteral("服务器版本与当前版本一致,不需更新!"),
               Dialogs::Icon::Information);
}

void ForcedUpdate() {
    DataModule* module = rdm();
    if (!module)
        return;
    ClientDataSet dataset;
    // A dataset of its own that reaches the server the way dt1 does.
    dataset.setProviderName(module->dt1.providerName());
    // The program ends only when a verified new version waits to be swapped in.
    if (DownloadNewVersion(dataset, ProductTitleOf(QString::fromUtf16(kProductCode))))
        updateActions().quitApplication();
}

} // namespace qadrex
