#include "syncclient.h"

#include "protocol/contract.h"
#include "protocol/errors.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSslCertificate>

namespace qadrex::appserver {

SyncClient::SyncClient(qsizetype maxFrameSize) : m_codec(maxFrameSize) {}

void SyncClient::connectTo(const QString& host, quint16 port, int timeoutMs) {
    if (m_tlsFingerprint.isEmpty()) {
        m_socket.connectToHost(host, port);
        if (!m_socket.waitForConnected(timeoutMs))
            throw TransportError(QStringLiteral("No connection available: %1").arg(m_socket.errorString()));
    } else {
        // The pinned certificate is the whole check, compared once the handshake is done.
        m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.connectToHostEncrypted(host, port);
        if (!m_socket.waitForEncrypted(timeoutMs))
            throw TransportError(QStringLiteral("No connection available: %1").arg(m_socket.errorString()));
        if (m_socket.peerCertificate().digest(QCryptographicHash::Sha256) != m_tlsFingerprint) {
            m_socket.abort();
            throw TransportError(
                QStringLiteral("The server's TLS certificate does not have the expected fingerprint"));
        }
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void SyncClient::disconnect() {
    m_socket.abort();
}

void SyncClient::sendRaw(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.flush();
}

protocol::Frame SyncClient::readFrame(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (auto frame = m_codec.takeFrame())
            return *frame;
        if (m_codec.failed())
            throw ProtocolError(m_codec.errorText());
        if (m_socket.bytesAvailable() > 0) {
            m_codec.feed(m_socket.readAll());
            continue;
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw TransportError(QStringLiteral("Connection closed by the server"));
        if (deadline.hasExpired() ||
            !m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                throw TransportError(QStringLiteral("Connection closed by the server"));
            if (deadline.hasExpired())
                throw TransportError(QStringLiteral("Timeout waiting for response"));
        }
    }
}

protocol::Message SyncClient::call(const protocol::Message& request, int timeoutMs) {
    protocol::Frame frame;
    frame.messageId = m_nextId++;
    frame.payload = protocol::encodeMessage(request);
    sendRaw(protocol::FrameCodec::encode(frame, m_compression));
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        protocol::Frame in = readFrame(int(std::max<qint64>(1, deadline.remainingTime())));
        protocol::Message message = protocol::decodeMessage(in.payload);
        if (in.flags & protocol::FlagEvent) {
            if (auto* e = std::get_if<protocol::EventMessage>(&message))
                m_events.push_back(std::move(*e));
            continue;
        }
        // Id 0 is the server's notice before it closes (e.g. its connection limit).
        if (in.messageId != frame.messageId && in.messageId != 0)
            continue;
        if (auto* ex = std::get_if<protocol::RemoteException>(&message))
            throw RemoteError(ex->className, ex->message);
        return message;
    }
}

protocol::ServiceAnswer SyncClient::service(const QString& service, const QString& method,
                                            std::vector<protocol::NamedValue> params, int timeoutMs) {
    auto answer =
        call(protocol::makeServiceRequest(m_clientId, service, method, std::move(params)), timeoutMs);
    if (auto* a = std::get_if<protocol::ServiceAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to %1.%2").arg(service, method));
}

protocol::DispatchAnswer SyncClient::dispatch(const QString& method, std::vector<protocol::Value> args) {
    auto answer = call(protocol::DispatchCall{method, 0, std::move(args)});
    if (auto* a = std::get_if<protocol::DispatchAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to %1").arg(method));
}

protocol::DispatchAnswer SyncClient::dispatch(std::int32_t dispId, std::vector<protocol::Value> args) {
    auto answer = call(protocol::DispatchCall{QString(), dispId, std::move(args)});
    if (auto* a = std::get_if<protocol::DispatchAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to %1").arg(dispId));
}

protocol::ProviderAnswer SyncClient::provider(const protocol::ProviderRequest& request) {
    auto answer = call(request);
    if (auto* a = std::get_if<protocol::ProviderAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer from %1").arg(request.provider));
}

std::optional<protocol::EventMessage> SyncClient::waitEvent(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (m_events.empty()) {
        protocol::Frame in;
        try {
            in = readFrame(int(std::max<qint64>(1, deadline.remainingTime())));
        } catch (const TransportError&) {
            if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
                return std::nullopt;
            throw;
        }
        protocol::Message message = protocol::decodeMessage(in.payload);
        if (auto* e = std::get_if<protocol::EventMessage>(&message))
            m_events.push_back(std::move(*e));
    }
    protocol::EventMessage e = std::move(m_events.front());
    m_events.pop_front();
    return e;
}

bool SyncClient::waitForClosed(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        m_socket.readAll();
    }
    return m_socket.state() != QAbstractSocket::ConnectedState;
}

int SyncClient::signIn(bool superTcp, const QString& user, const QString& password) {
    using protocol::Value;
    if (superTcp) {
        const auto answer = service(protocol::names::kLnService, QStringLiteral("SignIn"),
                                    {{QStringLiteral("UserName"), Value::wideString(user)},
                                     {QStringLiteral("Password"), Value::wideString(password)}});
        return answer.value(protocol::names::kResult).toInt();
    }
    const auto answer =
        dispatch(QStringLiteral("SignIn"), {Value::wideString(user), Value::wideString(password)});
    const auto& items = answer.result.items();
    if (items.empty())
        throw ProtocolError(QStringLiteral("SignIn answered without a status"));
    return items[0].toInt();
}

} // namespace qadrex::appserver
