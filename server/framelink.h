#pragma once

#include "protocol/framecodec.h"
#include "protocol/messages.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class QSslSocket;
class QTcpSocket;

namespace qadrex {

/** A fingerprint text (hex, colons and spaces allowed) as the 32 bytes of a SHA-256 digest. */
QByteArray NormalizedFingerprint(const QString& text);
/**
 * Sets up a client socket for TLS: trusting only the certificate file when given (the peer must
 * verify against it), otherwise leaving the decision to the pinned fingerprint. False with why
 * when a setting cannot be used.
 */
bool ConfigureClientTls(QSslSocket& socket, const QString& caFile, const QString& fingerprint, QString* why);
/** True when no fingerprint is pinned or the peer's certificate has it. */
bool PeerMatchesFingerprint(const QSslSocket& socket, const QString& fingerprint);

/** Why a FrameLink call did not get an answer; the channels turn it into their own errors. */
struct LinkFailure {
    enum class Kind { ConnectFailed, Lost, Timeout, TooLarge, Protocol };
    Kind kind;
    QString message;
};

/**
 * One TCP connection speaking our frame protocol, used synchronously: a call writes its request
 * and waits on the socket for the answer with the same id, blocking the calling (UI) thread.
 * Frames pushed by the server are queued and handed out later from the event loop, in order,
 * so a handler never runs inside a call.
 */
class FrameLink : public QObject {
    Q_OBJECT

public:
    explicit FrameLink(QObject* parent = nullptr);
    ~FrameLink() override;

    /** Connects, replacing any previous connection; raises LinkFailure ConnectFailed. */
    void connectTo(const QString& host, quint16 port, int timeoutMs);
    /** Drops the connection; pending events are kept. */
    void close();
    bool isConnected() const;
    /** True while a call waits for its answer. */
    bool busy() const { return m_busy; }

    /**
     * Sends a request and waits up to timeoutMs (below 0: without limit) for its answer. A
     * remote exception comes back as a RemoteException message; failures raise LinkFailure.
     */
    protocol::Message call(const protocol::Message& request, int timeoutMs);

    /** Receives pushed events, one at a time from the event loop; an empty function drops them. */
    void setEventSink(std::function<void(const protocol::EventMessage&)> sink) { m_sink = std::move(sink); }
    /** Number of requests sent since construction (for tests and benchmarks). */
    int requestCount() const { return m_requests; }

Q_SIGNALS:
    /** The connection ended (closed by either side or failed). */
    void disconnected();

private:
    void pump();
    [[noreturn]] void fail(LinkFailure::Kind kind, const QString& message);
    void scheduleDelivery();
    void deliverEvents();

    QTcpSocket* m_socket = nullptr;
    protocol::FrameCodec m_codec;
    QByteArray m_readBuffer;
    std::uint32_t m_nextId = 1;
    std::uint32_t m_waitingFor = 0;
    bool m_answered = false;
    protocol::Frame m_answer;
    bool m_busy = false;
    bool m_closing = false;
    int m_requests = 0;
    std::deque<protocol::EventMessage> m_events;
    bool m_deliveryScheduled = false;
    bool m_delivering = false;
    std::function<void(const protocol::EventMessage&)> m_sink;
};

} // namespace qadrex
