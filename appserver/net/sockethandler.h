#pragma once

#include "requesthandler.h"
#include "servercontext.h"
#include "signingate.h"
#include "sqlwork.h"

namespace qadrex::appserver {

/**
 * The socket transport: late-bound calls on the server object by name or dispatch number, and
 * requests to its providers "dsp1".."dsp30".
 */
class SocketHandler : public RequestHandler {
public:
    SocketHandler(ServerContext& context, int connectionNumber, const QString& peerAddress = {});
    protocol::Message handle(const protocol::Message& request, RequestNote& note) override;

private:
    protocol::DispatchAnswer call(const protocol::DispatchCall& call, RequestNote& note);
    protocol::DispatchAnswer callByName(const QString& name, std::vector<protocol::Value> args,
                                        RequestNote& note);
    protocol::ProviderAnswer provider(const protocol::ProviderRequest& request, RequestNote& note);
    void requireDatabase(const QString& what) const;
    protocol::DispatchAnswer signIn(std::vector<protocol::Value> args, RequestNote& note);

    ServerContext& m_context;
    int m_connectionNumber;
    SqlWork m_sql;
    SignInGate m_gate;
    bool m_databaseSelected = false;
    QString m_userName;
};

} // namespace qadrex::appserver
