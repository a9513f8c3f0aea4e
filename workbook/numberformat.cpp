// TEXT(value, format): Excel's number format codes rendered to text.
#include "numberformat.h"

#include "value.h"

#include <QDate>
#include <cmath>
#include <vector>

namespace qadrex {

namespace {

struct Item {
    enum class Kind { Literal, Digit, Point, Comma, Percent, Exponent, Date, AmPm, At, General };
    Kind kind = Kind::Literal;
    QString text; // literal text, digit placeholder, date code ("yyyy", "mm"), "AM/PM" or "E+"
};

struct Section {
    std::vector<Item> items;
    bool isDate = false;
};

bool isColorName(QStringView s) {
    static const char16_t* const names[] = {u"black",   u"blue", u"cyan",  u"green",
                                            u"magenta", u"red",  u"white", u"yellow"};
    for (const char16_t* n : names)
        if (s.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return s.startsWith(u"color", Qt::CaseInsensitive);
}

std::vector<QString> splitSections(const QString& f) {
    std::vector<QString> out(1);
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quoted && !bracket && c == u'\\' && i + 1 < f.size()) {
            out.back() += c;
            out.back() += f[++i];
            continue;
        }
        if (!bracket && c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        if (!quoted && !bracket && c == u';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Reads one section into items; false for codes not rendered here.
bool parseSection(const QString& s, Section* out) {
    auto literal = [&](const QString& t) {
        if (!out->items.empty() && out->items.back().kind == Item::Kind::Literal)
            out->items.back().text += t;
        else
            out->items.push_back({Item::Kind::Literal, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t l = c.toLower().unicode();
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            literal(s.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < s.size())
                literal(QString(s[++i]));
        } else if (c == u'_') {
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == u'*') {
            ++i; // fill character: nothing to fill in a text
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i);
            if (end < 0)
                return false;
            const QStringView tag = QStringView(s).mid(i + 1, end - i - 1);
            if (tag.startsWith(u'$')) {
                const qsizetype dash = tag.indexOf(u'-');
                literal(tag.mid(1, dash < 0 ? -1 : dash - 1).toString());
            } else if (!isColorName(tag)) {
                return false; // conditions, elapsed times, digit sets
            }
            i = end;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            out->items.push_back({Item::Kind::Digit, QString(c)});
        } else if (c == u'.') {
            out->items.push_back({Item::Kind::Point, {}});
        } else if (c == u',') {
            out->items.push_back({Item::Kind::Comma, {}});
        } else if (c == u'%') {
            out->items.push_back({Item::Kind::Percent, {}});
        } else if (c == u'@') {
            out->items.push_back({Item::Kind::At, {}});
        } else if (c == u'E' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            out->items.push_back({Item::Kind::Exponent, QStringLiteral("E") + s[i + 1]});
            ++i;
        } else if (s.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            out->items.push_back({Item::Kind::General, {}});
            i += 6;
        } else if (s.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            out->items.push_back({Item::Kind::AmPm, QStringLiteral("AM/PM")});
            i += 4;
        } else if (s.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            out->items.push_back({Item::Kind::AmPm, s.mid(i, 3)});
            i += 2;
        } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            qsizetype j = i;
            while (j < s.size() && s[j].toLower().unicode() == l)
                ++j;
            out->items.push_back({Item::Kind::Date, QString(j - i, QChar(l))});
            out->isDate = true;
            i = j - 1;
        } else if (c.unicode() < 128 && c.isLetter()) {
            return false; // other letters are codes of other locales (e, b, g, aaaa)
        } else if (c == u'/' && !out->isDate) {
            // a fraction when digits surround it, else a plain slash
            bool digitBefore = !out->items.empty() && out->items.back().kind == Item::Kind::Digit;
            if (digitBefore)
                return false;
            literal(QStringLiteral("/"));
        } else {
            literal(QString(c));
        }
    }
    if (out->isDate)
        for (const Item& it : out->items)
            if (it.kind == Item::Kind::Digit || it.kind == Item::Kind::Percent ||
                it.kind == Item::Kind::Exponent || it.kind == Item::Kind::Point)
                return false; // fractional seconds and mixed codes
    return true;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

std::optional<QString> renderDate(double serial, const Section& sec) {
    if (serial < 0 || serial >= 2958466)
        return QStringLiteral("#VALUE!");
    double day = std::floor(serial);
    qint64 secs = std::llround((serial - day) * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        day += 1;
    }
    int y = 1900, m = 1, d = 0;
    serialDate(day, &y, &m, &d);
    const int weekday = int(std::fmod(day + 5, 7)); // Monday = 0; Excel takes serial 1 for a Sunday
    const int hour = int(secs / 3600), minute = int(secs / 60 % 60), second = int(secs % 60);
    bool twelve = false;
    for (const Item& it : sec.items)
        twelve = twelve || it.kind == Item::Kind::AmPm;
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };
    QString out;
    const auto& items = sec.items;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& it = items[k];
        if (it.kind == Item::Kind::Literal) {
            out += it.text;
            continue;
        }
        if (it.kind == Item::Kind::AmPm) {
            const bool pm = hour >= 12;
            out += it.text.size() == 5 ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                                       : QString(pm ? it.text[2] : it.text[0]);
            continue;
        }
        if (it.kind != Item::Kind::Date)
            return std::nullopt;
        const QChar code = it.text[0];
        const int n = int(it.text.size());
        if (code == u'm') {
            // "m" after an hour or before a second is minutes
            bool minutes = false;
            for (std::size_t p = k; p-- > 0;)
                if (items[p].kind == Item::Kind::Date) {
                    minutes = items[p].text[0] == u'h';
                    break;
                }
            for (std::size_t p = k + 1; !minutes && p < items.size(); ++p)
                if (items[p].kind == Item::Kind::Date) {
                    minutes = items[p].text[0] == u's';
                    break;
                }
            if (minutes)
                out += pad(minute, std::min(n, 2));
            else if (n <= 2)
                out += pad(m, n);
            else if (n == 3)
                out += QString::fromLatin1(kMonths[m - 1]).left(3);
            else if (n == 4)
                out += QString::fromLatin1(kMonths[m - 1]);
            else
                out += QChar(kMonths[m - 1][0]);
        } else if (code == u'y') {
            out += n <= 2 ? pad(y % 100, 2) : pad(y, 4);
        } else if (code == u'd') {
            if (n <= 2)
                out += pad(d, n);
            else
                out += n == 3 ? QString::fromLatin1(kDays[weekday]).left(3)
                              : QString::fromLatin1(kDays[weekday]);
        } else if (code == u'h') {
            const int h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += pad(h, std::min(n, 2));
        } else if (code == u's') {
            out += pad(second, std::min(n, 2));
        }
    }
    return out;
}

QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

std::optional<QString> renderNumber(double v, const Section& sec) {
    const auto& items = sec.items;
    // where the integer part, the fraction and the exponent placeholders are
    std::size_t point = items.size(), exponent = items.size();
    int percents = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].kind == Item::Kind::Point && point == items.size() && exponent == items.size())
            point = k;
        else if (items[k].kind == Item::Kind::Exponent && exponent == items.size())
            exponent = k;
        else if (items[k].kind == Item::Kind::Percent)
            ++percents;
        else if (items[k].kind == Item::Kind::General || items[k].kind == Item::Kind::At)
            return std::nullopt;
    }
    const std::size_t intEnd = std::min(point, exponent);
    std::vector<std::size_t> intSlots, fracSlots, expSlots;
    bool grouping = false;
    int scale = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].kind == Item::Kind::Digit)
            (k < intEnd ? intSlots : k < exponent ? fracSlots : expSlots).push_back(k);
    }
    for (std::size_t k = 0; k < intEnd; ++k) {
        if (items[k].kind != Item::Kind::Comma)
            continue;
        const bool digitAfter = !intSlots.empty() && k < intSlots.back();
        const bool digitBefore = !intSlots.empty() && k > intSlots.front();
        if (digitBefore && digitAfter)
            grouping = true;
        else if (digitBefore)
            ++scale; // a comma after the digits divides by a thousand
    }
    double x = std::fabs(v) * std::pow(100.0, percents) / std::pow(1000.0, scale);
    int exp10 = 0;
    if (exponent < items.size()) {
        if (x != 0) {
            const int intDigits = std::max<int>(1, int(intSlots.size()));
            exp10 = int(std::floor(std::log10(x))) - (intDigits - 1);
            x /= std::pow(10.0, exp10);
        }
    }
    const int decimals = int(fracSlots.size());
    x = excelRound(x, decimals);
    if (exponent < items.size() && x >= std::pow(10.0, std::max<int>(1, int(intSlots.size())))) {
        x /= 10; // rounding carried into another digit
        ++exp10;
    }
    const QString fixed = QString::number(x, 'f', decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    const QString fracDigits = dot < 0 ? QString() : fixed.mid(dot + 1);
    if (intDigits == u"0")
        intDigits.clear();

    // integer digits fill the placeholders from the right; extra digits go to the leftmost
    std::vector<QString> slotText(items.size());
    int zeros = 0;
    for (std::size_t k : intSlots)
        if (items[k].text == u"0")
            ++zeros;
    if (grouping) {
        QString digits = intDigits.rightJustified(std::max<qsizetype>(zeros, intDigits.size()), u'0');
        if (!intSlots.empty())
            slotText[intSlots.front()] = groupThousands(digits);
    } else {
        qsizetype next = intDigits.size();
        for (std::size_t s = intSlots.size(); s-- > 0;) {
            const std::size_t k = intSlots[s];
            if (next > 0)
                slotText[k] = s == 0 ? intDigits.left(next) : QString(intDigits[--next]);
            else
                slotText[k] = items[k].text == u"0"   ? QStringLiteral("0")
                              : items[k].text == u"?" ? QStringLiteral(" ")
                                                      : QString();
            if (s == 0)
                next = 0;
        }
    }
    // fraction digits fill from the left; trailing "#" drop zeros and "?" show blanks
    qsizetype lastShown = fracDigits.size();
    while (lastShown > 0 && fracDigits[lastShown - 1] == u'0' &&
           items[fracSlots[std::size_t(lastShown - 1)]].text != u"0")
        --lastShown;
    for (std::size_t s = 0; s < fracSlots.size(); ++s) {
        const std::size_t k = fracSlots[s];
        slotText[k] = qsizetype(s) < lastShown ? QString(fracDigits[qsizetype(s)])
                      : items[k].text == u"?"  ? QStringLiteral(" ")
                                               : QString();
    }
    if (!expSlots.empty()) {
        QString e = QString::number(std::abs(exp10));
        e = e.rightJustified(qsizetype(expSlots.size()), u'0');
        for (std::size_t s = 0; s < expSlots.size(); ++s)
            slotText[expSlots[s]] = s == 0 ? e.left(e.size() - qsizetype(expSlots.size()) + 1)
                                           : QString(e[e.size() - qsizetype(expSlots.size()) + qsizetype(s)]);
    }
    QString out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        switch (items[k].kind) {
        case Item::Kind::Literal:
            out += items[k].text;
            break;
        case Item::Kind::Digit:
            out += slotText[k];
            break;
        case Item::Kind::Point:
            out += k == point ? QStringLiteral(".") : QString();
            break;
        case Item::Kind::Percent:
            out += u'%';
            break;
        case Item::Kind::Exponent:
            out += u'E';
            out += exp10 < 0 ? u'-' : items[k].text[1] == u'+' ? u'+' : QChar();
            break;
        default:
            break;
        }
    }
    out.remove(QChar());
    return out;
}

} // namespace

QString generalNumberText(double v) {
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a >= 1e-9 && a < 1e11) {
        const int magnitude = int(std::floor(std::log10(a)));
        for (int sig = 10; sig >= 1; --sig) {
            QString s = QString::number(v, 'f', std::max(0, sig - 1 - magnitude));
            s = withoutTrailingZeros(s);
            if (s.size() <= 11)
                return s;
        }
    }
    for (int digits = 5; digits >= 0; --digits) {
        QString s = QString::number(v, 'E', digits);
        // Excel writes the exponent with at least two digits: 1.23457E+11
        const qsizetype e = s.indexOf(u'E');
        QString mant = s.left(e);
        mant = withoutTrailingZeros(mant);
        const int exp = s.mid(e + 1).toInt();
        s = mant + u'E' + (exp < 0 ? u'-' : u'+') + QString::number(std::abs(exp)).rightJustified(2, u'0');
        if (s.size() <= 11 || digits == 0)
            return s;
    }
    return {};
}

std::optional<QString> formatNumber(double v, const QString& format) {
    if (format.isEmpty())
        return QString();
    const std::vector<QString> texts = splitSections(format);
    std::size_t pick = 0;
    bool sign = false;
    if (v < 0 && texts.size() >= 2)
        pick = 1;
    else if (v == 0 && texts.size() >= 3)
        pick = 2;
    else
        sign = v < 0;
    Section sec;
    if (!parseSection(texts[pick], &sec))
        return std::nullopt;
    if (sec.items.size() == 1 && sec.items[0].kind == Item::Kind::General) {
        const QString g = generalNumberText(pick == 0 ? v : std::fabs(v));
        return g;
    }
    if (sec.isDate)
        return renderDate(v, sec);
    bool hasDigits = false;
    for (const Item& it : sec.items)
        hasDigits = hasDigits || it.kind == Item::Kind::Digit;
    std::optional<QString> body = renderNumber(v, sec);
    if (!body)
        return std::nullopt;
    // a minus only when something nonzero is shown
    if (sign && hasDigits) {
        bool nonzero = false;
        for (QChar c : *body)
            nonzero = nonzero || (c >= u'1' && c <= u'9');
        if (nonzero)
            body->prepend(u'-');
    } else if (sign) {
        body->prepend(u'-');
    }
    return body;
}

std::optional<QString> formatText(const QString& text, const QString& format) {
    const std::vector<QString> texts = splitSections(format);
    QString sectionText;
    if (texts.size() >= 4)
        sectionText = texts[3];
    else if (texts.size() == 1 && texts[0].contains(u'@'))
        sectionText = texts[0];
    else
        return text;
    Section sec;
    if (!parseSection(sectionText, &sec))
        return std::nullopt;
    QString out;
    for (const Item& it : sec.items) {
        if (it.kind == Item::Kind::Literal)
            out += it.text;
        else if (it.kind == Item::Kind::At)
            out += text;
        else
            return std::nullopt;
    }
    return out;
}

} // namespace qadrex
