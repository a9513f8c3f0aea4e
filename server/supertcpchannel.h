#pragma once

#include "framelink.h"
#include "protocol/messages.h"

#include <QObject>
#include <QUuid>
#include <exception>
#include <functional>

namespace qadrex {

/**
 * The supertcp transport: KeLibrary service calls by message id with a 30 s answer timeout,
 * events pushed by the server, automatic reconnect and a login-needed callback that may ask
 * for the failed call to be repeated once.
 */
class SuperTcpChannel : public QObject {
    Q_OBJECT

public:
    /** Runs when the server no longer knows the session; set retry to repeat the failed call. */
    using LoginNeeded = std::function<void(const std::exception& error, bool& retry)>;

    explicit SuperTcpChannel(QObject* parent = nullptr);

    QString host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    /** Milliseconds a call waits for its answer (30000). */
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    /** The client identifier every call carries (the session id of the login). */
    const QUuid& clientId() const { return m_clientId; }

    /** Connects when not connected; raises ChannelError "No connection available" on failure. */
    void activate();
    /** Closes the connection; calls fail until the channel is activated again. */
    void deactivate();
    bool active() const { return m_active; }
    bool connected() const { return m_link.isConnected(); }
    /** True while a call waits for its answer. */
    bool busy() const { return m_link.busy(); }

    /** Calls a KeLibrary service method; raises the typed errors of linkerrors.h. */
    protocol::ServiceAnswer call(const QString& service, const QString& method,
                                 std::vector<protocol::NamedValue> params = {});

    void setLoginNeeded(LoginNeeded handler) { m_loginNeeded = std::move(handler); }
    /** Receives pushed events, from the event loop and in order. */
    void setEventSink(std::function<void(const protocol::EventMessage&)> sink) {
        m_link.setEventSink(std::move(sink));
    }
    /** Requests sent so far. */
    int requestCount() const { return m_link.requestCount(); }

Q_SIGNALS:
    /** The connection ended. */
    void disconnected();

private:
    protocol::ServiceAnswer callOnce(const QString& service, const QString& method,
                                     const std::vector<protocol::NamedValue>& params);

    FrameLink m_link;
    QString m_host = QStringLiteral("localhost");
    quint16 m_port = 8687;
    int m_timeoutMs = 30000;
    bool m_autoReconnect = true;
    bool m_active = false;
    bool m_inLogin = false;
    QUuid m_clientId = QUuid::createUuid();
    LoginNeeded m_loginNeeded;
};

} // namespace qadrex
