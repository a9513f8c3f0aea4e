#pragma once

#include "column.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between stored values, the types fields are read as and the texts they show.
// A value is carried as a QVariant of the field's natural type: int (Integer), qlonglong (Int64),
// double (Float, Currency), bool, QDateTime, QString (String, Memo), QByteArray (Blob); an invalid
// QVariant is null.
namespace qadrex::fieldvalue {

using protocol::FieldType;

/** Packet dates count days since 1899-12-30; the fraction is the time of day. */
QDateTime fromDays(double days);
double toDays(const QDateTime& dateTime);

/** A number as plain decimal text without trailing zeros. */
QString formatNumber(double value);
/** "yyyy-MM-dd", or "yyyy-MM-dd hh:mm:ss" when there is a time of day. */
QString formatDateTime(const QDateTime& dateTime);

/** The stored value of a row in its natural type. */
QVariant read(const Column& column, int row);
/** Converts any value to the natural type of a field; raises ConversionError when it cannot. */
QVariant coerce(FieldType type, const QVariant& value, const QString& fieldName);
/** Writes a value already in the column's natural type. */
void write(Column& column, int row, const QVariant& value);
void append(Column& column, const QVariant& value);

QString toText(FieldType type, const QVariant& value);
QString toDisplayText(FieldType type, const QVariant& value);
qint64 toInt64(FieldType type, const QVariant& value, const QString& fieldName);
double toDouble(FieldType type, const QVariant& value, const QString& fieldName);
bool toBool(FieldType type, const QVariant& value, const QString& fieldName);
QDateTime toDateTime(FieldType type, const QVariant& value, const QString& fieldName);
QByteArray toBytes(FieldType type, const QVariant& value);

/** The name of a field type as error messages show it, e.g. "Integer". */
QString typeName(FieldType type);

} // namespace qadrex::fieldvalue
