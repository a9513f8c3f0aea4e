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

QStringList EnclosedTexts(const QString& text, QChar open, QChar close) {
    QStringList texts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + 1);
        if (end < 0)
            return texts;
        texts << text.mid(start + 1, end - start - 1);
        from = end + 1;
    }
}

QString FormatWithValue(const QString& pattern, const QString& value) {
    QString result = pattern;
    return result.replace(QStringLiteral("%s"), value);
}

} // namespace qadrex
