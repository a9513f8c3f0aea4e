#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qadrex {

/** The process-wide short date format. */
inline constexpr const char* kShortDateFormat = "yyyy-MM-dd";

/** The process-wide date separator. */
inline constexpr char kDateSeparator = '-';

/** Formats a date in the process-wide short date format. */
QString FormatDate(const QDate& date);

/** Formats a date and time as "yyyy-MM-dd hh:mm:ss". */
QString FormatDateTime(const QDateTime& dateTime);

/** Reads a date, a date and time, or a time alone written in the process-wide format. */
std::optional<QDateTime> ParseDateTime(const QString& text);

} // namespace qadrex
