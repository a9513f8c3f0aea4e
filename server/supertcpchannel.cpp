#include "supertcpchannel.h"

#include "linkerrors.h"
#include "protocol/contract.h"

namespace qadrex {

SuperTcpChannel::SuperTcpChannel(QObject* parent) : QObject(parent), m_link(this) {
    connect(&m_link, &FrameLink::disconnected, this, &SuperTcpChannel::disconnected);
}

void SuperTcpChannel::activate() {
    m_active = true;
    if (m_link.isConnected())
        return;
    try {
        m_link.connectTo(m_host, m_port, m_timeoutMs);
    } catch (const LinkFailure&) {
        throw ChannelError(channeltext::kNoConnection);
    }
}

void SuperTcpChannel::deactivate() {
    m_active = false;
    m_link.close();
}

protocol::ServiceAnswer SuperTcpChannel::callOnce(const QString& service, const QString& method,
                                                  const std::vector<protocol::NamedValue>& params) {
    if (!m_link.isConnected()) {
        // A dropped connection is made again on the next call, as long as the channel is on.
        if (!m_active || !m_autoReconnect)
            throw ChannelError(channeltext::kNoConnection);
        try {
            m_link.connectTo(m_host, m_port, m_timeoutMs);
        } catch (const LinkFailure&) {
            throw ChannelError(channeltext::kNoConnection);
        }
    }
    protocol::Message answer;
    try {
        answer = m_link.call(protocol::makeServiceRequest(m_clientId, service, method, params), m_timeoutMs);
    } catch (const LinkFailure& f) {
        switch (f.kind) {
        case LinkFailure::Kind::Timeout:
            throw ChannelError(channeltext::kTimeout);
        case LinkFailure::Kind::TooLarge:
            throw ChannelError(channeltext::kTooLarge);
        case LinkFailure::Kind::Protocol:
            throw ProtocolError(f.message);
        default:
            throw ChannelSocketError(f.message);
        }
    }
    if (const auto* ex = std::get_if<protocol::RemoteException>(&answer)) {
        if (ex->className == remoteclass::kQueueFull)
            throw ChannelError(channeltext::kQueueFull);
        if (ex->className == remoteclass::kTooLarge)
            throw ChannelError(channeltext::kTooLarge);
        throwRemote(ex->className, ex->message, true);
    }
    if (auto* a = std::get_if<protocol::ServiceAnswer>(&answer))
        return std::move(*a);
    throw ProtocolError(QStringLiteral("Unexpected answer to %1.%2").arg(service, method));
}

protocol::ServiceAnswer SuperTcpChannel::call(const QString& service, const QString& method,
                                              std::vector<protocol::NamedValue> params) {
    try {
        return callOnce(service, method, params);
    } catch (const SessionNotFoundError& e) {
        // The login itself runs through this channel; it must not ask for another login.
        if (m_inLogin || !m_loginNeeded)
            throw;
        bool retry = false;
        m_inLogin = true;
        try {
            m_loginNeeded(e, retry);
        } catch (...) {
            m_inLogin = false;
            throw;
        }
        m_inLogin = false;
        if (!retry)
            throw;
    }
    return callOnce(service, method, params);
}

} // namespace qadrex
