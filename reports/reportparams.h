#pragma once

#include <QString>
#include <QStringList>

namespace qadrex {

/**
 * Replaces "^v" + n by the n-th parameter for n = 0, 1, 2, ... in that order, each over the whole
 * text (so with eleven or more values "^v1" is filled before "^v10" is looked for).
 */
QString SubstituteParams(const QString& text, const QStringList& params);

/** The texts between each open and the next close character, in order, not nested. */
QStringList EnclosedTexts(const QString& text, QChar open, QChar close);

/** A template with every "%s" replaced by value. */
QString FormatWithValue(const QString& pattern, const QString& value);

} // namespace qadrex
