#include "socketchannel.h"

#include "linkerrors.h"

namespace qadrex {

SocketChannel::SocketChannel(QObject* parent) : QObject(parent), m_link(this) {}

void SocketChannel::open(const QString& host, quint16 port, int timeoutMs) {
    try {
        m_link.connectTo(host, port, timeoutMs);
    } catch (const LinkFailure& f) {
        throw SocketConnectionError(f.message);
    }
}

protocol::Message SocketChannel::roundTrip(const protocol::Message& request) {
    protocol::Message answer;
    try {
        // A socket connection waits for its answer as long as the server needs.
        answer = m_link.call(request, -1);
    } catch (const LinkFailure& f) {
        switch (f.kind) {
        case LinkFailure::Kind::Protocol:
        case LinkFailure::Kind::TooLarge:
            throw ProtocolError(f.message);
        default:
            throw SocketConnectionError(f.message);
        }
    }
    if (const auto* ex = std::get_if<protocol::RemoteException>(&answer))
        throwRemote(ex->className, ex->message);
    return answer;
}

protocol::DispatchAnswer SocketChannel::call(const QString& method, std::vector<protocol::Value> args) {
    protocol::Message answer = roundTrip(protocol::DispatchCall{method, 0, std::move(args)});
    if (auto* a = std::get_if<protocol::DispatchAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to %1").arg(method));
}

protocol::DispatchAnswer SocketChannel::call(std::int32_t dispId, std::vector<protocol::Value> args) {
    protocol::Message answer = roundTrip(protocol::DispatchCall{QString(), dispId, std::move(args)});
    if (auto* a = std::get_if<protocol::DispatchAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to dispatch %1").arg(dispId));
}

protocol::ProviderAnswer SocketChannel::provider(const protocol::ProviderRequest& request) {
    protocol::Message answer = roundTrip(request);
    if (auto* a = std::get_if<protocol::ProviderAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer from provider %1").arg(request.provider));
}

} // namespace qadrex
