#include "serviceproxies.h"

#include "protocol/errors.h"
#include "supertcpchannel.h"

namespace qadrex {

using protocol::NamedValue;
using protocol::Value;

namespace {

const QString kResult = protocol::names::kResult;

QVariant bytesOrNull(const Value& v) {
    if (v.isNull())
        return QVariant();
    return QVariant(v.toBytes());
}

} // namespace

protocol::ServiceAnswer KeService::call(const QString& method, std::vector<NamedValue> params) {
    return m_channel.call(protocol::names::kKeService, method, std::move(params));
}

QByteArray KeService::OpenSql(const QString& DBName, const QString& sql, bool UseTransAction,
                              int UseCompress) {
    const auto answer =
        call(QStringLiteral("OpenSql"), {{QStringLiteral("DBName"), Value::wideString(DBName)},
                                         {QStringLiteral("sql"), Value::wideString(sql)},
                                         {QStringLiteral("UseTransAction"), Value::boolean(UseTransAction)},
                                         {QStringLiteral("UseCompress"), Value::integer(UseCompress)}});
    const Value result = answer.value(kResult);
    if (result.kind() != Value::Kind::ByteArray && result.kind() != Value::Kind::Binary)
        throw ProtocolError(QStringLiteral("OpenSql answered without a data packet"));
    return result.toBytes();
}

int KeService::ExecSQL(const QString& DBName, const QString& sql, bool UseTransaction) {
    const auto answer =
        call(QStringLiteral("ExecSQL"), {{QStringLiteral("DBName"), Value::wideString(DBName)},
                                         {QStringLiteral("sql"), Value::wideString(sql)},
                                         {QStringLiteral("UseTransaction"), Value::boolean(UseTransaction)}});
    const Value result = answer.value(kResult);
    return result.isNull() ? 0 : result.toInt();
}

Value KeService::GetAppver() {
    return call(QStringLiteral("GetAppver")).value(kResult);
}

QString KeService::ClientVersionCompare(const QString& softlb, const QString& ver, QString& appver) {
    const auto answer =
        call(QStringLiteral("ClientVersionCompare"), {{QStringLiteral("softlb"), Value::wideString(softlb)},
                                                      {QStringLiteral("ver"), Value::wideString(ver)}});
    const Value allowed = answer.value(QStringLiteral("appver"));
    appver = allowed.isNull() ? QString() : allowed.toText();
    const Value result = answer.value(kResult);
    return result.isNull() ? QString() : result.toText();
}

void KeService::SetUserName(const QString& UserName) {
    call(QStringLiteral("SetUserName"), {{QStringLiteral("UserName"), Value::wideString(UserName)}});
}

QVariant KeService::PicRead(int PicID) {
    return bytesOrNull(
        call(QStringLiteral("PicRead"), {{QStringLiteral("PicID"), Value::integer(PicID)}}).value(kResult));
}

void KeService::UserDataRequest() {
    call(QStringLiteral("UserDataRequest"));
}

void KeService::SetCompressed(int UseCompressed) {
    call(QStringLiteral("SetCompressed"), {{QStringLiteral("UseCompressed"), Value::integer(UseCompressed)}});
}

protocol::ChangeAccountAnswer KeService::ChangeAccount(const QString& OldName, const QString& OldPassword,
                                                       const QString& NewName, const QString& NewPassword,
                                                       bool Apply) {
    const auto answer = call(QStringLiteral("ChangeAccount"),
                             {{QStringLiteral("OldName"), Value::wideString(OldName)},
                              {QStringLiteral("OldPassword"), Value::wideString(OldPassword)},
                              {QStringLiteral("NewName"), Value::wideString(NewName)},
                              {QStringLiteral("NewPassword"), Value::wideString(NewPassword)},
                              {QStringLiteral("Apply"), Value::boolean(Apply)}});
    return protocol::ChangeAccountAnswer(answer.value(kResult).toInt());
}

bool LnService::LoginApp(const protocol::UserInfo& UserInfo) {
    const auto answer = m_channel.call(protocol::names::kLnService, QStringLiteral("LoginApp"),
                                       {{QStringLiteral("UserInfo"), protocol::toValue(UserInfo)}});
    const Value result = answer.value(kResult);
    return !result.isNull() && result.toBool();
}

void LnService::LogOutApp(const QString& SessionID) {
    m_channel.call(protocol::names::kLnService, QStringLiteral("LogOutApp"),
                   {{QStringLiteral("SessionID"), Value::wideString(SessionID)}});
}

protocol::SignInAnswer LnService::SignIn(const QString& UserName, const QString& Password, int& wlhid,
                                         QString& dm, QString& mc, QString& ppu) {
    const auto answer = m_channel.call(protocol::names::kLnService, QStringLiteral("SignIn"),
                                       {{QStringLiteral("UserName"), Value::wideString(UserName)},
                                        {QStringLiteral("Password"), Value::wideString(Password)}});
    const auto text = [&](const char* name) {
        const Value v = answer.value(QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toText();
    };
    const Value id = answer.value(QStringLiteral("wlhid"));
    wlhid = id.isNull() ? 0 : id.toInt();
    dm = text("dm");
    mc = text("mc");
    ppu = text("ppu");
    return protocol::SignInAnswer(answer.value(kResult).toInt());
}

QString VersionText(const Value& result) {
    if (result.kind() == Value::Kind::Array) {
        const auto& items = result.items();
        return items.empty() || items[0].isNull() ? QString() : items[0].toText();
    }
    return result.isNull() ? QString() : result.toText();
}

} // namespace qadrex
