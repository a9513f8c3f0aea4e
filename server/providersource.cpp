#include "providersource.h"

#include "linkerrors.h"
#include "socketchannel.h"

namespace qadrex {

ProviderRecordSource::ProviderRecordSource(SocketChannel* channel, QString provider, QString commandText)
    : m_channel(channel), m_provider(std::move(provider)), m_commandText(std::move(commandText)) {}

QByteArray ProviderRecordSource::fetchPacket(int maxRows) {
    // The dataset may outlive the connection it was opened on.
    if (!m_channel)
        throw SocketConnectionError(
            QStringLiteral("The connection of provider %1 is closed").arg(m_provider));
    protocol::ProviderRequest request;
    request.provider = m_provider;
    request.op = m_opened ? protocol::ProviderOp::GetNext : protocol::ProviderOp::Open;
    request.commandText = m_commandText;
    request.packetRecords = maxRows;
    const protocol::ProviderAnswer answer = m_channel->provider(request);
    m_opened = true;
    if (answer.data.kind() != protocol::Value::Kind::ByteArray)
        throw ProtocolError(QStringLiteral("Provider %1 answered without a data packet").arg(m_provider));
    return answer.data.toBytes();
}

} // namespace qadrex
