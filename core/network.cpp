#include "network.h"

#include <QHostInfo>
#include <QList>
#include <QNetworkInterface>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace qadrex {

namespace {

// All IPv4 addresses the system resolver gives for host, in its order.
QStringList resolveIPv4(const QString& host) {
    QStringList out;
    if (host.isEmpty()) {
        return out;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &result) != 0) {
        return out;
    }
    for (const addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) != nullptr) {
            out.append(QString::fromLatin1(text));
        }
    }
    freeaddrinfo(result);
    return out;
}

// Adapters that carry a real hardware address, in the system's order.
QStringList adapterAddresses() {
    QStringList out;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const QString hw = MacText(nic.hardwareAddress(), QString());
        if (hw.size() == 12 && hw != QLatin1String("000000000000")) {
            out.append(nic.hardwareAddress());
        }
    }
    return out;
}

} // namespace

QString LocalIP() {
    const QStringList addresses = resolveIPv4(QHostInfo::localHostName());
    return addresses.isEmpty() ? QString() : addresses.last();
}

QString ResolveHost(const QString& hostAndPort) {
    const qsizetype colon = hostAndPort.indexOf(QLatin1Char(':'));
    const QString host = colon >= 0 ? hostAndPort.left(colon) : hostAndPort;
    const QString port = colon >= 0 ? hostAndPort.mid(colon) : QString();
    const QStringList addresses = resolveIPv4(host.trimmed());
    return (addresses.isEmpty() ? QString() : addresses.first()) + port;
}

QString MacText(const QString& hardwareAddress, const QString& separator) {
    QStringList pairs;
    for (const QString& part : hardwareAddress.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        pairs.append(part.rightJustified(2, QLatin1Char('0')).toUpper());
    }
    return pairs.join(separator);
}

QString AdapterMac(int index) {
    const QStringList addresses = adapterAddresses();
    if (index < 0 || index >= addresses.size()) {
        return {};
    }
    return MacText(addresses.at(index), QString());
}

QString AdapterMacDashed() {
    const QStringList addresses = adapterAddresses();
    return addresses.isEmpty() ? QString() : MacText(addresses.last(), QStringLiteral("-"));
}

} // namespace qadrex
