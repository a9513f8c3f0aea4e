#include "serveraccount.h"

#include "core/session.h"
#include "linkerrors.h"
#include "rdm.h"

namespace qadrex {

using protocol::Value;

namespace {

QString textAt(const std::vector<Value>& items, size_t i) {
    return i < items.size() && !items[i].isNull() ? items[i].toText() : QString();
}

} // namespace

ServerAccount SignInOnServer(const QString& user, const QString& password) {
    DataModule& m = ConnectedRdm();
    ServerAccount a;
    if (IsSuperTcp) {
        if (!LnServiceProxy)
            throw ChannelError(channeltext::kNoConnection);
        a.status = LnServiceProxy->SignIn(user, password, a.forwarderId, a.code, a.name, a.user);
    } else {
        const protocol::DispatchAnswer answer =
            m.sk.call(QStringLiteral("SignIn"), {Value::wideString(user), Value::wideString(password)});
        const auto& items = answer.result.items();
        if (items.empty())
            throw ProtocolError(QStringLiteral("SignIn answered without a status"));
        a.status = protocol::SignInAnswer(items[0].toInt());
        a.forwarderId = items.size() > 1 && !items[1].isNull() ? items[1].toInt() : 0;
        a.code = textAt(items, 2);
        a.name = textAt(items, 3);
        a.user = textAt(items, 4);
    }
    if (a.status == protocol::SignInAnswer::SignedIn)
        m.rememberSignIn(user, password);
    else
        m.rememberSignIn(QString(), QString());
    return a;
}

protocol::ChangeAccountAnswer ChangeAccountOnServer(const QString& oldName, const QString& oldPassword,
                                                    const QString& newName, const QString& newPassword,
                                                    bool apply) {
    DataModule& m = ConnectedRdm();
    protocol::ChangeAccountAnswer status;
    if (IsSuperTcp) {
        if (!KeServiceProxy)
            throw ChannelError(channeltext::kNoConnection);
        status = KeServiceProxy->ChangeAccount(oldName, oldPassword, newName, newPassword, apply);
    } else {
        const protocol::DispatchAnswer answer =
            m.sk.call(QStringLiteral("ChangeAccount"),
                      {Value::wideString(oldName), Value::wideString(oldPassword), Value::wideString(newName),
                       Value::wideString(newPassword), Value::boolean(apply)});
        status = protocol::ChangeAccountAnswer(answer.result.toInt());
    }
    // A later login of the channel signs in with the new account.
    if (apply && status == protocol::ChangeAccountAnswer::Changed)
        m.rememberSignIn(newName, newPassword);
    return status;
}

QString SignInTool(const QString& user, const QString& password) {
    const ServerAccount a = SignInOnServer(user, password);
    if (a.status == protocol::SignInAnswer::NoSuchAccount)
        return QStringLiteral("您输入的人员不存在!");
    if (a.status != protocol::SignInAnswer::SignedIn)
        return QStringLiteral("您输入的密码不正确!");
    Session.UserName = a.name;
    Session.UserCode = a.code;
    Session.ForwarderCode = a.code;
    Session.ForwarderName = a.name;
    Session.ForwarderId = a.forwarderId;
    Session.ForwarderIds = {a.forwarderId};
    Session.ForwarderNames = {a.name};
    if (Session.ServerKind == 1) {
        if (IsSuperTcp)
            KeServiceProxy->SetUserName(Session.UserName);
        else
            ConnectedRdm().sk.call(QStringLiteral("LoginApp"), {Value::ansiString(Session.UserName)});
    }
    return {};
}

} // namespace qadrex
