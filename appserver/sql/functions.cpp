#include "functions.h"

#include "tsqldate.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace qadrex::tsql {

namespace {

QString textArg(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const QByteArray& utf8) {
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void error(sqlite3_context* ctx, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Text that holds a number: an integer or a real after trimming; empty text is not one.
bool textToNumber(const QByteArray& text, sqlite3_int64& integer, double& real, bool& isInteger) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    integer = t.toLongLong(&ok);
    if (ok) {
        isInteger = true;
        return true;
    }
    real = t.toDouble(&ok);
    isInteger = false;
    return ok;
}

QByteArray valueBytes(sqlite3_value* v) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool dateArg(sqlite3_context* ctx, sqlite3_value* v, DateTimeParts& out) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT) {
        const QByteArray text = valueBytes(v);
        if (parseDateTime(text.constData(), text.size(), out))
            return true;
        error(ctx,
              QStringLiteral("Conversion failed when converting date and/or time from character string."));
        return false;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // SQL Server reads a number as days since 1900-01-01.
        const double days = sqlite3_value_double(v);
        const std::int64_t whole = std::int64_t(std::floor(days));
        civilFromDays(daysFromCivil(1900, 1, 1) + whole, out.year, out.month, out.day);
        std::int64_t ms = std::llround((days - double(whole)) * 86400000.0);
        out.hour = int(ms / 3600000);
        out.minute = int(ms / 60000 % 60);
        out.second = int(ms / 1000 % 60);
        out.msec = int(ms % 1000);
        return true;
    }
    error(ctx, QStringLiteral("Operand type clash: varbinary is incompatible with datetime"));
    return false;
}

QString partArg(sqlite3_value* v) {
    return QString::fromLatin1(reinterpret_cast<const char*>(sqlite3_value_text(v)));
}

void fnIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* state = static_cast<FunctionState*>(sqlite3_user_data(ctx));
    if (state->identity)
        sqlite3_result_int64(ctx, *state->identity);
    else
        sqlite3_result_null(ctx);
}

void fnGetdate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, formatDateTime(localNow(), true));
}

// T-SQL "+" when the operand kinds were unknown while translating: text and text concatenate,
// otherwise both sides must be numbers, as SQL Server converts text to the number's type.
void fnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB) {
        error(ctx, QStringLiteral("unsupported: + on binary values"));
        return;
    }
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        resultText(ctx, valueBytes(argv[0]) + valueBytes(argv[1]));
        return;
    }
    sqlite3_int64 ints[2] = {0, 0};
    double reals[2] = {0, 0};
    bool isInt[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        const int t = sqlite3_value_type(argv[i]);
        if (t == SQLITE_INTEGER) {
            ints[i] = sqlite3_value_int64(argv[i]);
        } else if (t == SQLITE_FLOAT) {
            reals[i] = sqlite3_value_double(argv[i]);
            isInt[i] = false;
        } else if (!textToNumber(valueBytes(argv[i]), ints[i], reals[i], isInt[i])) {
            error(ctx,
                  QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                      .arg(textArg(argv[i])));
            return;
        }
    }
    if (isInt[0] && isInt[1])
        sqlite3_result_int64(ctx, ints[0] + ints[1]);
    else
        sqlite3_result_double(ctx, (isInt[0] ? double(ints[0]) : reals[0]) +
                                       (isInt[1] ? double(ints[1]) : reals[1]));
}

// Operands of / and % as SQL Server converts them: integers stay integers, text must be a number.
bool numericOperands(sqlite3_context* ctx, sqlite3_value** argv, sqlite3_int64* ints, double* reals,
                     bool* isInt) {
    for (int i = 0; i < 2; ++i) {
        const int t = sqlite3_value_type(argv[i]);
        isInt[i] = true;
        if (t == SQLITE_INTEGER) {
            ints[i] = sqlite3_value_int64(argv[i]);
        } else if (t == SQLITE_FLOAT) {
            reals[i] = sqlite3_value_double(argv[i]);
            isInt[i] = false;
        } else if (t == SQLITE_BLOB || !textToNumber(valueBytes(argv[i]), ints[i], reals[i], isInt[i])) {
            error(ctx,
                  QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                      .arg(textArg(argv[i])));
            return false;
        }
    }
    return true;
}

// a / b and a % b: SQL Server fails on a zero divisor where SQLite would answer NULL.
void divide(sqlite3_context* ctx, sqlite3_value** argv, bool modulo) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 ints[2] = {0, 0};
    double reals[2] = {0, 0};
    bool isInt[2] = {true, true};
    if (!numericOperands(ctx, argv, ints, reals, isInt))
        return;
    const double divisor = isInt[1] ? double(ints[1]) : reals[1];
    if (divisor == 0) {
        error(ctx, QStringLiteral("Divide by zero error encountered."));
        return;
    }
    if (isInt[0] && isInt[1]) {
        if (ints[1] == -1) // INT64_MIN / -1 overflows
            sqlite3_result_int64(ctx, modulo ? 0 : -ints[0]);
        else
            sqlite3_result_int64(ctx, modulo ? ints[0] % ints[1] : ints[0] / ints[1]);
        return;
    }
    const double dividend = isInt[0] ? double(ints[0]) : reals[0];
    sqlite3_result_double(ctx, modulo ? std::fmod(dividend, divisor) : dividend / divisor);
}

void fnDivide(sqlite3_context* ctx, int, sqlite3_value** argv) {
    divide(ctx, argv, false);
}

void fnModulo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    divide(ctx, argv, true);
}

// charindex(needle, haystack[, start]): 1-based, 0 when absent, letter case ignored like the default
// collation.
void fnCharindex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString needle = textArg(argv[0]);
    const QString haystack = textArg(argv[1]);
    qsizetype from = argc > 2 ? std::max<sqlite3_int64>(sqlite3_value_int64(argv[2]) - 1, 0) : 0;
    if (needle.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at = haystack.indexOf(needle, from, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// replace(s, find, with): the search ignores letter case, as under the default collation.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = textArg(argv[0]);
    const QString find = textArg(argv[1]);
    if (!find.isEmpty())
        text.replace(find, textArg(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, text);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = textArg(argv[0]);
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// A value stored into a text column of n characters: longer text is refused as SQL Server refuses it,
// unless all that is cut off is blanks. Numbers count by their text.
void fnFitText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const qsizetype limit = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
    const QString text = textArg(argv[0]);
    if (text.size() <= limit) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    for (qsizetype i = limit; i < text.size(); ++i) {
        if (text[i] != u' ') {
            error(ctx, QStringLiteral("String or binary data would be truncated."));
            return;
        }
    }
    resultText(ctx, text.left(limit));
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        error(ctx, QStringLiteral("Invalid length parameter passed to the left function."));
        return;
    }
    resultText(ctx, textArg(argv[0]).left(qsizetype(n)));
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        error(ctx, QStringLiteral("Invalid length parameter passed to the right function."));
        return;
    }
    resultText(ctx, textArg(argv[0]).right(qsizetype(n)));
}

// substring(s, start, length): characters start .. start+length-1, positions before 1 just shorten it.
void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    const sqlite3_int64 length = sqlite3_value_int64(argv[2]);
    if (length < 0) {
        error(ctx, QStringLiteral("Invalid length parameter passed to the substring function."));
        return;
    }
    const sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    const sqlite3_int64 end = start + length; // exclusive
    if (end <= first || first > text.size()) {
        resultText(ctx, QString());
        return;
    }
    resultText(ctx, text.mid(qsizetype(first - 1), qsizetype(end - first)));
}

void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    const QByteArray text = valueBytes(argv[0]);
    if (n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (text.size() * n > 8000 * 4) {
        error(ctx, QStringLiteral("replicate result too long"));
        return;
    }
    resultText(ctx, text.repeated(qsizetype(n)));
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > 8000) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, QByteArray(qsizetype(n), ' '));
}

void fnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        out.append(text[i]);
    resultText(ctx, out);
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int digits = sqlite3_value_int(argv[1]);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double scale = std::pow(10.0, digits);
    const double value = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, std::round(value * scale) / scale);
}

void roundTo(sqlite3_context* ctx, sqlite3_value* v, double (*f)(double)) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else if (type == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
    else
        sqlite3_result_double(ctx, f(sqlite3_value_double(v)));
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    roundTo(ctx, argv[0], [](double d) { return std::floor(d); });
}

void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    roundTo(ctx, argv[0], [](double d) { return std::ceil(d); });
}

void fnIsnumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (type != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_int64 i;
    double d;
    bool isInt;
    sqlite3_result_int(ctx, textToNumber(valueBytes(argv[0]), i, d, isInt) ? 1 : 0);
}

void fnDateadd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTimeParts d;
    if (!dateArg(ctx, argv[2], d))
        return;
    const QString part = partArg(argv[0]);
    // A fraction of a day (getdate()-0.5) moves by milliseconds.
    if (sqlite3_value_type(argv[1]) == SQLITE_FLOAT && part == u"day") {
        if (!addToDate(d, QStringLiteral("millisecond"),
                       std::llround(sqlite3_value_double(argv[1]) * 86400000.0))) {
            error(ctx, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
            return;
        }
    } else if (!addToDate(d, part, sqlite3_value_int64(argv[1]))) {
        error(ctx, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    resultText(ctx, formatDateTime(d));
}

void fnDatediff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTimeParts a;
    DateTimeParts b;
    if (!dateArg(ctx, argv[1], a) || !dateArg(ctx, argv[2], b))
        return;
    std::int64_t out = 0;
    if (!dateDiff(a, b, partArg(argv[0]), out)) {
        error(ctx, QStringLiteral("unsupported: datediff part %1").arg(partArg(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, out);
}

void fnDatepart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTimeParts d;
    if (!dateArg(ctx, argv[1], d))
        return;
    std::int64_t out = 0;
    if (!datePart(d, partArg(argv[0]), out)) {
        error(ctx, QStringLiteral("unsupported: datepart %1").arg(partArg(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, out);
}

// tsql_cast(value, type[, style[, dateSource]]): cast and convert. dateSource 1 says the value is a
// date, 2 that it may be one; text targets then format it in the style (SQL Server's default 0).
void fnCast(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray target = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])));
    const qsizetype paren = target.indexOf('(');
    const QByteArray base = paren < 0 ? target : target.left(paren);
    const bool hasStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = hasStyle ? sqlite3_value_int(argv[2]) : 0;
    const int dateSource = argc > 3 ? sqlite3_value_int(argv[3]) : 0;

    if (base == "int" || base == "integer" || base == "smallint" || base == "tinyint" || base == "bigint" ||
        base == "bit") {
        sqlite3_int64 result = 0;
        if (type == SQLITE_INTEGER) {
            result = sqlite3_value_int64(v);
        } else if (type == SQLITE_FLOAT) {
            result = sqlite3_int64(std::trunc(sqlite3_value_double(v)));
        } else {
            const QByteArray text = valueBytes(v).trimmed();
            bool ok = text.isEmpty();
            if (!ok)
                result = text.toLongLong(&ok);
            if (!ok && base == "bit") {
                ok = text.compare("true", Qt::CaseInsensitive) == 0 ||
                     text.compare("false", Qt::CaseInsensitive) == 0;
                result = text.compare("true", Qt::CaseInsensitive) == 0;
            }
            if (!ok) {
                error(ctx, QStringLiteral(
                               "Conversion failed when converting the varchar value '%1' to data type %2.")
                               .arg(textArg(v), QString::fromLatin1(base)));
                return;
            }
        }
        sqlite3_result_int64(ctx, base == "bit" ? (result != 0) : result);
        return;
    }
    if (base == "float" || base == "real" || base == "decimal" || base == "numeric" || base == "money" ||
        base == "smallmoney") {
        double value = 0;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            value = sqlite3_value_double(v);
        } else {
            sqlite3_int64 i;
            bool isInt;
            if (!textToNumber(valueBytes(v), i, value, isInt)) {
                error(ctx, QStringLiteral("Error converting data type varchar to numeric."));
                return;
            }
            if (isInt)
                value = double(i);
        }
        int scale = -1;
        if (base == "money" || base == "smallmoney") {
            scale = 4;
        } else if ((base == "decimal" || base == "numeric")) {
            const qsizetype comma = target.indexOf(',');
            scale = comma < 0 ? 0 : target.mid(comma + 1).chopped(1).toInt();
        }
        if (scale >= 0) {
            const double factor = std::pow(10.0, scale);
            value = std::round(value * factor) / factor;
        }
        if (scale == 0)
            sqlite3_result_int64(ctx, sqlite3_int64(value));
        else
            sqlite3_result_double(ctx, value);
        return;
    }
    if (base == "datetime" || base == "smalldatetime" || base == "date" || base == "datetime2") {
        DateTimeParts d;
        // SQL Server reads a blank text as 1900-01-01.
        if (type == SQLITE_TEXT && valueBytes(v).trimmed().isEmpty())
            d = DateTimeParts{};
        else if (!dateArg(ctx, v, d))
            return;
        resultText(ctx, formatStoredDate(d, base));
        return;
    }
    // Text targets: varchar(n) and friends; "max" has no limit.
    qsizetype limit = -1;
    if (paren >= 0) {
        bool ok = false;
        limit = target.mid(paren + 1).chopped(1).toLongLong(&ok);
        if (!ok)
            limit = -1;
    }
    QString text;
    DateTimeParts d;
    const QByteArray bytes = valueBytes(v);
    if (type == SQLITE_TEXT && (dateSource == 1 || (dateSource == 2 && hasStyle)) &&
        parseDateTime(bytes.constData(), bytes.size(), d)) {
        const QByteArray formatted = formatDateStyle(d, style);
        if (formatted.isEmpty()) {
            error(ctx, QStringLiteral("unsupported: date style %1").arg(style));
            return;
        }
        text = QString::fromLatin1(formatted);
    } else if (type == SQLITE_FLOAT) {
        text = QString::number(sqlite3_value_double(v), 'g', 15);
    } else {
        text = QString::fromUtf8(bytes);
    }
    if (limit >= 0 && text.size() > limit)
        text.truncate(limit);
    resultText(ctx, text);
}

struct Registration {
    const char* name;
    int args;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

} // namespace

void registerFunctions(sqlite3* db, FunctionState* state) {
    static const Registration functions[] = {
        {"tsql_identity", 0, fnIdentity, false},
        {"tsql_getdate", 0, fnGetdate, false},
        {"tsql_add", 2, fnAdd, true},
        {"tsql_divide", 2, fnDivide, true},
        {"tsql_modulo", 2, fnModulo, true},
        {"tsql_replace", 3, fnReplace, true},
        {"tsql_charindex", 2, fnCharindex, true},
        {"tsql_charindex", 3, fnCharindex, true},
        {"tsql_len", 1, fnLen, true},
        {"tsql_left", 2, fnLeft, true},
        {"tsql_right", 2, fnRight, true},
        {"tsql_substring", 3, fnSubstring, true},
        {"tsql_replicate", 2, fnReplicate, true},
        {"tsql_space", 1, fnSpace, true},
        {"tsql_reverse", 1, fnReverse, true},
        {"tsql_round", 2, fnRound, true},
        {"tsql_floor", 1, fnFloor, true},
        {"tsql_ceiling", 1, fnCeiling, true},
        {"tsql_isnumeric", 1, fnIsnumeric, true},
        {"tsql_dateadd", 3, fnDateadd, true},
        {"tsql_datediff", 3, fnDatediff, true},
        {"tsql_datepart", 2, fnDatepart, true},
        {"tsql_fittext", 2, fnFitText, true},
        {"tsql_cast", 2, fnCast, true},
        {"tsql_cast", 3, fnCast, true},
        {"tsql_cast", 4, fnCast, true},
    };
    for (const Registration& r : functions) {
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (r.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, r.name, r.args, flags, state, r.function, nullptr, nullptr, nullptr);
    }
}

} // namespace qadrex::tsql
