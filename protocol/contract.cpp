#include "contract.h"

#include "errors.h"

#include <utility>

namespace qadrex::protocol {

const QStringList& userInfoFieldNames() {
    static const QStringList names = {
        QStringLiteral("SessionID"),    QStringLiteral("Softlb"),   QStringLiteral("SoftVer"),
        QStringLiteral("ComputerName"), QStringLiteral("ClientIP"), QStringLiteral("UserName"),
        QStringLiteral("LoginTime"),    QStringLiteral("SendTime"), QStringLiteral("DatabaseName"),
        QStringLiteral("MAC"),          QStringLiteral("Protocol"), QStringLiteral("UserIdentity"),
    };
    return names;
}

Value toValue(const UserInfo& u) {
    const QStringList& n = userInfoFieldNames();
    std::vector<NamedValue> f;
    f.reserve(12);
    f.push_back({n[0], Value::wideString(u.sessionId)});
    f.push_back({n[1], Value::wideString(u.softlb)});
    f.push_back({n[2], Value::wideString(u.softVer)});
    f.push_back({n[3], Value::wideString(u.computerName)});
    f.push_back({n[4], Value::wideString(u.clientIp)});
    f.push_back({n[5], Value::wideString(u.userName)});
    f.push_back({n[6], Value::dateTime(u.loginTime)});
    f.push_back({n[7], Value::dateTime(u.sendTime)});
    f.push_back({n[8], Value::wideString(u.databaseName)});
    f.push_back({n[9], Value::wideString(u.mac)});
    f.push_back({n[10], Value::wideString(u.protocol)});
    f.push_back({n[11], Value::wideString(u.userIdentity)});
    return Value::structure(names::kUserInfo, std::move(f));
}

UserInfo userInfoFromValue(const Value& value) {
    if (value.kind() != Value::Kind::Struct || value.typeName() != names::kUserInfo)
        throw ConversionError(
            QStringLiteral("Could not convert %1 value to TUserInfo").arg(Value::kindName(value.kind())));
    // Missing text fields read as empty, missing times as 0; a field of the wrong type is refused.
    auto text = [&](const char* name) {
        const Value v = value.field(QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toText();
    };
    auto time = [&](const char* name) {
        const Value v = value.field(QString::fromLatin1(name));
        return v.isNull() ? 0.0 : v.toDouble();
    };
    UserInfo u;
    u.sessionId = text("SessionID");
    u.softlb = text("Softlb");
    u.softVer = text("SoftVer");
    u.computerName = text("ComputerName");
    u.clientIp = text("ClientIP");
    u.userName = text("UserName");
    u.loginTime = time("LoginTime");
    u.sendTime = time("SendTime");
    u.databaseName = text("DatabaseName");
    u.mac = text("MAC");
    u.protocol = text("Protocol");
    u.userIdentity = text("UserIdentity");
    return u;
}

ServiceRequest makeServiceRequest(const QUuid& clientId, const QString& service, const QString& method,
                                  std::vector<NamedValue> params) {
    ServiceRequest r;
    r.clientId = clientId;
    r.library = names::kLibrary;
    r.service = service;
    r.method = method;
    r.params = std::move(params);
    return r;
}

} // namespace qadrex::protocol
