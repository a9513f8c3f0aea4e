#include "framelink.h"

#include "core/settings.h"
#include "protocol/errors.h"
#include "unhandled.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtDebug>

namespace qadrex {

namespace {

constexpr qint64 kReadChunk = 1024 * 1024;

} // namespace

FrameLink::FrameLink(QObject* parent) : QObject(parent) {}

FrameLink::~FrameLink() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void FrameLink::connectTo(const QString& host, quint16 port, int timeoutMs) {
    close();
    m_codec = protocol::FrameCodec();
    const CommonSettings& settings = commonSettings();
    QSslSocket* tls = settings.usesTls() ? new QSslSocket(this) : nullptr;
    m_socket = tls ? tls : new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &FrameLink::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_closing)
            Q_EMIT disconnected();
    });
    const auto failConnect = [this](const QString& why) {
        close();
        throw LinkFailure{LinkFailure::Kind::ConnectFailed, why};
    };
    if (tls) {
        QString why;
        if (!ConfigureClientTls(*tls, settings.tlsCert, settings.tlsFingerprint, &why))
            failConnect(why);
        tls->connectToHostEncrypted(host, port);
        if (!tls->waitForEncrypted(timeoutMs))
            failConnect(tls->errorString());
        if (!PeerMatchesFingerprint(*tls, settings.tlsFingerprint))
            failConnect(QStringLiteral("The server's TLS certificate does not have the pinned fingerprint"));
    } else {
        m_socket->connectToHost(host, port);
        if (!m_socket->waitForConnected(timeoutMs))
            failConnect(m_socket->errorString());
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

QByteArray NormalizedFingerprint(const QString& text) {
    QString hex = text;
    hex.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    return QByteArray::fromHex(hex.toLatin1());
}

bool ConfigureClientTls(QSslSocket& socket, const QString& caFile, const QString& fingerprint, QString* why) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!fingerprint.isEmpty() && NormalizedFingerprint(fingerprint).size() != 32) {
        *why = QStringLiteral("tlsfingerprint is not a SHA-256 fingerprint (64 hexadecimal digits)");
        return false;
    }
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> trusted = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (trusted.isEmpty()) {
            *why = QStringLiteral("No certificate could be read from %1").arg(caFile);
            return false;
        }
        // Only the named certificate is trusted, not the system's authorities.
        config.setCaCertificates(trusted);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    } else {
        // The pinned fingerprint alone decides; it is compared once the handshake is done.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    socket.setSslConfiguration(config);
    return true;
}

bool PeerMatchesFingerprint(const QSslSocket& socket, const QString& fingerprint) {
    if (fingerprint.isEmpty())
        return true;
    const QSslCertificate peer = socket.peerCertificate();
    return !peer.isNull() && peer.digest(QCryptographicHash::Sha256) == NormalizedFingerprint(fingerprint);
}

void FrameLink::close() {
    if (!m_socket)
        return;
    const bool wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    m_closing = true;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_closing = false;
    if (wasConnected)
        Q_EMIT disconnected();
}

bool FrameLink::isConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void FrameLink::fail(LinkFailure::Kind kind, const QString& message) {
    // After a broken frame or a lost answer the stream cannot be trusted any more.
    if (kind != LinkFailure::Kind::Timeout)
        close();
    throw LinkFailure{kind, message};
}

protocol::Message FrameLink::call(const protocol::Message& request, int timeoutMs) {
    if (!isConnected())
        throw LinkFailure{LinkFailure::Kind::Lost, QStringLiteral("Not connected")};
    protocol::Frame frame;
    frame.messageId = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    frame.payload = protocol::encodeMessage(request);
    m_waitingFor = frame.messageId;
    m_answered = false;
    ++m_requests;
    m_socket->write(protocol::FrameCodec::encode(frame));

    struct BusyGuard {
        FrameLink& link;
        explicit BusyGuard(FrameLink& l) : link(l) { link.m_busy = true; }
        ~BusyGuard() {
            link.m_busy = false;
            link.m_waitingFor = 0;
            link.scheduleDelivery();
        }
    } guard(*this);

    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    for (;;) {
        pump();
        if (m_answered)
            break;
        if (m_codec.failed()) {
            const bool tooLarge = m_codec.error() == protocol::FrameError::TooLarge;
            fail(tooLarge ? LinkFailure::Kind::TooLarge : LinkFailure::Kind::Protocol, m_codec.errorText());
        }
        if (!isConnected())
            fail(LinkFailure::Kind::Lost, QStringLiteral("Connection closed by the server"));
        if (deadline.hasExpired())
            fail(LinkFailure::Kind::Timeout, QStringLiteral("Timeout waiting for response"));
        const qint64 left = deadline.isForever() ? -1 : std::max<qint64>(1, deadline.remainingTime());
        m_socket->waitForReadyRead(int(std::min<qint64>(left < 0 ? 1000 : left, 1000)));
    }
    m_answered = false;
    try {
        protocol::Message answer = protocol::decodeMessage(m_answer.payload);
        m_answer = protocol::Frame();
        return answer;
    } catch (const Error& e) {
        fail(LinkFailure::Kind::Protocol, e.message());
    }
}

void FrameLink::pump() {
    if (!m_socket)
        return;
    // One reused buffer: a fresh block per read would fault in new pages for every chunk.
    while (m_socket->bytesAvailable() > 0 && !m_codec.failed()) {
        m_readBuffer.resize(qsizetype(std::min<qint64>(m_socket->bytesAvailable(), kReadChunk)));
        const qint64 n = m_socket->read(m_readBuffer.data(), m_readBuffer.size());
        if (n <= 0)
            break;
        m_codec.feed(QByteArrayView(m_readBuffer.constData(), qsizetype(n)));
    }
    while (auto frame = m_codec.takeFrame()) {
        if (frame->flags & protocol::FlagEvent) {
            try {
                protocol::Message message = protocol::decodeMessage(frame->payload);
                if (auto* e = std::get_if<protocol::EventMessage>(&message))
                    m_events.push_back(std::move(*e));
            } catch (const Error& e) {
                // A malformed event is dropped; the calls on the connection go on.
                qWarning("dropped a malformed event: %s", qPrintable(e.message()));
            }
            continue;
        }
        // Id 0 is the server's last word before it closes; it answers whatever waits.
        if (m_waitingFor != 0 && (frame->messageId == m_waitingFor || frame->messageId == 0)) {
            m_answer = std::move(*frame);
            m_answered = true;
        }
    }
    if (m_codec.failed() && m_waitingFor == 0) {
        // Nobody waits for an answer to report this to; the next call finds the link closed.
        qWarning("connection closed after a bad frame: %s", qPrintable(m_codec.errorText()));
        QMetaObject::invokeMethod(this, &FrameLink::close, Qt::QueuedConnection);
    }
    if (m_waitingFor == 0)
        scheduleDelivery();
}

void FrameLink::scheduleDelivery() {
    if (m_events.empty() || m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &FrameLink::deliverEvents, Qt::QueuedConnection);
}

void FrameLink::deliverEvents() {
    m_deliveryScheduled = false;
    // A handler may open a modal dialog whose loop brings us back here: the outer run keeps
    // the order by delivering the rest once the handler returns.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_events.empty() && !m_busy) {
        protocol::EventMessage event = std::move(m_events.front());
        m_events.pop_front();
        if (!m_sink)
            continue;
        try {
            m_sink(event);
        } catch (const std::exception& e) {
            // Nothing may leave through the event loop; the program's reporter shows it.
            ReportUnhandled(e);
        }
    }
    m_delivering = false;
}

} // namespace qadrex
