#pragma once

#include <QString>

namespace qadrex {

/** Text put in front of the version in the marker every program file of ours carries. */
inline constexpr const char* kVersionMarkerPrefix = "QADREX_FILEVERSION[";

/** Character that ends the version in the marker. */
inline constexpr char kVersionMarkerEnd = ']';

/** Returns the four-number version compiled into this program. */
QString ProgramFileVersion();

/** Returns the version recorded in the marker of the given program file; "" when it carries none. */
QString FileVersionOf(const QString& path);

} // namespace qadrex
