#include "connection.h"

#include "serverlog.h"
#include "sockethandler.h"
#include "supertcphandler.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>

namespace qadrex::appserver {

namespace {

constexpr qint64 kReadChunk = 256 * 1024;
// Requests wait in the kernel while this much of our answers is still unsent.
constexpr qint64 kMaxPendingOutput = 4 * 1024 * 1024;

} // namespace

QString clientAddressKey(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

Connection::Connection(qintptr socketDescriptor, Transport transport, ServerContext& context, QString address)
    : m_context(context), m_descriptor(socketDescriptor), m_transport(transport),
      m_number(context.nextConnectionNumber++), m_codec(context.settings.requestFrameLimit()),
      m_address(std::move(address)) {
    ++m_context.activeConnections;
    QMutexLocker lock(&m_context.connectionsMutex);
    m_context.connections.insert(this);
    ++m_context.connectionsPerAddress[m_address];
}

Connection::~Connection() {
    finish();
}

void Connection::start() {
    QSslSocket* tls = m_context.tls ? new QSslSocket(this) : nullptr;
    m_socket = tls ? tls : new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        logLine(LogLevel::Warning, QStringLiteral("conn#%1 could not take over the socket: %2")
                                       .arg(m_number)
                                       .arg(m_socket->errorString()));
        finish();
        return;
    }
    // The kernel keeps what we do not read yet, so a fast sender is slowed by TCP itself.
    m_socket->setReadBufferSize(kReadChunk);
    if (tls) {
        // readyRead brings decrypted bytes only, so frames are read the same way as without TLS.
        tls->setSslConfiguration(m_context.tlsConfiguration);
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            abort(QStringLiteral("TLS: %1").arg(errors.value(0).errorString()));
        });
        tls->startServerEncryption();
    }
    m_peer = m_socket->peerAddress().toString() + QLatin1Char(':') + QString::number(m_socket->peerPort());
    if (m_transport == Transport::Socket) {
        m_handler = std::make_unique<SocketHandler>(m_context, m_number, m_socket->peerAddress().toString());
    } else {
        const QHostAddress peer = m_socket->peerAddress();
        const bool local = peer.isLoopback() || peer == m_socket->localAddress();
        m_handler = std::make_unique<SuperTcpHandler>(m_context, this, peer, local);
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::finish);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_context.settings.idleTimeoutSeconds * 1000);
    connect(&m_idle, &QTimer::timeout, this, [this] { abort(QStringLiteral("idle time-out")); });
    m_idle.start();
    // A stranger that never completes a frame would hold its place for the whole idle time.
    m_firstFrame.setSingleShot(true);
    m_firstFrame.setInterval(m_context.settings.firstFrameTimeoutSeconds * 1000);
    connect(&m_firstFrame, &QTimer::timeout, this, [this] { abort(QStringLiteral("no request in time")); });
    m_firstFrame.start();
    logLine(LogLevel::Debug, QStringLiteral("conn#%1 %2 connected from %3")
                                 .arg(m_number)
                                 .arg(m_transport == Transport::Socket ? "socket" : "supertcp", m_peer));
    onReadyRead();
}

void Connection::onReadyRead() {
    while (!m_finished && !m_paused && m_socket->bytesAvailable() > 0) {
        m_codec.feed(m_socket->read(kReadChunk));
        processFrames();
    }
}

void Connection::onBytesWritten() {
    // Reading resumes once the client has taken most of what we owe it.
    if (m_paused && m_socket->bytesToWrite() < kMaxPendingOutput) {
        m_paused = false;
        processFrames();
        onReadyRead();
    }
}

void Connection::processFrames() {
    while (!m_finished && !m_paused) {
        std::optional<protocol::Frame> frame = m_codec.takeFrame();
        if (!frame)
            break;
        m_idle.start();
        m_firstFrame.stop();
        handleFrame(*frame);
        if (m_socket && m_socket->bytesToWrite() >= kMaxPendingOutput)
            m_paused = true;
    }
    if (m_codec.failed())
        abort(m_codec.errorText());
}

void Connection::handleFrame(const protocol::Frame& frame) {
    if (frame.flags & (protocol::FlagAnswer | protocol::FlagEvent | protocol::FlagError)) {
        abort(QStringLiteral("client sent an answer or event frame"));
        return;
    }
    protocol::Message request;
    try {
        request = protocol::decodeMessage(frame.payload);
    } catch (const Error& e) {
        abort(e.message());
        return;
    }
    RequestNote note;
    note.session = QStringLiteral("conn#%1").arg(m_number);
    QElapsedTimer timer;
    timer.start();
    QString failure;
    bool serverFault = false;
    try {
        const protocol::Message answer = m_handler->handle(request, note);
        if (!send(frame.messageId, protocol::FlagAnswer, answer)) {
            failure = errorclass::kTooLarge + QStringLiteral(": ") +
                      protocol::frameErrorText(protocol::FrameError::TooLarge);
            serverFault = true;
        }
    } catch (const Error& e) {
        failure = e.className() + QStringLiteral(": ") + e.message();
        // What the server could not do is an error; a request the server refused is a warning.
        serverFault = e.className() == errorclass::kTooLarge || e.className() == errorclass::kServerError;
        send(frame.messageId, protocol::FlagAnswer | protocol::FlagError,
             protocol::RemoteException{e.className(), e.message()});
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
        serverFault = true;
        send(frame.messageId, protocol::FlagAnswer | protocol::FlagError,
             protocol::RemoteException{errorclass::kServerError, failure});
    }
    const LogLevel level =
        failure.isEmpty() ? LogLevel::Info : (serverFault ? LogLevel::Error : LogLevel::Warning);
    if (logEnabled(level)) {
        QString line = QStringLiteral("session=%1 method=%2 ms=%3 rows=%4")
                           .arg(note.session, note.method)
                           .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
                           .arg(failure.isEmpty() ? note.rows : -1);
        if (!note.sql.isEmpty())
            line += QStringLiteral(" sql=\"%1\"").arg(sqlForLog(note.sql));
        if (!failure.isEmpty())
            line += QStringLiteral(" error=\"%1\"").arg(note.sql.isEmpty() ? failure : sqlForLog(failure));
        logLine(level, line);
    }
}

bool Connection::send(std::uint32_t messageId, std::uint8_t flags, const protocol::Message& message) {
    if (m_finished || !m_socket)
        return true;
    protocol::Frame frame;
    frame.flags = flags;
    frame.messageId = messageId;
    frame.payload = protocol::encodeMessage(message);
    bool fits = true;
    if (frame.payload.size() > m_context.settings.maxFrameSize) {
        // The client would refuse the frame anyway; tell it why in words it knows.
        frame.flags = flags | protocol::FlagError;
        frame.payload = protocol::encodeMessage(protocol::RemoteException{
            errorclass::kTooLarge, protocol::frameErrorText(protocol::FrameError::TooLarge)});
        fits = false;
    }
    m_socket->write(protocol::FrameCodec::encode(frame, m_handler ? m_handler->compressionLevel() : 0));
    return fits;
}

void Connection::sendEvent(const protocol::EventMessage& event) {
    send(0, protocol::FlagEvent, event);
}

void Connection::closeGracefully() {
    if (m_finished)
        return;
    if (m_socket) {
        m_socket->flush();
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(1000);
        m_socket->disconnectFromHost();
    }
    finish();
}

void Connection::abort(const QString& why) {
    if (m_finished)
        return;
    logLine(LogLevel::Warning, QStringLiteral("conn#%1 %2 closed: %3").arg(m_number).arg(m_peer, why));
    finish();
}

void Connection::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_idle.stop();
    m_firstFrame.stop();
    if (m_handler)
        m_handler->connectionClosed();
    m_handler.reset();
    // The place is free before the client can see the close, so it may connect again at once.
    {
        QMutexLocker lock(&m_context.connectionsMutex);
        m_context.connections.remove(this);
        if (--m_context.connectionsPerAddress[m_address] <= 0)
            m_context.connectionsPerAddress.remove(m_address);
    }
    --m_context.activeConnections;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    logLine(LogLevel::Debug, QStringLiteral("conn#%1 finished").arg(m_number));
    Q_EMIT finished();
}

} // namespace qadrex::appserver
