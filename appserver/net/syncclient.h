#pragma once

#include "protocol/framecodec.h"
#include "protocol/messages.h"

#include <QSslSocket>
#include <QUuid>
#include <deque>
#include <optional>

namespace qadrex::appserver {

/**
 * A blocking client of our frame protocol for the operator command, tests and benchmarks:
 * one call at a time, events received meanwhile are kept for waitEvent().
 */
class SyncClient {
public:
    explicit SyncClient(qsizetype maxFrameSize = protocol::FrameCodec::kDefaultMaxFrameSize);

    /** Connects; raises TransportError when that fails within the time. */
    void connectTo(const QString& host, quint16 port, int timeoutMs = 5000);
    void disconnect();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    /**
     * Sends a request and waits for its answer. A remote exception raises RemoteError; a lost
     * connection or a time-out raises TransportError; a bad frame raises ProtocolError.
     */
    protocol::Message call(const protocol::Message& request, int timeoutMs = 30000);

    /** A KeLibrary service call with this client's id. */
    protocol::ServiceAnswer service(const QString& service, const QString& method,
                                    std::vector<protocol::NamedValue> params = {}, int timeoutMs = 30000);
    /** A late-bound call by name (socket transport). */
    protocol::DispatchAnswer dispatch(const QString& method, std::vector<protocol::Value> args = {});
    /** A call by dispatch number (socket transport). */
    protocol::DispatchAnswer dispatch(std::int32_t dispId, std::vector<protocol::Value> args);
    protocol::ProviderAnswer provider(const protocol::ProviderRequest& request);
    /**
     * Signs the connection in with an account (SignIn: the late-bound method on the socket port,
     * LnService on the supertcp port, after LoginApp); the server's answer code (0 signed in).
     */
    int signIn(bool superTcp, const QString& user, const QString& password);

    /** The next pushed event, waiting up to timeoutMs for one to arrive. */
    std::optional<protocol::EventMessage> waitEvent(int timeoutMs);
    /** Writes raw bytes, for tests of bad input. */
    void sendRaw(const QByteArray& bytes);
    /** True when the server closed the connection within the time. */
    bool waitForClosed(int timeoutMs);

    /** zlib level of the requests this client sends (0: none, the default). */
    void setCompressionLevel(int level) { m_compression = level; }
    QUuid clientId() const { return m_clientId; }
    void setClientId(const QUuid& id) { m_clientId = id; }
    QTcpSocket& socket() { return m_socket; }
    /** Speaks TLS and accepts only a server certificate with this SHA-256 digest (raw bytes); empty: plain
     * TCP. */
    void setTlsFingerprint(const QByteArray& sha256) { m_tlsFingerprint = sha256; }

private:
    protocol::Frame readFrame(int timeoutMs);

    QSslSocket m_socket; // plain TCP unless a fingerprint is set
    QByteArray m_tlsFingerprint;
    protocol::FrameCodec m_codec;
    QUuid m_clientId = QUuid::createUuid();
    std::uint32_t m_nextId = 1;
    int m_compression = 0;
    std::deque<protocol::EventMessage> m_events;
};

} // namespace qadrex::appserver
