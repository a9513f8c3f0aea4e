/*
 * Converts field values between column storage, loose QVariants and text. read() and write() move
 * one cell between a Column and a QVariant of the column's type; a DateTime is stored as a double
 * count of days from epoch(), with the time of day as the fraction. coerce() prepares a caller's
 * value for write(): normalise() collapses Qt's numeric and date types, naturalTypeOf() names the
 * field type the result would have, and the same to* conversions used for typed reads turn it into
 * the target type. Unparsable text or an impossible pairing raises a ConversionError, and a null
 * input gives an empty or zero result.
 */
#include "fieldvalue.h"

#include "protocol/errors.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qadrex::fieldvalue {

namespace {

// The number of milliseconds in one day (24 × 60 × 60 × 1000), used to scale the fraction of a day
// count.
constexpr qint64 kMsecsPerDay = 86400000;

QDate epoch() {
    return QDate(1899, 12, 30);
}

// Both helpers are [[noreturn]], so a converter can end its switch with a call to one of them and
// no return statement.
[[noreturn]] void invalidText(const QString& fieldName, const QString& text, const char* what) {
    throw ConversionError(
        QStringLiteral("Field '%1': '%2' is not a valid %3").arg(fieldName, text, QString::fromLatin1(what)));
}

[[noreturn]] void cannotAccess(const QString& fieldName, const char* asType) {
    throw ConversionError(
        QStringLiteral("Cannot access field '%1' as type %2").arg(fieldName, QString::fromLatin1(asType)));
}

// The text is trimmed, and the formats are tried in order until the first one gives a valid
// QDateTime. When none matches, the result is invalid, and toDateTime() reports that as an error.
QDateTime parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz",
                                          "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd",
                                          "yyyy/M/d H:mm:ss",
                                          "yyyy/M/d"};
    for (const char* format : formats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

// Every integral QVariant type counts here, signed or unsigned and of any width. normalise() turns
// each of them into a qlonglong.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The field type a loose QVariant would have, so one set of conversions serves reads and writes.
FieldType naturalTypeOf(const QVariant& v) {
    if (isIntegral(v))
        return FieldType::Int64;
    if (isFloating(v))
        return FieldType::Float;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    // Anything not recognised, QString included, is treated as text, so it is parsed by the String
    // branch of each converter.
    default:
        return FieldType::String;
    }
}

// A QDate becomes midnight of that day, integers become qlonglong and float becomes double. Any
// other unlisted type goes through toString(), so its value is later parsed as text.
QVariant normalise(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (isIntegral(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Float)
        return v.toDouble();
    if (v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QDateTime ||
        v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double)
        return v;
    return v.toString();
}

} // namespace

QDateTime fromDays(double days) {
    // Values that are not finite, or more than 3,000,000 days from the epoch, give an invalid
    // QDateTime. coerce() stores such a value as null.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    const double whole = std::trunc(days);
    // The fraction is taken as an absolute value, so a negative count counts back whole days but
    // forward in time. For example, -1.25 gives day -1 at 06:00, and toDays() turns that back into
    // -1.25.
    qint64 msecs = std::llround(std::fabs(days - whole) * double(kMsecsPerDay));
    qint64 day = qint64(whole);
    // For example, 0.9999999999 rounds to 86400000 ms, which becomes day 1 at 00:00:00.
    if (msecs >= kMsecsPerDay) { // rounding reached midnight of the next day
        msecs -= kMsecsPerDay;
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(day), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

double toDays(const QDateTime& dateTime) {
    const qint64 day = epoch().daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Before the epoch, the fraction is subtracted to mirror fromDays(). For example, day -1 at
    // 06:00 gives -1.25, and day 0 at 06:00 gives 0.25.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QString formatNumber(double value) {
    // Both 0.0 and -0.0 compare equal to 0, so either prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise. For example, 0.1 + 0.2 prints as "0.3".
    return QString::number(value, 'g', 15);
}

QString formatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    const QTime t = dateTime.time();
    // Milliseconds are not checked, so 00:00:00.500 also prints as a date alone.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A null cell gives an invalid QVariant. Integer columns are narrowed to int and Int64 columns to
// qlonglong, a DateTime is rebuilt from its day count, and text is decoded from UTF-8.
QVariant read(const Column& column, int row) {
    if (column.isNull(row))
        return {};
    switch (column.type()) {
    case FieldType::Integer:
        return int(column.intAt(row));
    case FieldType::Int64:
        return qlonglong(column.intAt(row));
    case FieldType::Float:
    case FieldType::Currency:
        return column.doubleAt(row);
    case FieldType::Boolean:
        return column.boolAt(row);
    case FieldType::DateTime:
        return fromDays(column.doubleAt(row));
    case FieldType::String:
    case FieldType::Memo:
        return QString::fromUtf8(column.bytesAt(row));
    case FieldType::Blob:
        return column.bytesAt(row).toByteArray();
    }
    return {};
}

QVariant coerce(FieldType type, const QVariant& value, const QString& fieldName) {
    // Both an invalid QVariant and a valid but null one, such as a null QString, become null.
    if (!value.isValid() || value.isNull())
        return {};
    // For example, QString("42 ") stays a string and naturalTypeOf() names it String. toInt64()
    // then trims it to 42, which fits in an int, so an Integer field stores 42.
    const QVariant v = normalise(value);
    const FieldType from = naturalTypeOf(v);
    switch (type) {
    case FieldType::Integer: {
        const qint64 n = toInt64(from, v, fieldName);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw ConversionError(
                QStringLiteral("Field '%1': %2 is not a valid integer value").arg(fieldName).arg(n));
        return int(n);
    }
    case FieldType::Int64:
        return qlonglong(toInt64(from, v, fieldName));
    case FieldType::Float:
    case FieldType::Currency:
        return toDouble(from, v, fieldName);
    case FieldType::Boolean:
        return toBool(from, v, fieldName);
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(from, v, fieldName);
        // An out-of-range day count, or text that is empty or only spaces, becomes null rather
        // than an error.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::String:
    case FieldType::Memo:
        return toText(from, v);
    case FieldType::Blob:
        return toBytes(from, v);
    }
    return {};
}

// This assumes a value already coerced to the column's type. An invalid value stores null, and
// Integer and Int64 share the same 64-bit setter.
void write(Column& column, int row, const QVariant& value) {
    if (!value.isValid()) {
        column.setNull(row);
        return;
    }
    switch (column.type()) {
    case FieldType::Integer:
    case FieldType::Int64:
        column.setInt(row, value.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        column.setDouble(row, value.toDouble());
        break;
    case FieldType::Boolean:
        column.setBool(row, value.toBool());
        break;
    case FieldType::DateTime:
        column.setDouble(row, toDays(value.toDateTime()));
        break;
    case FieldType::String:
    case FieldType::Memo:
        column.setBytes(row, value.toString().toUtf8());
        break;
    case FieldType::Blob:
        column.setBytes(row, value.toByteArray());
        break;
    }
}

void append(Column& column, const QVariant& value) {
    // A null cell is added first so that the row exists even for a null value, and a valid value
    // then overwrites that last cell.
    column.appendNull();
    if (value.isValid())
        write(column, column.size() - 1, value);
}

QString toText(FieldType type, const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::Int64:
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return formatNumber(value.toDouble());
    case FieldType::Boolean:
        // Booleans always print as "True" or "False", whatever the locale.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return formatDateTime(value.toDateTime());
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Blob:
        return QString::fromUtf8(value.toByteArray());
    }
    return {};
}

QString toDisplayText(FieldType type, const QVariant& value) {
    if (type == FieldType::Blob)
        return value.isValid() ? QStringLiteral("(BLOB)") : QStringLiteral("(blob)");
    return toText(type, value);
}

qint64 toInt64(FieldType type, const QVariant& value, const QString& fieldName) {
    // Null gives 0, and a Boolean gives 0 or 1.
    if (!value.isValid())
        return 0;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Boolean:
        return value.toLongLong();
    case FieldType::Float:
    case FieldType::Currency: {
        const double d = value.toDouble();
        // The limit stays below the largest qint64 (about 9.22e18), so llround() always fits.
        // Rounding is half away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            invalidText(fieldName, formatNumber(d), "integer value");
        return std::llround(d);
    }
    case FieldType::String:
    case FieldType::Memo: {
        const QString text = value.toString();
        bool ok = false;
        // Only a whole decimal number is accepted, once surrounding spaces are trimmed. For
        // example, "12.0" raises an error.
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok)
            invalidText(fieldName, text, "integer value");
        return n;
    }
    case FieldType::DateTime:
    case FieldType::Blob:
        break;
    }
    cannotAccess(fieldName, "Integer");
}

double toDouble(FieldType type, const QVariant& value, const QString& fieldName) {
    if (!value.isValid())
        return 0;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Boolean:
        return double(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return value.toDouble();
    case FieldType::DateTime:
        return toDays(value.toDateTime());
    case FieldType::String:
    case FieldType::Memo: {
        const QString text = value.toString();
        bool ok = false;
        // The C locale fixes the decimal point as '.', so "1.5" parses and "1,5" raises an error.
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok)
            invalidText(fieldName, text, "floating point value");
        return d;
    }
    case FieldType::Blob:
        break;
    }
    cannotAccess(fieldName, "Float");
}

bool toBool(FieldType type, const QVariant& value, const QString& fieldName) {
    if (!value.isValid())
        return false;
    switch (type) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Boolean:
        return value.toLongLong() != 0;
    case FieldType::Float:
    case FieldType::Currency:
        return value.toDouble() != 0;
    case FieldType::String:
    case FieldType::Memo: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        // Only the first letter decides a word, in any case. For example, "yes" and "Tru" give
        // true, and "Never" gives false.
        const QChar c = text.at(0).toUpper();
        if (c == u'T' || c == u'Y')
            return true;
        if (c == u'F' || c == u'N')
            return false;
        bool ok = false;
        // Other text must be a number, so "0.0" gives false and "2" gives true. Text such as "abc"
        // raises an error.
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok)
            invalidText(fieldName, value.toString(), "boolean value");
        return d != 0;
    }
    case FieldType::DateTime:
    case FieldType::Blob:
        break;
    }
    cannotAccess(fieldName, "Boolean");
}

QDateTime toDateTime(FieldType type, const QVariant& value, const QString& fieldName) {
    if (!value.isValid())
        return {};
    switch (type) {
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Integer:
    case FieldType::Int64:
        // Numbers count as days from the epoch. For example, 1.5 is noon of the day after the
        // epoch.
        return fromDays(value.toDouble());
    case FieldType::String:
    case FieldType::Memo: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        const QDateTime dt = parseDateTime(text);
        if (!dt.isValid())
            invalidText(fieldName, text, "date and time");
        return dt;
    }
    case FieldType::Boolean:
    case FieldType::Blob:
        break;
    }
    cannotAccess(fieldName, "DateTime");
}

QByteArray toBytes(FieldType type, const QVariant& value) {
    if (!value.isValid())
        return {};
    if (type == FieldType::Blob)
        return value.toByteArray();
    // Non-blob values go through their text form. For example, Integer 42 becomes the bytes "42"
    // and a Boolean becomes "True" or "False".
    return toText(type, value).toUtf8();
}

QString typeName(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Int64:
        return QStringLiteral("Int64");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    }
    return {};
}

} // namespace qadrex::fieldvalue
