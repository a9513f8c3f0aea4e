#include "appserver.h"

#include "protocol/framecodec.h"
#include "serverlog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <sys/socket.h>

namespace qadrex::appserver {

namespace {

QString randomToken() {
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    return QString::fromLatin1(raw.toHex());
}

} // namespace

AppServer::AppServer(ServerSettings settings, QObject* parent) : QObject(parent) {
    m_context.settings = std::move(settings);
    m_context.operatorToken = randomToken();
    for (Listener* l : {&m_socketListener, &m_superTcpListener}) {
        l->setParent(this);
        connect(l, &Listener::accepted, this, &AppServer::accept);
    }
}

AppServer::~AppServer() {
    stop(QStringLiteral("server stopped"));
}

namespace {

// The client's socket transport takes a port of 0 or above 7000 for 211, so a port picked for it
// must lie at or below 7000; above 1024, so no rights are needed.
constexpr int kFirstPickedSocketPort = 1025;

} // namespace

bool listenOnReachableSocketPort(QTcpServer& listener, const QHostAddress& address) {
    const int span = kHighestSocketPort - kFirstPickedSocketPort + 1;
    const int start = QRandomGenerator::global()->bounded(span);
    for (int i = 0; i < span; ++i) {
        const int port = kFirstPickedSocketPort + (start + i) % span;
        if (listener.listen(address, quint16(port)))
            return true;
        if (listener.serverError() != QAbstractSocket::AddressInUseError)
            return false;
    }
    return false;
}

bool AppServer::loadTls() {
    const ServerSettings& s = m_context.settings;
    if (!s.usesTls())
        return true;
    if (s.tlsCertPath.isEmpty() || s.tlsKeyPath.isEmpty()) {
        m_error = QStringLiteral("TLS needs both --tls-cert and --tls-key");
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(s.tlsCertPath, QSsl::Pem);
    QFile keyFile(s.tlsKeyPath);
    if (chain.isEmpty()) {
        m_error = QStringLiteral("No certificate could be read from %1").arg(s.tlsCertPath);
        return false;
    }
    if (!keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot read the TLS key %1: %2").arg(s.tlsKeyPath, keyFile.errorString());
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        m_error = QStringLiteral("No RSA or EC private key could be read from %1").arg(s.tlsKeyPath);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove themselves by signing in
    config.setProtocol(QSsl::TlsV1_2OrLater);
    m_context.tlsConfiguration = config;
    m_context.tls = true;
    return true;
}

QString AppServer::tlsFingerprint() const {
    if (!m_context.tls)
        return {};
    return QString::fromLatin1(
        m_context.tlsConfiguration.localCertificate().digest(QCryptographicHash::Sha256).toHex());
}

bool AppServer::listen() {
    const QString& bind = m_context.settings.bindAddress;
    const QHostAddress address(
        bind.compare(u"localhost", Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : bind);
    if (address.isNull()) {
        m_error = QStringLiteral("Invalid bind address: %1").arg(m_context.settings.bindAddress);
        return false;
    }
    if (!loadTls())
        return false;
    // Passwords and data must not cross a network in the clear unless the operator says so.
    if (!address.isLoopback() && !m_context.tls && !m_context.settings.insecure) {
        m_error = QStringLiteral("Refusing to listen on %1 without TLS: give --tls-cert and --tls-key, or "
                                 "--insecure to accept that accounts and data cross the network in the clear")
                      .arg(address.toString());
        return false;
    }
    const struct {
        Listener* listener;
        int port;
        const char* name;
    } ports[] = {{&m_socketListener, m_context.settings.socketPort, "socket"},
                 {&m_superTcpListener, m_context.settings.superTcpPort, "supertcp"}};
    for (const auto& p : ports) {
        const bool listening = p.listener == &m_socketListener && p.port == 0
                                   ? listenOnReachableSocketPort(*p.listener, address)
                                   : p.listener->listen(address, quint16(p.port));
        if (!listening) {
            m_error = QStringLiteral("Cannot listen on %1:%2 (%3): %4")
                          .arg(address.toString())
                          .arg(p.port)
                          .arg(QLatin1String(p.name), p.listener->errorString());
            return false;
        }
    }
    writeOperatorFile();
    return true;
}

quint16 AppServer::socketPort() const {
    return m_socketListener.serverPort();
}

quint16 AppServer::superTcpPort() const {
    return m_superTcpListener.serverPort();
}

void AppServer::writeOperatorFile() {
    // Only the account running the server can read the key; the operator command needs it.
    QFile file(m_context.settings.operatorFilePath());
    file.remove();
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        logLine(
            LogLevel::Warning,
            QStringLiteral("cannot write %1; send-message will not reach this server").arg(file.fileName()));
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QJsonObject o;
    o.insert(QStringLiteral("port"), int(superTcpPort()));
    o.insert(QStringLiteral("address"), m_context.settings.bindAddress);
    o.insert(QStringLiteral("token"), m_context.operatorToken);
    if (m_context.tls)
        o.insert(QStringLiteral("tlsfingerprint"), tlsFingerprint());
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace {

QString peerKey(qintptr socketDescriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(socketDescriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    return clientAddressKey(QHostAddress(reinterpret_cast<const sockaddr*>(&peer)));
}

} // namespace

void AppServer::accept(qintptr socketDescriptor, Transport transport) {
    if (m_stopped || m_context.activeConnections.load() >= m_context.settings.maxConnections) {
        refuse(socketDescriptor, QStringLiteral("connection limit reached"));
        return;
    }
    const QString address = peerKey(socketDescriptor);
    {
        QMutexLocker lock(&m_context.connectionsMutex);
        if (m_context.connectionsPerAddress.value(address) >= m_context.settings.maxConnectionsPerAddress) {
            lock.unlock();
            refuse(socketDescriptor, QStringLiteral("connection limit of its address reached"));
            return;
        }
    }
    auto* thread = new QThread;
    auto* connection = new Connection(socketDescriptor, transport, m_context, address);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &Connection::start);
    // Direct: quit() is thread-safe, and stop() waits on the threads without running the main loop.
    connect(connection, &Connection::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.remove(thread);
        thread->deleteLater();
    });
    m_threads.insert(thread);
    thread->start();
}

void AppServer::refuse(qintptr socketDescriptor, const QString& why) {
    // Over the limit: say so in the words the client maps, then close.
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(socketDescriptor))
        return;
    logLine(LogLevel::Warning, QStringLiteral("refused %1: %2").arg(socket.peerAddress().toString(), why));
    protocol::Frame frame;
    frame.flags = protocol::FlagAnswer | protocol::FlagError;
    frame.payload = protocol::encodeMessage(
        protocol::RemoteException{errorclass::kQueueFull, QStringLiteral("Server queue full")});
    socket.write(protocol::FrameCodec::encode(frame));
    socket.waitForBytesWritten(200);
    socket.disconnectFromHost();
}

void AppServer::stop(const QString& reason) {
    if (m_stopped)
        return;
    m_stopped = true;
    m_socketListener.close();
    m_superTcpListener.close();
    // Running statements stop now, so each connection thread gets to its close and ends.
    m_context.databases.cancelAll();
    m_context.sessions.post(makeEvent(QStringLiteral("OnSystemShutdown"),
                                      {{QStringLiteral("aShutdownDelay"), protocol::Value::integer(0)},
                                       {QStringLiteral("aReason"), protocol::Value::wideString(reason)}}));
    // Queued after the shutdown event, so each client gets the event before its socket closes.
    {
        QMutexLocker lock(&m_context.connectionsMutex);
        for (Connection* c : std::as_const(m_context.connections))
            QMetaObject::invokeMethod(c, &Connection::closeGracefully, Qt::QueuedConnection);
    }
    const QSet<QThread*> threads = m_threads;
    for (QThread* t : threads) {
        // Never terminate(): a thread killed inside SQLite or a destructor leaves locks held and
        // hangs the process at exit.
        if (!t->wait(5000)) {
            logLine(LogLevel::Warning, QStringLiteral("a connection is slow to stop; waiting for it"));
            t->wait();
        }
    }
    QFile::remove(m_context.settings.operatorFilePath());
}

} // namespace qadrex::appserver
