#include "sockethandler.h"

#include "protocol/contract.h"
#include "serverlog.h"
#include "versionanswer.h"

#include <QRegularExpression>

namespace qadrex::appserver {

using protocol::Value;

namespace {

void expectArgs(const QString& method, const std::vector<Value>& args, std::initializer_list<size_t> counts) {
    for (size_t n : counts) {
        if (args.size() == n)
            return;
    }
    QStringList wanted;
    for (size_t n : counts)
        wanted << QString::number(n);
    throw ServiceError(errorclass::kBadRequest, QStringLiteral("%1 expects %2 arguments, got %3")
                                                    .arg(method, wanted.join(QStringLiteral(" or ")))
                                                    .arg(args.size()));
}

Value versionValue(const ServerSettings& s) {
    const Value text = Value::wideString(s.versionText);
    return s.versionAsArray ? Value::array({text}) : text;
}

bool isProviderName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^dsp([1-9]|[12][0-9]|30)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

} // namespace

SocketHandler::SocketHandler(ServerContext& context, int connectionNumber, const QString& peerAddress)
    : m_context(context), m_connectionNumber(connectionNumber),
      m_sql(context.settings.databasePath, context.sqlLimits()),
      m_gate(context.signInThrottle, context.settings.databasePath, peerAddress) {}

protocol::Message SocketHandler::handle(const protocol::Message& request, RequestNote& note) {
    if (const auto* c = std::get_if<protocol::DispatchCall>(&request))
        return call(*c, note);
    if (const auto* p = std::get_if<protocol::ProviderRequest>(&request))
        return provider(*p, note);
    note.method = QStringLiteral("(unexpected message)");
    throw ServiceError(
        errorclass::kBadRequest,
        QStringLiteral("This port serves the socket transport: late-bound calls and providers"));
}

void SocketHandler::requireDatabase(const QString& what) const {
    if (!m_databaseSelected)
        throw ServiceError(errorclass::kBadRequest,
                           QStringLiteral("%1: no database selected, call setdbname first").arg(what));
}

protocol::DispatchAnswer SocketHandler::call(const protocol::DispatchCall& c, RequestNote& note) {
    if (c.dispId == 0)
        return callByName(c.method, c.args, note);
    note.method = QString::number(c.dispId);
    if (c.dispId != protocol::DispOpenSql && c.dispId != protocol::DispExecSql)
        throw ServiceError(errorclass::kNotSupported,
                           QStringLiteral("Unknown dispatch number %1").arg(c.dispId));
    requireDatabase(note.method);
    expectArgs(note.method, c.args, {1});
    const QString sql = c.args[0].toText();
    note.sql = sql;
    protocol::DispatchAnswer answer;
    answer.args = c.args;
    if (c.dispId == protocol::DispOpenSql) {
        PacketResult r = m_gate.read(m_sql, note.method, [&](SqlWork& w) { return w.openAll(sql); });
        note.rows = r.rows;
        answer.result = Value::byteArray(r.packet);
    } else {
        m_gate.require(note.method);
        note.rows = m_sql.execute(sql);
    }
    return answer;
}

protocol::DispatchAnswer SocketHandler::callByName(const QString& name, std::vector<Value> args,
                                                   RequestNote& note) {
    note.method = name;
    const QString lower = name.toLower();
    protocol::DispatchAnswer answer;
    if (lower == u"getappver") {
        expectArgs(name, args, {0});
        answer.result = versionValue(m_context.settings);
    } else if (lower == u"setdbname") {
        expectArgs(name, args, {2, 3});
        if (args.size() == 2) {
            // SQL-command server: the seven-text identity array and a var integer for the tag.
            const auto& identity = args[0].items();
            if (identity.size() < 5)
                throw ServiceError(errorclass::kBadRequest,
                                   QStringLiteral("setdbname: identity array is too short"));
            note.session = identity.size() > 6 ? identity[6].toText() : QString();
            (void)args[1].toInt();
            args[1] = Value::integer(m_connectionNumber);
            answer.result = Value::integer(1);
        } else {
            (void)args[0].toText();
        }
        m_databaseSelected = true;
    } else if (lower == u"loginapp") {
        expectArgs(name, args, {1, 5});
        requireDatabase(name);
        m_userName = args.size() == 1 ? args[0].toText() : args[2].toText();
        if (args.size() == 5)
            (void)args[4].toText();
    } else if (lower == u"exitapp") {
        // "ExitApp" and "exitapp" both sign off; the second passes its arguments by reference.
        expectArgs(name, args, {2});
        (void)args[0].toText();
        m_userName.clear();
    } else if (lower == u"clientversioncompare") {
        expectArgs(name, args, {3});
        const VersionPolicyAnswer policy =
            versionPolicyFor(m_context.settings, m_sql, args[0].toText(), args[1].toText());
        answer.result = Value::wideString(policy.policy);
        args[2] = Value::ansiString(policy.allowedVersions);
    } else if (lower == u"signin") {
        return signIn(std::move(args), note);
    } else if (lower == u"changeaccount") {
        expectArgs(name, args, {5});
        requireDatabase(name);
        const auto status = m_gate.changeAccount(m_sql, args[0].toText(), args[1].toText(), args[2].toText(),
                                                 args[3].toText(), args[4].toBool());
        answer.result = Value::integer(std::int32_t(status));
        // The passwords do not travel back.
        args[1] = Value();
        args[3] = Value();
    } else if (lower == u"picread") {
        expectArgs(name, args, {1});
        requireDatabase(name);
        m_gate.require(name);
        const auto bytes = m_sql.readPicture(args[0].toInt());
        note.rows = bytes ? 1 : 0;
        answer.result = bytes ? Value::byteArray(*bytes) : Value();
    } else {
        throw ServiceError(errorclass::kNotSupported,
                           QStringLiteral("Method %1 is not supported by the server object").arg(name));
    }
    if (!m_userName.isEmpty())
        note.session = m_userName;
    answer.args = std::move(args);
    return answer;
}

protocol::DispatchAnswer SocketHandler::signIn(std::vector<Value> args, RequestNote& note) {
    expectArgs(note.method, args, {2});
    requireDatabase(note.method);
    const QString user = args[0].toText();
    const SignInOutcome outcome = m_gate.signIn(m_sql, user, args[1].toText());
    protocol::DispatchAnswer answer;
    // Status, then what the session set-up needs: wlhid, dm, mc, ppu. Never the password.
    const SignedInAccount& a = outcome.account;
    answer.result =
        Value::array({Value::integer(std::int32_t(outcome.status)), Value::integer(a.forwarderId),
                      Value::wideString(a.code), Value::wideString(a.name), Value::wideString(a.user)});
    note.rows = outcome.status == SignInStatus::SignedIn ? 1 : 0;
    if (outcome.status == SignInStatus::SignedIn)
        note.session = a.user;
    args[1] = Value();
    answer.args = std::move(args);
    return answer;
}

protocol::ProviderAnswer SocketHandler::provider(const protocol::ProviderRequest& r, RequestNote& note) {
    note.method = r.provider + QLatin1Char('.');
    if (!isProviderName(r.provider))
        throw ServiceError(errorclass::kNotSupported, QStringLiteral("Unknown provider %1").arg(r.provider));
    const QString key = r.provider.toLower();
    protocol::ProviderAnswer answer;
    switch (r.op) {
    case protocol::ProviderOp::Open:
    case protocol::ProviderOp::GetNext: {
        note.method += r.op == protocol::ProviderOp::Open ? QStringLiteral("open") : QStringLiteral("next");
        requireDatabase(note.method);
        note.sql = r.commandText;
        PacketResult p = m_gate.read(m_sql, note.method, [&](SqlWork& w) {
            return r.op == protocol::ProviderOp::Open ? w.providerOpen(key, r.commandText, r.packetRecords)
                                                      : w.providerNext(key, r.packetRecords);
        });
        note.rows = p.rows;
        answer.data = Value::byteArray(p.packet);
        answer.moreRecords = p.moreRecords;
        break;
    }
    case protocol::ProviderOp::Execute:
        note.method += QStringLiteral("execute");
        requireDatabase(note.method);
        m_gate.require(note.method);
        note.sql = r.commandText;
        m_sql.providerClose(key);
        answer.rowsAffected = m_sql.execute(r.commandText);
        note.rows = answer.rowsAffected;
        break;
    case protocol::ProviderOp::DataRequest:
        // A data request carries only owner data; the client uses "dsp25" as its keep-alive.
        note.method += QStringLiteral("datarequest");
        answer.ownerData = r.ownerData;
        break;
    case protocol::ProviderOp::Close:
        note.method += QStringLiteral("close");
        m_sql.providerClose(key);
        m_gate.reader(m_sql).providerClose(key);
        break;
    }
    if (!m_userName.isEmpty())
        note.session = m_userName;
    return answer;
}

} // namespace qadrex::appserver
