#include "value.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace qadrex {

QString withoutTrailingZeros(QString s) {
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString numberText(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a >= 1e15 || a < 1e-5) {
        // scientific as Delphi writes it: mantissa, "E", signed exponent without leading zeros
        QString s = QString::number(v, 'E', 14);
        const qsizetype e = s.indexOf(u'E');
        QString mant = s.left(e);
        mant = withoutTrailingZeros(mant);
        const int exp = s.mid(e + 1).toInt();
        return mant + u'E' + QString::number(exp);
    }
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        // 'g' chose exponent notation for a number we want fixed
        s = QString::number(v, 'f', std::max(0, 14 - int(std::floor(std::log10(a)))));
        s = withoutTrailingZeros(s);
    }
    return s;
}

QString dateSerialText(double serial) {
    const double days = std::floor(serial);
    const int secs = int(std::llround((serial - days) * 86400.0));
    const QString time =
        secs > 0 && secs < 86400 ? QTime(0, 0).addSecs(secs).toString(QStringLiteral("hh:mm:ss")) : QString();
    if (days == 0 && !time.isEmpty())
        return time; // a time of day alone reads without a date
    const QDate base(1899, 12, 30);
    QDate d = base.addDays(qint64(days));
    // serial 60 is Excel's fictitious 1900-02-29; earlier serials are one day off the real calendar
    if (serial < 61)
        d = d.addDays(1);
    QString out = d.toString(QStringLiteral("yyyy-MM-dd"));
    if (!time.isEmpty())
        out += u' ' + time;
    return out;
}

bool serialDate(double serial, int* year, int* month, int* day) {
    const double s = std::floor(serial);
    if (!(s >= 0 && s <= 2958465))
        return false;
    if (s == 0 || s == 60) {
        // 1900-01-00 and Excel's fictitious 1900-02-29
        *year = 1900;
        *month = s == 0 ? 1 : 2;
        *day = s == 0 ? 0 : 29;
        return true;
    }
    const QDate d = QDate(1899, 12, s < 60 ? 31 : 30).addDays(qint64(s));
    *year = d.year();
    *month = d.month();
    *day = d.day();
    return true;
}

bool dateSerial(int year, int month, int day, double* serial) {
    if (year >= 0 && year < 1900)
        year += 1900;
    if (year < 0 || year > 9999)
        return false;
    const qint64 months = qint64(year) * 12 + (month - 1);
    const int y = int(months >= 0 ? months / 12 : (months - 11) / 12);
    const int m = int(months - qint64(y) * 12) + 1;
    if (y < 1900 || y > 9999)
        return false;
    const QDate d = QDate(y, m, 1).addDays(qint64(day) - 1);
    if (!d.isValid() || d.year() > 9999)
        return false;
    // before 1900-03-01 Excel's serials are one less than the real calendar gives
    const qint64 s = d < QDate(1900, 3, 1) ? QDate(1899, 12, 31).daysTo(d) : QDate(1899, 12, 30).daysTo(d);
    if (s < 0)
        return false;
    *serial = double(s);
    return true;
}

double excelRound(double x, int digits) {
    digits = std::clamp(digits, -300, 300);
    const double f = std::pow(10.0, digits);
    const double y = std::fabs(x) * f;
    if (!std::isfinite(y))
        return x;
    double fl = std::floor(y);
    // texts like 2.675 are stored a hair below the half; Excel rounds them up
    if (y - fl >= 0.5 - (y * 1e-14 + 1e-15))
        fl += 1;
    const double r = fl / f;
    return x < 0 ? -r : r;
}

} // namespace qadrex
