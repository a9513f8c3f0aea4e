#pragma once

#include "framelink.h"
#include "protocol/messages.h"

#include <QObject>
#include <memory>

namespace qadrex {

/**
 * The socket transport: late-bound calls on the server object by name or dispatch number with
 * positional arguments (var arguments come back in the answer) and provider requests. Calls
 * block until the server answers; a lost connection raises SocketConnectionError.
 */
class SocketChannel : public QObject {
    Q_OBJECT

public:
    explicit SocketChannel(QObject* parent = nullptr);

    /** Connects; raises SocketConnectionError when that fails. */
    void open(const QString& host, quint16 port, int timeoutMs = 30000);
    void close() { m_link.close(); }
    bool connected() const { return m_link.isConnected(); }

    /** Calls a late-bound method by name; the answer holds the result and every argument. */
    protocol::DispatchAnswer call(const QString& method, std::vector<protocol::Value> args = {});
    /** Calls a method by dispatch number. */
    protocol::DispatchAnswer call(std::int32_t dispId, std::vector<protocol::Value> args);
    /** Sends a request to a provider "dspN". */
    protocol::ProviderAnswer provider(const protocol::ProviderRequest& request);

    /** Requests sent so far. */
    int requestCount() const { return m_link.requestCount(); }

private:
    protocol::Message roundTrip(const protocol::Message& request);

    FrameLink m_link;
};

} // namespace qadrex
