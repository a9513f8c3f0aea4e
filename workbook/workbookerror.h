#pragma once

#include <QString>
#include <stdexcept>

namespace qadrex {

/** An operation the engine refuses, as Excel raises an automation error: a bad address, sheet
 * number, fill destination or formula. The message is UTF-8. */
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace qadrex
