#pragma once

#include <QString>

namespace qadrex {

/** True when text converts to a signed 32-bit integer. */
bool IsInteger(const QString& text);

/** True when text converts to a finite floating-point number ("." as decimal point). */
bool IsFloat(const QString& text);

/** True when text converts to a date-time in the process-wide date format. */
bool IsDateTime(const QString& text);

/** True when text is exactly four dot-separated decimal integers, each 0..255. */
bool IsValidIPv4(const QString& text);

/** True when Session.Rights holds any administrator code or any of the required codes. */
bool HasRight(const QString& requiredCodes, const QString& adminCodes = QStringLiteral("0"));

} // namespace qadrex
