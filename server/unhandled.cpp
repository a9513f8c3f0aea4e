#include "unhandled.h"

#include "protocol/errors.h"

#include <QtDebug>

namespace qadrex {

namespace {

UnhandledErrorHandler& handler() {
    static UnhandledErrorHandler h;
    return h;
}

} // namespace

void SetUnhandledErrorHandler(UnhandledErrorHandler h) {
    handler() = std::move(h);
}

void ReportUnhandled(const std::exception& error) noexcept {
    try {
        if (handler()) {
            handler()(error);
            return;
        }
        if (const auto* e = dynamic_cast<const Error*>(&error))
            qWarning("%s: %s", qPrintable(e->className()), qPrintable(e->message()));
        else
            qWarning("%s", error.what());
    } catch (...) {
        qWarning("the error handler failed");
    }
}

} // namespace qadrex
