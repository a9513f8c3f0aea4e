#pragma once

#include "protocol/framecodec.h"
#include "protocol/messages.h"
#include "requesthandler.h"
#include "servercontext.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

namespace qadrex::appserver {

/** Which protocol a listening port speaks. */
enum class Transport { Socket, SuperTcp };

/** The key a client's address is counted under (IPv4 addresses mapped into IPv6 as IPv4). */
QString clientAddressKey(const QHostAddress& address);

/**
 * One client connection, living in its own thread: reads frames, answers each request in turn,
 * pushes events, and closes itself on bad frames, idle time-out or server shutdown.
 */
class Connection : public QObject {
    Q_OBJECT
public:
    /** address: the client's address as the per-address count knows it (clientAddressKey). */
    Connection(qintptr socketDescriptor, Transport transport, ServerContext& context, QString address);
    ~Connection() override;

    /** Takes over the socket; runs in the connection's thread. */
    void start();
    /** Sends a pushed event to this connection's client. */
    void sendEvent(const protocol::EventMessage& event);
    /** Sends what is pending and closes; used at server shutdown. */
    void closeGracefully();

Q_SIGNALS:
    /** The connection is over; its thread may stop. */
    void finished();

private:
    void onReadyRead();
    void onBytesWritten();
    void processFrames();
    void handleFrame(const protocol::Frame& frame);
    /** Writes one frame; false when the message was over the frame limit and an error went instead. */
    bool send(std::uint32_t messageId, std::uint8_t flags, const protocol::Message& message);
    void abort(const QString& why);
    void finish();

    ServerContext& m_context;
    qintptr m_descriptor;
    Transport m_transport;
    int m_number;
    QTcpSocket* m_socket = nullptr;
    QTimer m_idle{this}; // a child, so it moves to the connection thread with us
    QTimer m_firstFrame{this};
    protocol::FrameCodec m_codec;
    std::unique_ptr<RequestHandler> m_handler;
    QString m_peer;
    QString m_address;
    bool m_paused = false;
    bool m_finished = false;
};

} // namespace qadrex::appserver
