#pragma once

#include "dataset/recordsource.h"

#include <QPointer>
#include <QString>

namespace qadrex {

class SocketChannel;

/**
 * Rows of a provider of the socket transport: the first packet opens the command text on the
 * provider, each further one asks for the next packet of that result.
 */
class ProviderRecordSource : public RecordSource {
public:
    ProviderRecordSource(SocketChannel* channel, QString provider, QString commandText);

    QByteArray fetchPacket(int maxRows) override;

private:
    QPointer<SocketChannel> m_channel;
    QString m_provider;
    QString m_commandText;
    bool m_opened = false;
};

} // namespace qadrex
