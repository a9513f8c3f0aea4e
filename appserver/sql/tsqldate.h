#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace qadrex::tsql {

/** A calendar date and time of day as the layer stores it in text columns. */
struct DateTimeParts {
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

/** Reads "yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.zzz]]" (also with / . or T, or "yyyyMMdd"); false when it is no
 * date. */
bool parseDateTime(const char* text, qsizetype length, DateTimeParts& out);

/** "yyyy-MM-dd hh:mm:ss", with ".zzz" appended when withMillis or the milliseconds are not zero. */
QByteArray formatDateTime(const DateTimeParts& d, bool withMillis = false);

/** A date as a column of the given T-SQL date type stores it: "date" as "yyyy-MM-dd", "smalldatetime"
 * without seconds, the others as formatDateTime. */
QByteArray formatStoredDate(DateTimeParts d, QByteArrayView type);

/** Reads a text as SQL Server converts it to a date type: a blank text is 1900-01-01; false when it is no
 * date. */
bool parseDateText(QByteArrayView text, DateTimeParts& out);

/** Days since 1899-12-30 with the time as fraction: the data packet's encoding of dates. */
double toOleDate(const DateTimeParts& d);

/** Days since 1970-01-01 of a civil date (proleptic Gregorian). */
std::int64_t daysFromCivil(int year, int month, int day);

/** The civil date of a day count since 1970-01-01. */
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

/** Adds n units of a canonical date part ("day", "month", ...); false for an unknown part. */
bool addToDate(DateTimeParts& d, const QString& part, std::int64_t n);

/** SQL Server's datediff: the number of part boundaries crossed from a to b. */
bool dateDiff(const DateTimeParts& a, const DateTimeParts& b, const QString& part, std::int64_t& out);

/** SQL Server's datepart; false for an unknown part. */
bool datePart(const DateTimeParts& d, const QString& part, std::int64_t& out);

/** Text of a date in one of SQL Server's convert styles; empty QByteArray when the style is unknown. */
QByteArray formatDateStyle(const DateTimeParts& d, int style);

/** The local time now. */
DateTimeParts localNow();

} // namespace qadrex::tsql
