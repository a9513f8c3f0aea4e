#include "operatorcommand.h"

#include "protocol/errors.h"
#include "syncclient.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace qadrex::appserver {

int sendOperatorMessage(const ServerSettings& settings, const QString& to, const QString& from,
                        const QString& text) {
    QFile file(settings.operatorFilePath());
    if (!file.open(QIODevice::ReadOnly))
        throw TransportError(QStringLiteral("No running server found for %1 (cannot read %2)")
                                 .arg(settings.databasePath, file.fileName()));
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const int port = o.value(QStringLiteral("port")).toInt();
    QString address = o.value(QStringLiteral("address")).toString();
    // A server listening on every address is reached over loopback.
    const QHostAddress bound(address);
    if (address.isEmpty() || bound == QHostAddress::AnyIPv4 || bound == QHostAddress::Any)
        address = QStringLiteral("127.0.0.1");
    else if (bound == QHostAddress::AnyIPv6)
        address = QStringLiteral("::1");

    SyncClient client;
    client.setTlsFingerprint(
        QByteArray::fromHex(o.value(QStringLiteral("tlsfingerprint")).toString().toLatin1()));
    client.connectTo(address, quint16(port));
    protocol::OperatorRequest request;
    request.token = o.value(QStringLiteral("token")).toString();
    request.command = QStringLiteral("send-message");
    request.to = to;
    request.from = from;
    request.text = text;
    const protocol::Message answer = client.call(request, 10000);
    if (const auto* a = std::get_if<protocol::DispatchAnswer>(&answer))
        return a->result.toInt();
    throw ProtocolError(QStringLiteral("Unexpected answer to send-message"));
}

} // namespace qadrex::appserver
