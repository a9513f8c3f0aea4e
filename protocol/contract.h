#pragma once

#include "messages.h"
#include "value.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qadrex::protocol {

/** Names of the KeLibrary contract as they travel on the wire. */
namespace names {
inline const QString kLibrary = QStringLiteral("KeLibrary");
inline const QString kKeService = QStringLiteral("KeService");
inline const QString kLnService = QStringLiteral("LnService");
inline const QString kKeEvents = QStringLiteral("KeEvents");
inline const QString kResult = QStringLiteral("Result");
inline const QString kUserInfo = QStringLiteral("TUserInfo");
} // namespace names

/** Class names of the remote exceptions the server answers with (besides ESqlError and EConvertError). */
namespace remoteclass {
inline const QString kSessionNotFound = QStringLiteral("ESessionNotFound"); // "session not found"
inline const QString kNotSupported = QStringLiteral("ENotSupported");
inline const QString kBadRequest = QStringLiteral("EBadRequest");
inline const QString kServerError = QStringLiteral("EServerError");
inline const QString kTooLarge = QStringLiteral("EMessageTooLarge");      // "Message from server too large"
inline const QString kQueueFull = QStringLiteral("EServerQueueFull");     // "Server queue full"
inline const QString kSignInRequired = QStringLiteral("ESignInRequired"); // the connection has not signed in
} // namespace remoteclass

/** Dispatch numbers of the server object's SQL methods (socket transport). */
enum DispatchId : std::int32_t {
    DispOpenSql = 307, // in WideString SQL text -> Variant data packet
    DispExecSql = 308, // in WideString SQL text -> nothing
};

/** What SignIn answers (socket: element 0 of the result array; supertcp: Result). */
enum class SignInAnswer : std::int32_t { SignedIn = 0, NoSuchAccount = 1, WrongPassword = 2 };
/** What ChangeAccount answers. */
enum class ChangeAccountAnswer : std::int32_t {
    Changed = 0,
    WrongName = 1,
    WrongPassword = 2,
    NameTaken = 3
};

/** The signed-on client as LnService.LoginApp receives it and KeEvents.OnLogin reports it. */
struct UserInfo {
    QString sessionId; // braced GUID text
    QString softlb;
    QString softVer;
    QString computerName;
    QString clientIp;
    QString userName;
    double loginTime = 0; // days since 1899-12-30
    double sendTime = 0;
    QString databaseName;
    QString mac;
    QString protocol;
    QString userIdentity;
    bool operator==(const UserInfo&) const = default;
};

/** The TUserInfo field names in their declared order, the order our messages write them. */
const QStringList& userInfoFieldNames();
/** A TUserInfo structure value, fields in declared order. */
Value toValue(const UserInfo& info);
/** Reads a TUserInfo structure; raises ConversionError when it is not one or a field has the wrong type. */
UserInfo userInfoFromValue(const Value& value);

/** Builds a call of a KeLibrary service method. */
ServiceRequest makeServiceRequest(const QUuid& clientId, const QString& service, const QString& method,
                                  std::vector<NamedValue> params = {});

} // namespace qadrex::protocol
