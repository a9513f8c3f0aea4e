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

/** True when two dotted versions name the same numbers ("1.02.0.3" and "1.2.0.3"); false when either is
 * empty. */
bool IsSameVersion(const QString& a, const QString& b);

/**
 * True when a version text from the server names the program version fileVersion, written either
 * dotted ("1.0.0.2") or in the short form the program shows and sends (FormatVersion, "0.02").
 */
bool NamesProgramVersion(const QString& text, const QString& fileVersion);

} // namespace qadrex
