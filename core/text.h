#pragma once

#include <QString>

namespace qadrex {

/** Returns the n-th (1-based) piece of text cut at separator; "" when there is none. */
QString GetPart(const QString& text, const QString& separator, int n);

/** Returns the n-th (1-based) text enclosed by open and close markers, scanning without nesting. */
QString GetBetween(const QString& text, const QString& open, const QString& close, int n);

/** Doubles every apostrophe so the text can sit inside a SQL string literal. */
QString QuoteSql(const QString& text);

/** Drops TAB, LF, CR and double quotes, then trims blanks at both ends. */
QString StripControlChars(const QString& text);

/** Counts how often pattern can be found and cut out of text, one leftmost occurrence at a time. */
int CountOccurrences(const QString& text, const QString& pattern, bool ignoreCase);

/** Returns the condition of the outermost WHERE of a SELECT, up to a trailing lower-case "order". */
QString ExtractWhere(const QString& sql);

/** Formats a four-part version a.b.c.d as shown to users and compared with the server. */
QString FormatVersion(const QString& version);

/** Returns spreadsheet column letters for n = 64 + column number ("" outside 65..766). */
QString ColumnLetters(int n);

/** Returns the file-name part of path, without its extension unless keepExtension is set. */
QString FileNameOf(const QString& path, bool keepExtension);

} // namespace qadrex
