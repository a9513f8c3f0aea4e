#include "supertcphandler.h"

#include "identity.h"
#include "protocol/contract.h"
#include "versionanswer.h"

#include <QDateTime>

namespace qadrex::appserver {

using protocol::NamedValue;
using protocol::Value;

namespace {

// KeService methods of the interface this server does not carry out.
const QStringList kUnsupportedKeMethods = {
    QStringLiteral("GetServerTime"), QStringLiteral("ApplyUpdates_CDS"),  QStringLiteral("WriteStream"),
    QStringLiteral("SendMessage"),   QStringLiteral("GetLoggedUsers"),    QStringLiteral("GetAppUsers"),
    QStringLiteral("DelAppUser"),    QStringLiteral("DownLoadFile"),      QStringLiteral("UploadFile"),
    QStringLiteral("CMDExecute"),    QStringLiteral("VariantSaveToFile"), QStringLiteral("PicInsert"),
    QStringLiteral("PicUpdate"),     QStringLiteral("PicDelete"),
};

Value required(const protocol::ServiceRequest& r, const char* name) {
    const QString n = QString::fromLatin1(name);
    if (!r.has(n))
        throw ServiceError(errorclass::kBadRequest,
                           QStringLiteral("%1.%2: parameter %3 is missing").arg(r.service, r.method, n));
    return r.param(n);
}

double nowAsDays() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(QDateTime::currentDateTime())) / 86400000.0;
}

bool tokensEqual(const QByteArray& a, const QByteArray& b) {
    // Compares every byte whatever the first difference, so timing tells nothing about the secret.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

} // namespace

SuperTcpHandler::SuperTcpHandler(ServerContext& context, Connection* connection, QHostAddress peer,
                                 bool peerIsLocal)
    : m_context(context), m_connection(connection), m_peer(std::move(peer)), m_peerIsLocal(peerIsLocal),
      m_sql(context.settings.databasePath, context.sqlLimits()),
      m_gate(context.signInThrottle, context.settings.databasePath, m_peer.toString()) {}

protocol::Message SuperTcpHandler::handle(const protocol::Message& request, RequestNote& note) {
    if (const auto* op = std::get_if<protocol::OperatorRequest>(&request))
        return operatorRequest(*op, note);
    const auto* r = std::get_if<protocol::ServiceRequest>(&request);
    if (!r) {
        note.method = QStringLiteral("(unexpected message)");
        throw ServiceError(errorclass::kBadRequest,
                           QStringLiteral("This port serves the supertcp transport: service calls"));
    }
    note.method = r->service + QLatin1Char('.') + r->method;
    note.session = r->clientId.toString(QUuid::WithoutBraces).left(8);
    if (r->library != protocol::names::kLibrary)
        throw ServiceError(errorclass::kNotSupported, QStringLiteral("Unknown library %1").arg(r->library));
    if (r->service == protocol::names::kLnService)
        return lnService(*r, note);
    if (r->service == protocol::names::kKeService)
        return keService(*r, note);
    throw ServiceError(errorclass::kNotSupported, QStringLiteral("Unknown service %1").arg(r->service));
}

protocol::ServiceAnswer SuperTcpHandler::lnService(const protocol::ServiceRequest& r, RequestNote& note) {
    protocol::ServiceAnswer answer;
    if (r.method == u"LoginApp") {
        protocol::UserInfo info = protocol::userInfoFromValue(required(r, "UserInfo"));
        // The session id is the caller's own client id, and the identity proves the caller
        // computed it from that id; anything else is refused without creating a session.
        const QUuid id = QUuid::fromString(info.sessionId);
        const bool accepted = !id.isNull() && id == r.clientId &&
                              identityMatches(info.userIdentity, info.softlb.toUtf8(), info.sessionId);
        if (accepted) {
            info.clientIp = m_peer.toString();
            info.loginTime = nowAsDays();
            m_context.sessions.login(info, m_connection);
            // Everyone else learns of the new session.
            const QUuid self = id;
            m_context.sessions.post(
                makeEvent(QStringLiteral("OnLogin"),
                          {{QStringLiteral("aUserInfo"), protocol::toValue(info)}}),
                [self](const protocol::UserInfo& u) { return QUuid::fromString(u.sessionId) != self; });
        }
        note.rows = accepted ? 1 : 0;
        answer.values.push_back({protocol::names::kResult, Value::boolean(accepted)});
        return answer;
    }
    if (r.method == u"SignIn")
        return signIn(r, note);
    if (r.method == u"LogOutApp") {
        const QString given = required(r, "SessionID").toText();
        // An empty id (the client's sign-off before an update) means the calling session; a
        // caller can only end its own sessions.
        const QUuid id = given.isEmpty() ? r.clientId : QUuid::fromString(given);
        if (m_context.sessions.find(id, m_connection) && m_context.sessions.logout(id))
            broadcastLogout(id);
        return answer;
    }
    throw ServiceError(errorclass::kNotSupported,
                       QStringLiteral("LnService.%1 is not supported by this server").arg(r.method));
}

protocol::ServiceAnswer SuperTcpHandler::signIn(const protocol::ServiceRequest& r, RequestNote& note) {
    // Signing in needs the session of LoginApp on this connection, as every KeService call does.
    if (!m_context.sessions.find(r.clientId, m_connection))
        throw ServiceError(errorclass::kSessionNotFound, QStringLiteral("session not found"));
    const SignInOutcome outcome =
        m_gate.signIn(m_sql, required(r, "UserName").toText(), required(r, "Password").toText());
    const SignedInAccount& a = outcome.account;
    protocol::ServiceAnswer answer;
    // What the session set-up needs; never the password.
    answer.values = {{protocol::names::kResult, Value::integer(std::int32_t(outcome.status))},
                     {QStringLiteral("wlhid"), Value::integer(a.forwarderId)},
                     {QStringLiteral("dm"), Value::wideString(a.code)},
                     {QStringLiteral("mc"), Value::wideString(a.name)},
                     {QStringLiteral("ppu"), Value::wideString(a.user)}};
    note.rows = outcome.status == SignInStatus::SignedIn ? 1 : 0;
    return answer;
}

protocol::ServiceAnswer SuperTcpHandler::keService(const protocol::ServiceRequest& r, RequestNote& note) {
    const auto session = m_context.sessions.find(r.clientId, m_connection);
    if (!session)
        throw ServiceError(errorclass::kSessionNotFound, QStringLiteral("session not found"));
    if (!session->userName.isEmpty())
        note.session = session->userName;

    protocol::ServiceAnswer answer;
    auto result = [&](Value v) { answer.values.push_back({protocol::names::kResult, std::move(v)}); };
    const QString& m = r.method;
    if (m == u"OpenSql") {
        (void)required(r, "DBName").toText();
        const QString sql = required(r, "sql").toText();
        (void)required(r, "UseTransAction").toBool();
        const int compress = required(r, "UseCompress").toInt();
        note.sql = sql;
        PacketResult p = m_gate.read(m_sql, note.method, [&](SqlWork& w) { return w.openAll(sql); });
        note.rows = p.rows;
        if (compress > 0 && compress <= 9)
            m_compression = compress;
        result(Value::byteArray(p.packet));
    } else if (m == u"ExecSQL") {
        (void)required(r, "DBName").toText();
        const QString sql = required(r, "sql").toText();
        (void)required(r, "UseTransaction").toBool();
        m_gate.require(note.method);
        note.sql = sql;
        note.rows = m_sql.execute(sql);
        result(Value::integer(note.rows));
    } else if (m == u"GetAppver") {
        const Value text = Value::wideString(m_context.settings.versionText);
        result(m_context.settings.versionAsArray ? Value::array({text}) : text);
    } else if (m == u"ClientVersionCompare") {
        const VersionPolicyAnswer policy = versionPolicyFor(
            m_context.settings, m_sql, required(r, "softlb").toText(), required(r, "ver").toText());
        result(Value::wideString(policy.policy));
        answer.values.push_back({QStringLiteral("appver"), Value::ansiString(policy.allowedVersions)});
    } else if (m == u"SetUserName") {
        const QString name = required(r, "UserName").toText();
        m_context.sessions.setUserName(r.clientId, name);
        note.session = name;
    } else if (m == u"ChangeAccount") {
        const auto status =
            m_gate.changeAccount(m_sql, required(r, "OldName").toText(), required(r, "OldPassword").toText(),
                                 required(r, "NewName").toText(), required(r, "NewPassword").toText(),
                                 required(r, "Apply").toBool());
        result(Value::integer(std::int32_t(status)));
    } else if (m == u"PicRead") {
        m_gate.require(note.method);
        const auto bytes = m_sql.readPicture(required(r, "PicID").toInt());
        note.rows = bytes ? 1 : 0;
        result(bytes ? Value::byteArray(*bytes) : Value());
    } else if (m == u"UserDataRequest") {
        // Keep-alive: the request itself resets the idle time-out.
    } else if (m == u"SetCompressed") {
        const int level = required(r, "UseCompressed").toInt();
        if (level < 0 || level > 9)
            throw ServiceError(errorclass::kBadRequest,
                               QStringLiteral("SetCompressed: level must be 0 to 9, got %1").arg(level));
        m_compression = level;
    } else if (kUnsupportedKeMethods.contains(m)) {
        throw ServiceError(errorclass::kNotSupported,
                           QStringLiteral("KeService.%1 is not supported by this server").arg(m));
    } else {
        throw ServiceError(errorclass::kNotSupported, QStringLiteral("Unknown method KeService.%1").arg(m));
    }
    return answer;
}

protocol::Message SuperTcpHandler::operatorRequest(const protocol::OperatorRequest& r, RequestNote& note) {
    note.method = QStringLiteral("operator.") + r.command;
    note.session = QStringLiteral("operator");
    if (!m_peerIsLocal || !tokensEqual(r.token.toUtf8(), m_context.operatorToken.toUtf8()))
        throw ServiceError(
            errorclass::kBadRequest,
            QStringLiteral("Operator requests are accepted only from this host with the server's key"));
    if (r.command != u"send-message")
        throw ServiceError(errorclass::kNotSupported,
                           QStringLiteral("Unknown operator command %1").arg(r.command));
    const bool toAll = r.to.compare(u"all", Qt::CaseInsensitive) == 0;
    const QUuid target = QUuid::fromString(r.to);
    const QString to = r.to;
    const protocol::EventMessage event = makeEvent(
        QStringLiteral("OnSendMessage"), {{QStringLiteral("aSenderUserID"), Value::wideString(r.from)},
                                          {QStringLiteral("aMessage"), Value::wideString(r.text)},
                                          {QStringLiteral("aIsPrivateMessage"), Value::boolean(!toAll)}});
    const int sent = m_context.sessions.post(event, [&](const protocol::UserInfo& u) {
        return toAll || (!target.isNull() && QUuid::fromString(u.sessionId) == target) ||
               (!u.userName.isEmpty() && u.userName == to);
    });
    note.rows = sent;
    return protocol::DispatchAnswer{Value::integer(sent), {}};
}

void SuperTcpHandler::broadcastLogout(const QUuid& id) {
    m_context.sessions.post(makeEvent(QStringLiteral("OnLogOut"),
                                      {{QStringLiteral("aUserID"), Value::wideString(id.toString())}}));
}

void SuperTcpHandler::connectionClosed() {
    for (const QUuid& id : m_context.sessions.dropConnection(m_connection))
        broadcastLogout(id);
}

} // namespace qadrex::appserver
