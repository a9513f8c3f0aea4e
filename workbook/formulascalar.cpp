// Functions of single values: numbers, texts, dates, logical and information functions. The
// evaluator applies them element by element where an array formula hands them arrays.
#include "formulalibrary.h"
#include "numberformat.h"
#include "textinput.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qadrex {

namespace {

using Args = std::vector<Value>;

const Value kValueError = Value::error(QStringLiteral("#VALUE!"));

// The i-th argument as a number; a missing argument gives `fallback`.
Value num(const Args& a, std::size_t i, double fallback = 0) {
    return i < a.size() ? toNumber(a[i]) : Value::num(fallback);
}

// The number with the binary noise beyond 15 significant digits removed, as Excel sees it.
double fifteenDigits(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return std::strtod(buf, nullptr);
}

Value roundWith(const Args& a, int mode) {
    const Value x = num(a, 0), d = num(a, 1);
    if (x.isError())
        return x;
    if (d.isError())
        return d;
    const int digits = int(std::clamp(std::trunc(d.number), -308.0, 308.0));
    if (mode == 0)
        return Value::num(excelRound(x.number, digits));
    // ROUNDUP away from zero, ROUNDDOWN toward zero, on the value Excel shows
    const double f = std::pow(10.0, digits);
    const double y = fifteenDigits(std::fabs(x.number) * f);
    const double r = (mode > 0 ? std::ceil(y) : std::floor(y)) / f;
    return Value::num(x.number < 0 ? -r : r);
}

Value roundFn(const Args& a) {
    return roundWith(a, 0);
}
Value roundUpFn(const Args& a) {
    return roundWith(a, 1);
}
Value roundDownFn(const Args& a) {
    return roundWith(a, -1);
}

Value intFn(const Args& a) {
    const Value x = num(a, 0);
    return x.isError() ? x : Value::num(std::floor(x.number));
}

Value absFn(const Args& a) {
    const Value x = num(a, 0);
    return x.isError() ? x : Value::num(std::fabs(x.number));
}

Value modFn(const Args& a) {
    const Value n = num(a, 0), d = num(a, 1);
    if (n.isError())
        return n;
    if (d.isError())
        return d;
    if (d.number == 0)
        return Value::error(QStringLiteral("#DIV/0!"));
    // the result takes the sign of the divisor
    return Value::num(n.number - d.number * std::floor(n.number / d.number));
}

Value lenFn(const Args& a) {
    return Value::num(double(toText(a[0]).size()));
}

Value leftRight(const Args& a, bool left) {
    const Value count = num(a, 1, 1);
    if (count.isError())
        return count;
    if (count.number < 0)
        return kValueError;
    const QString s = toText(a[0]);
    const auto k = qsizetype(std::min(count.number, 1e9));
    return Value::str(left ? s.left(k) : s.right(k));
}

Value leftFn(const Args& a) {
    return leftRight(a, true);
}
Value rightFn(const Args& a) {
    return leftRight(a, false);
}

Value midFn(const Args& a) {
    const Value start = num(a, 1), count = num(a, 2);
    if (start.isError())
        return start;
    if (count.isError())
        return count;
    if (start.number < 1 || count.number < 0)
        return kValueError;
    const QString s = toText(a[0]);
    return Value::str(
        s.mid(qsizetype(std::min(start.number, 1e9)) - 1, qsizetype(std::min(count.number, 1e9))));
}

Value trimFn(const Args& a) {
    // TRIM removes the blanks at both ends and keeps one blank between words (blank = U+0020)
    const QString s = toText(a[0]);
    QString out;
    bool pending = false;
    for (QChar c : s) {
        if (c == u' ') {
            pending = !out.isEmpty();
            continue;
        }
        if (pending)
            out += u' ';
        pending = false;
        out += c;
    }
    return Value::str(out);
}

Value upperFn(const Args& a) {
    return Value::str(toText(a[0]).toUpper());
}
Value lowerFn(const Args& a) {
    return Value::str(toText(a[0]).toLower());
}

Value findFn(const Args& a) {
    const QString what = toText(a[0]), in = toText(a[1]);
    const Value start = num(a, 2, 1);
    if (start.isError())
        return start;
    if (start.number < 1 || start.number > double(in.size()) + (what.isEmpty() ? 1 : 0))
        return kValueError;
    const qsizetype at = in.indexOf(what, qsizetype(start.number) - 1, Qt::CaseSensitive);
    return at < 0 ? kValueError : Value::num(double(at + 1));
}

Value substituteFn(const Args& a) {
    QString text = toText(a[0]);
    const QString old = toText(a[1]), with = toText(a[2]);
    if (old.isEmpty())
        return Value::str(text);
    if (a.size() < 4)
        return Value::str(text.replace(old, with));
    const Value nth = toNumber(a[3]);
    if (nth.isError())
        return nth;
    if (nth.number < 1)
        return kValueError;
    qsizetype at = -old.size();
    for (qint64 k = 0; k < qint64(nth.number); ++k) {
        at = text.indexOf(old, at + old.size());
        if (at < 0)
            return Value::str(text);
    }
    return Value::str(text.replace(at, old.size(), with));
}

Value textFn(const Args& a) {
    const QString format = toText(a[1]);
    const Value& v = a[0];
    std::optional<QString> out;
    if (v.kind == Value::Kind::Number || v.kind == Value::Kind::Empty) {
        out = formatNumber(v.number, format);
    } else if (v.kind == Value::Kind::Bool) {
        out = v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else {
        double d;
        if (readNumberText(v.text, &d) || readDateText(v.text, &d))
            out = formatNumber(d, format);
        else
            out = formatText(v.text, format);
    }
    if (!out)
        return Value::unsupported();
    if (*out == u"#VALUE!")
        return kValueError;
    return Value::str(*out);
}

Value datePart(const Args& a, int part) {
    const Value x = toNumber(a[0]);
    if (x.isError())
        return x;
    int y, m, d;
    if (!serialDate(x.number, &y, &m, &d))
        return Value::error(QStringLiteral("#NUM!"));
    return Value::num(part == 0 ? y : part == 1 ? m : d);
}

Value yearFn(const Args& a) {
    return datePart(a, 0);
}
Value monthFn(const Args& a) {
    return datePart(a, 1);
}
Value dayFn(const Args& a) {
    return datePart(a, 2);
}

Value dateFn(const Args& a) {
    double parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const Value x = toNumber(a[i]);
        if (x.isError())
            return x;
        if (std::fabs(x.number) > 1e7)
            return Value::error(QStringLiteral("#NUM!"));
        parts[i] = std::trunc(x.number);
    }
    double serial;
    if (!dateSerial(int(parts[0]), int(parts[1]), int(parts[2]), &serial))
        return Value::error(QStringLiteral("#NUM!"));
    return Value::num(serial);
}

double todaySerial() {
    const QDate today = QDate::currentDate();
    double serial = 0;
    dateSerial(today.year(), today.month(), today.day(), &serial);
    return serial;
}

Value todayFn(const Args&) {
    return Value::num(todaySerial());
}

Value nowFn(const Args&) {
    const QTime t = QTime::currentTime();
    return Value::num(todaySerial() + t.msecsSinceStartOfDay() / 86400000.0);
}

Value notFn(const Args& a) {
    const Value t = truthOf(a[0]);
    return t.isError() ? t : Value::boolean(t.number == 0);
}

Value isBlankFn(const Args& a) {
    return Value::boolean(a[0].kind == Value::Kind::Empty);
}

Value isNumberFn(const Args& a) {
    return Value::boolean(a[0].kind == Value::Kind::Number);
}

Value ifErrorFn(const Args& a) {
    return a[0].kind == Value::Kind::Error ? a[1] : a[0];
}

} // namespace

void addScalarFunctions(std::vector<FunctionSpec>& out) {
    const FunctionSpec specs[] = {
        {u"ROUND", 2, 2, roundFn},
        {u"ROUNDUP", 2, 2, roundUpFn},
        {u"ROUNDDOWN", 2, 2, roundDownFn},
        {u"INT", 1, 1, intFn},
        {u"ABS", 1, 1, absFn},
        {u"MOD", 2, 2, modFn},
        {u"LEN", 1, 1, lenFn},
        {u"LEFT", 1, 2, leftFn},
        {u"RIGHT", 1, 2, rightFn},
        {u"MID", 3, 3, midFn},
        {u"TRIM", 1, 1, trimFn},
        {u"UPPER", 1, 1, upperFn},
        {u"LOWER", 1, 1, lowerFn},
        {u"FIND", 2, 3, findFn},
        {u"SUBSTITUTE", 3, 4, substituteFn},
        {u"TEXT", 2, 2, textFn},
        {u"YEAR", 1, 1, yearFn},
        {u"MONTH", 1, 1, monthFn},
        {u"DAY", 1, 1, dayFn},
        {u"DATE", 3, 3, dateFn},
        {u"TODAY", 0, 0, todayFn},
        {u"NOW", 0, 0, nowFn},
        {u"NOT", 1, 1, notFn},
        {u"ISBLANK", 1, 1, isBlankFn, nullptr, true},
        {u"ISNUMBER", 1, 1, isNumberFn, nullptr, true},
        {u"IFERROR", 2, 2, ifErrorFn, nullptr, true},
    };
    out.insert(out.end(), std::begin(specs), std::end(specs));
}

} // namespace qadrex
