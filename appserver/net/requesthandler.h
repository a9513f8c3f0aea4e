#pragma once

#include "protocol/messages.h"
#include "serviceerror.h"

namespace qadrex::appserver {

/** Answers the requests of one connection; one implementation per transport. */
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    /** The answer to one request; raises qadrex::Error (sent back as a remote exception). */
    virtual protocol::Message handle(const protocol::Message& request, RequestNote& note) = 0;
    /** Compression level for answers and events (0: none). */
    virtual int compressionLevel() const { return 0; }
    /** The connection is closing; drop sessions and tell the others. */
    virtual void connectionClosed() {}
};

} // namespace qadrex::appserver
