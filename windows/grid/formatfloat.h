#pragma once

#include <QString>

namespace qadrex {

/**
 * Formats a number with a display format of digit placeholders ("0" always shown, "#" shown when
 * needed), an optional "." and "," and literal text around them, e.g. "合计[0]" or "0.######".
 * An empty format gives the plain number.
 */
QString FormatFloat(const QString& format, double value);

} // namespace qadrex
