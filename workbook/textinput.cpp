#include "textinput.h"

#include <QDate>
#include <charconv>
#include <cmath>

namespace qadrex {

namespace {

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads an unsigned integer of 1..maxDigits digits at i.
bool readInt(QStringView s, qsizetype& i, int maxDigits, int* out) {
    const qsizetype start = i;
    int v = 0;
    while (i < s.size() && isDigit(s[i]) && i - start < maxDigits) {
        v = v * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (i == start || (i < s.size() && isDigit(s[i])))
        return false;
    *out = v;
    return true;
}

bool readTime(QStringView s, qsizetype& i, double* fraction, bool* seconds) {
    int h, m, sec = 0;
    if (!readInt(s, i, 2, &h) || i >= s.size() || s[i] != u':')
        return false;
    ++i;
    if (!readInt(s, i, 2, &m) || m > 59 || h > 23)
        return false;
    *seconds = false;
    if (i < s.size() && s[i] == u':') {
        ++i;
        if (!readInt(s, i, 2, &sec) || sec > 59)
            return false;
        *seconds = true;
    }
    *fraction = (h * 3600 + m * 60 + sec) / 86400.0;
    return true;
}

} // namespace

bool readNumberText(QStringView s, double* value, QString* format) {
    s = s.trimmed();
    if (s.isEmpty() || s.size() > 64)
        return false;
    char buf[80];
    int len = 0;
    qsizetype i = 0;
    bool negative = false, paren = false, percent = false, grouped = false;
    if (s[0] == u'(' && s.endsWith(u')')) {
        paren = true;
        s = s.mid(1, s.size() - 2);
    }
    if (!s.isEmpty() && s.endsWith(u'%')) {
        percent = true;
        s.chop(1);
    }
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        ++i;
    }
    if (paren && negative)
        return false;
    int intDigits = 0, sigDigits = 0, decimals = 0, groupLen = -1;
    bool leading = true;
    auto digit = [&](QChar c) {
        if (c != u'0')
            leading = false;
        if (!leading)
            ++sigDigits;
        buf[len++] = char(c.unicode());
    };
    for (; i < s.size() && (isDigit(s[i]) || s[i] == u','); ++i) {
        if (s[i] == u',') {
            // thousands separators must split the integer part into groups of three
            if (intDigits == 0 || (groupLen >= 0 && groupLen != 3))
                return false;
            grouped = true;
            groupLen = 0;
            continue;
        }
        if (groupLen >= 0)
            ++groupLen;
        ++intDigits;
        digit(s[i]);
    }
    if (grouped && groupLen != 3)
        return false;
    if (i < s.size() && s[i] == u'.') {
        buf[len++] = '.';
        ++i;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            ++decimals;
            digit(s[i]);
        }
    }
    if (intDigits + decimals == 0)
        return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        if (grouped || percent)
            return false;
        buf[len++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            buf[len++] = char(s[i++].unicode());
        const qsizetype es = i;
        for (; i < s.size() && isDigit(s[i]) && i - es < 4; ++i)
            buf[len++] = char(s[i].unicode());
        if (i == es)
            return false;
    }
    if (i != s.size() || len >= 70)
        return false;
    // beyond 15 significant digits a number loses digits; such texts (long ids) stay text
    if (sigDigits > 15)
        return false;
    double v = 0;
    const auto res = std::from_chars(buf, buf + len, v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return false;
    if (negative || paren)
        v = -v;
    if (percent)
        v /= 100.0;
    *value = v;
    if (format) {
        if (percent)
            *format = decimals > 0 ? QStringLiteral("0.00%") : QStringLiteral("0%");
        else if (grouped)
            *format = decimals > 0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
        else
            format->clear();
    }
    return true;
}

bool readDateText(QStringView s, double* serial, QString* format) {
    s = s.trimmed();
    if (s.size() < 4 || s.size() > 19)
        return false;
    qsizetype i = 0;
    double fraction = 0;
    bool seconds = false;
    if (s.size() >= 5 && isDigit(s[0]) && (s[1] == u':' || s[2] == u':')) {
        if (!readTime(s, i, &fraction, &seconds) || i != s.size())
            return false;
        *serial = fraction;
        if (format)
            *format = seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
        return true;
    }
    int y, m, d;
    if (!readInt(s, i, 4, &y) || i != 4 || i >= s.size() || (s[i] != u'-' && s[i] != u'/'))
        return false;
    const QChar sep = s[i++];
    if (!readInt(s, i, 2, &m) || i >= s.size() || s[i] != sep)
        return false;
    ++i;
    if (!readInt(s, i, 2, &d))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid() || y < 1900 || date < QDate(1900, 3, 1))
        return false;
    bool hasTime = false;
    if (i < s.size()) {
        if (s[i] != u' ')
            return false;
        while (i < s.size() && s[i] == u' ')
            ++i;
        if (!readTime(s, i, &fraction, &seconds) || i != s.size())
            return false;
        hasTime = true;
    }
    *serial = double(QDate(1899, 12, 30).daysTo(date)) + fraction;
    if (format)
        *format = !hasTime  ? QStringLiteral("yyyy-mm-dd")
                  : seconds ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                            : QStringLiteral("yyyy-mm-dd hh:mm");
    return true;
}

TypedInput readTypedText(QStringView text) {
    TypedInput r;
    if (text.isEmpty())
        return r;
    const QChar c = text[0];
    if (c == u'=' && text.size() > 1) {
        r.kind = TypedInput::Kind::Formula;
        return r;
    }
    // only texts that start like a number, a date or a logical need a closer look
    if (isDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'(' || c == u' ') {
        if (readNumberText(text, &r.number, &r.numberFormat)) {
            r.kind = TypedInput::Kind::Number;
            return r;
        }
        if (readDateText(text, &r.number, &r.numberFormat)) {
            r.kind = TypedInput::Kind::Number;
            return r;
        }
    } else if (text.size() <= 5 && (c == u't' || c == u'T' || c == u'f' || c == u'F')) {
        if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
            text.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            r.kind = TypedInput::Kind::Bool;
            r.number = (c == u't' || c == u'T') ? 1 : 0;
            return r;
        }
    }
    r.kind = TypedInput::Kind::Text;
    return r;
}

bool isDateFormat(const QString& f) {
    if (f.isEmpty() || f == u"@")
        return false;
    bool inQuote = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'[') { // colour or locale tags
            while (i < f.size() && f[i] != u']')
                ++i;
            continue;
        }
        const char16_t u = c.toLower().unicode();
        if (u == u'y' || u == u'd' || u == u'h' || u == u's' || u == u'm')
            return true;
    }
    return false;
}

} // namespace qadrex
