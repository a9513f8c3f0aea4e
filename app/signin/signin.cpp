#include "signin.h"

#include "app/update/dbscripts.h"
#include "app/update/versionpolicy.h"
#include "core/dialogs.h"
#include "core/network.h"
#include "core/session.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"

#include <QDateTime>
#include <QLocale>

namespace qadrex {

namespace {

void endAndFree() {
    EndSession();
    FreeRdm();
}

bool versionAllowed() {
    const QString version = FormatVersion(Session.FileVersion);
    return version == GetPart(Session.AllowedVersions, QStringLiteral("^"), 1) ||
           version == GetPart(Session.AllowedVersions, QStringLiteral("^"), 2);
}

void signOnUser(DataModule& module) {
    using protocol::Value;
    if (Session.ServerKind == 1) {
        if (IsSuperTcp) {
            if (KeServiceProxy)
                KeServiceProxy->SetUserName(Session.UserName);
        } else {
            module.sk.call(QStringLiteral("LoginApp"), {Value::ansiString(Session.UserName)});
        }
    } else if (!IsSuperTcp) {
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd ")) +
                            QLocale().toString(QTime::currentTime(), QLocale::LongFormat);
        module.sk.call(QStringLiteral("LoginApp"),
                       {Value::ansiString(Session.ComputerName), Value::ansiString(LocalIP()),
                        Value::ansiString(Session.UserName), Value::ansiString(now),
                        Value::ansiString(Session.SessionTitle)});
    }
}

void loadServerParameters(ClientDataSet& ds) {
    OpenDataSet(ds, QStringLiteral("select * from sys_params where dm='rsql_allxhzt'"));
    const auto text = [&](const char* name) {
        return ds.isEmpty() ? QString() : ds.fieldByName(QString::fromLatin1(name)).asString();
    };
    SysParams.append(text("dm") + QLatin1Char('=') + text("v"));
}

void loadForwarders(ClientDataSet& ds) {
    Session.ForwarderIds = {Session.ForwarderId};
    Session.ForwarderNames = {Session.ForwarderName};
    OpenDataSet(ds, QStringLiteral("select 1 from sysobjects where id=object_id('wlhcx')"));
    if (ds.isEmpty())
        return;
    OpenDataSet(
        ds, QStringLiteral("select wlhid2,wlh.mc from wlhcx,wlh where wlhcx.wlhid2=wlh.wlhid and wlhid1=") +
                QString::number(Session.ForwarderId) + QStringLiteral(" order by mc"));
    for (ds.first(); !ds.eof(); ds.next()) {
        Session.ForwarderIds.append(ds.fields(0).asInteger());
        Session.ForwarderNames.append(ds.fields(1).asString());
    }
}

} // namespace

bool SignIn(const QString& user, const QString& password) {
    if (user.isEmpty() || password.isEmpty()) {
        AppMessage(QStringLiteral("请输入用户名或密码!"), Dialogs::Icon::Information);
        return false;
    }
    if (!rdm()) {
        if (!CreateRdm()) {
            FreeRdm();
            return false;
        }
        CheckVersionPolicy();
    }
    if (Session.RefuseOtherVersions && !versionAllowed()) {
        AppMessage(QStringLiteral("您当前的版本被服务器拒绝登录!"), Dialogs::Icon::Warning);
        endAndFree();
        return false;
    }
    DataModule& module = *rdm();
    ClientDataSet& dt1 = module.dt1;
    // The server checks the account; nothing else runs on the connection before that, so the
    // database scripts follow the check.
    const ServerAccount account = SignInOnServer(user, password);
    if (account.status == protocol::SignInAnswer::NoSuchAccount) {
        endAndFree();
        AppMessage(QStringLiteral("您输入的人员不存在!"), Dialogs::Icon::Warning);
        return false;
    }
    if (account.status != protocol::SignInAnswer::SignedIn) {
        endAndFree();
        AppMessage(QStringLiteral("您输入的密码不正确!"), Dialogs::Icon::Warning);
        return false;
    }
    ApplyDatabaseScripts(dt1);

    Session.UserName = account.name;
    Session.UserCode = account.code;
    Session.ForwarderCode = Session.UserCode;
    Session.ForwarderName = Session.UserName;
    Session.ForwarderId = account.forwarderId;
    Session.SessionTitle = QStringLiteral("仓储管理(查询端)^(") + Session.ForwarderName +
                           QStringLiteral(")^(") + Session.FileVersion + QLatin1Char(')');

    signOnUser(module);
    loadServerParameters(dt1);
    loadForwarders(dt1);
    return true;
}

} // namespace qadrex
