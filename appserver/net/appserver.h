#pragma once

#include "connection.h"
#include "servercontext.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QThread>

namespace qadrex::appserver {

/** A listening port that hands each accepted socket to the server. */
class Listener : public QTcpServer {
    Q_OBJECT
public:
    explicit Listener(Transport transport, QObject* parent = nullptr)
        : QTcpServer(parent), m_transport(transport) {}
    Transport transport() const { return m_transport; }

Q_SIGNALS:
    void accepted(qintptr socketDescriptor, qadrex::appserver::Transport transport);

protected:
    void incomingConnection(qintptr socketDescriptor) override {
        Q_EMIT accepted(socketDescriptor, m_transport);
    }

private:
    Transport m_transport;
};

/** The highest socket port the client reaches as given; it takes 0 and anything above for 211. */
inline constexpr int kHighestSocketPort = 7000;

/** Listens on a free port of 1025..kHighestSocketPort; false when none can be opened. */
bool listenOnReachableSocketPort(QTcpServer& listener, const QHostAddress& address);

/**
 * The application server: both listeners, one thread per connection, the sessions, the
 * operator key file, and an orderly stop that tells the sessions first.
 */
class AppServer : public QObject {
    Q_OBJECT
public:
    explicit AppServer(ServerSettings settings, QObject* parent = nullptr);
    ~AppServer() override;

    /** Opens both ports; false (with errorText) when one cannot be opened. */
    bool listen();
    quint16 socketPort() const;
    quint16 superTcpPort() const;
    QString errorText() const { return m_error; }
    /** SHA-256 fingerprint (hex) of the server's TLS certificate; "" without TLS. */
    QString tlsFingerprint() const;
    ServerContext& context() { return m_context; }

    /** Pushes OnSystemShutdown to every session, closes every connection and waits for them. */
    void stop(const QString& reason);

private:
    void accept(qintptr socketDescriptor, Transport transport);
    void refuse(qintptr socketDescriptor, const QString& why);
    void writeOperatorFile();
    bool loadTls();

    ServerContext m_context;
    Listener m_socketListener{Transport::Socket};
    Listener m_superTcpListener{Transport::SuperTcp};
    QSet<QThread*> m_threads;
    QString m_error;
    bool m_stopped = false;
};

} // namespace qadrex::appserver
