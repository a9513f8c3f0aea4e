#pragma once

#include <QString>
#include <optional>

namespace qadrex {

/** A number shown through an Excel number format, as TEXT(value, format) gives it: sections,
 * digit placeholders, grouping, percent, scientific, dates and times, quoted and escaped texts.
 * Empty when the format uses what is not rendered here (conditions, fractions, elapsed times,
 * locale digit sets); "#VALUE!" as text when a date format meets a negative number. */
std::optional<QString> formatNumber(double value, const QString& format);

/** A text shown through a number format: the "@" section, or the text unchanged. */
std::optional<QString> formatText(const QString& text, const QString& format);

/** A number as Excel's General format shows it in a cell: at most 11 characters. */
QString generalNumberText(double value);

} // namespace qadrex
