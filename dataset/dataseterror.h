#pragma once

#include "protocol/errors.h"

namespace qadrex {

/** A dataset was used in a way it cannot serve: an unknown field or index, a closed dataset, a wrong state.
 */
class DataSetError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};

} // namespace qadrex
