#pragma once

#include <exception>
#include <functional>

namespace qadrex {

/** Receives errors raised where no caller can catch them (event handlers run from the event loop). */
using UnhandledErrorHandler = std::function<void(const std::exception&)>;

/** Installs the handler (the program's exception reporter); an empty one restores the default, a log line. */
void SetUnhandledErrorHandler(UnhandledErrorHandler handler);

/** Passes an error to the installed handler; never raises. */
void ReportUnhandled(const std::exception& error) noexcept;

} // namespace qadrex
