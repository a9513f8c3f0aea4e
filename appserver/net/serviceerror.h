#pragma once

#include "protocol/contract.h"
#include "protocol/errors.h"

#include <QString>
#include <utility>

namespace qadrex::appserver {

/** Error classes the server answers with besides the SQL layer's and conversion errors. */
namespace errorclass = protocol::remoteclass;

/** A request the server refuses, with the class name the client sees. */
class ServiceError : public Error {
public:
    ServiceError(QString errorClass, QString message)
        : Error(std::move(message)), m_class(std::move(errorClass)) {}
    QString className() const override { return m_class; }

private:
    QString m_class;
};

/** What one request did, for its log line. */
struct RequestNote {
    QString method;
    QString session;
    QString sql;
    int rows = -1;
};

} // namespace qadrex::appserver
