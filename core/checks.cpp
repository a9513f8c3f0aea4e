#include "checks.h"

#include "dates.h"
#include "session.h"

#include <QRegularExpression>
#include <cmath>

namespace qadrex {

bool IsInteger(const QString& text) {
    // Leading blanks, an optional sign and decimal digits, as the original conversion reads them.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?\d+$)"));
    if (!re.match(text).hasMatch()) {
        return false;
    }
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

bool IsFloat(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!re.match(text).hasMatch()) {
        return false;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

bool IsDateTime(const QString& text) {
    return ParseDateTime(text).has_value();
}

bool IsValidIPv4(const QString& text) {
    QString rest = text + QLatin1Char('.');
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot > 3) {
            return false;
        }
        const QString part = rest.left(dot);
        for (const QChar ch : part) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
                return false;
            }
        }
        if (part.toInt() > 255) {
            return false;
        }
        rest.remove(0, dot + 1);
    }
    return !rest.contains(QLatin1Char('.')) && rest.isEmpty();
}

bool HasRight(const QString& requiredCodes, const QString& adminCodes) {
    const QString& rights = Session.Rights;
    for (const QChar code : QString(adminCodes + requiredCodes)) {
        if (rights.contains(code)) {
            return true;
        }
    }
    return false;
}

} // namespace qadrex
