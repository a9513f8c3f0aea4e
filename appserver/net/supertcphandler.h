#pragma once

#include "requesthandler.h"
#include "servercontext.h"
#include "signingate.h"
#include "sqlwork.h"

#include <QHostAddress>
#include <QSet>

namespace qadrex::appserver {

class Connection;

/**
 * The supertcp transport: KeService and LnService calls by session id, KeEvents pushed to the
 * sessions, and the operator's requests from the same host.
 */
class SuperTcpHandler : public RequestHandler {
public:
    SuperTcpHandler(ServerContext& context, Connection* connection, QHostAddress peer, bool peerIsLocal);
    protocol::Message handle(const protocol::Message& request, RequestNote& note) override;
    int compressionLevel() const override { return m_compression; }
    void connectionClosed() override;

private:
    protocol::ServiceAnswer lnService(const protocol::ServiceRequest& r, RequestNote& note);
    protocol::ServiceAnswer signIn(const protocol::ServiceRequest& r, RequestNote& note);
    protocol::ServiceAnswer keService(const protocol::ServiceRequest& r, RequestNote& note);
    protocol::Message operatorRequest(const protocol::OperatorRequest& r, RequestNote& note);
    void broadcastLogout(const QUuid& id);

    ServerContext& m_context;
    Connection* m_connection;
    QHostAddress m_peer;
    bool m_peerIsLocal;
    SqlWork m_sql;
    SignInGate m_gate;
    int m_compression = 2;
};

} // namespace qadrex::appserver
