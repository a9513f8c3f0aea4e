#pragma once

#include <QString>
#include <QStringView>

namespace qadrex {

/** What a text typed or pasted into a cell becomes. */
struct TypedInput {
    enum class Kind { Empty, Number, Text, Bool, Formula };
    Kind kind = Kind::Empty;
    double number = 0;
    QString numberFormat; // the format Excel gives the cell with it (percent, date), empty for none
};

/** Reads typed text as Excel does (number, percent, date, time, logical, "=" formula, else text). */
TypedInput readTypedText(QStringView text);

/** Reads a number written plainly ("-12.5", "1,234", "1E3", "12%"); false when it is not one. */
bool readNumberText(QStringView text, double* value, QString* format = nullptr);

/** Reads "yyyy-m-d", "yyyy/m/d" with an optional time, or a time "h:mm[:ss]", as a date serial. */
bool readDateText(QStringView text, double* serial, QString* format = nullptr);

/** True when a number format shows dates or times (so the value reads as a date). */
bool isDateFormat(const QString& numberFormat);

} // namespace qadrex
