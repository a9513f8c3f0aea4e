#include "formatfloat.h"

#include <algorithm>
#include <cmath>

namespace qadrex {

namespace {

bool IsDigitPlaceholder(QChar ch) {
    return ch == QLatin1Char('0') || ch == QLatin1Char('#');
}

// Literal text around the number may be quoted; the quotes themselves are not shown.
QString Literal(QString text) {
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('\''));
    return text;
}

QString GroupThousands(const QString& digits) {
    QString grouped;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            grouped += QLatin1Char(',');
        }
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

QString FormatFloat(const QString& format, double value) {
    if (format.isEmpty()) {
        return QString::number(value, 'g', 15);
    }
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (IsDigitPlaceholder(format.at(i))) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    if (first < 0) {
        return Literal(format);
    }
    // A decimal point right before the first placeholder (".##") belongs to the number.
    if (first > 0 && format.at(first - 1) == QLatin1Char('.')) {
        --first;
    }
    const QString pattern = format.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const QString decimalPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int requiredDecimals = int(decimalPart.count(QLatin1Char('0')));
    const int allDecimals = requiredDecimals + int(decimalPart.count(QLatin1Char('#')));
    const int requiredDigits = int(integerPart.count(QLatin1Char('0')));

    QString number = QString::number(std::fabs(value), 'f', allDecimals);
    QString digits = number;
    QString decimals;
    if (const qsizetype dot = number.indexOf(QLatin1Char('.')); dot >= 0) {
        digits = number.left(dot);
        decimals = number.mid(dot + 1);
    }
    while (decimals.size() > requiredDecimals && decimals.endsWith(QLatin1Char('0'))) {
        decimals.chop(1);
    }
    if (digits == QLatin1String("0") && requiredDigits == 0) {
        digits.clear();
    }
    while (digits.size() < requiredDigits) {
        digits.prepend(QLatin1Char('0'));
    }
    if (integerPart.contains(QLatin1Char(','))) {
        digits = GroupThousands(digits);
    }
    QString text = decimals.isEmpty() ? digits : digits + QLatin1Char('.') + decimals;
    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar ch) {
                              return ch >= QLatin1Char('1') && ch <= QLatin1Char('9');
                          });
    if (negative) {
        text.prepend(QLatin1Char('-'));
    }
    return Literal(format.left(first)) + text + Literal(format.mid(last + 1));
}

} // namespace qadrex
