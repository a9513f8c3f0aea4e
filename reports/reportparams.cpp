#include "reportparams.h"

namespace qadrex {

QString SubstituteParams(const QString& text, const QStringList& params) {
    if (!text.contains(QStringLiteral("^v")))
        return text;
    QString result = text;
    for (qsizetype n = 0; n < params.size(); ++n)
        result.replace(QStringLiteral("^v") + QString::number(n), params.at(n));
    return result;
}

QString FormatWithValue(const QString& pattern, const QString& value) {
    QString result = pattern;
    return result.replace(QStringLiteral("%s"), value);
}

} // namespace qadrex
