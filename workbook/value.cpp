#include "value.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace qadrex {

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
        if (mant.contains(u'.')) {
            while (mant.endsWith(u'0'))
                mant.chop(1);
            if (mant.endsWith(u'.'))
                mant.chop(1);
        }
        const int exp = s.mid(e + 1).toInt();
        return mant + u'E' + QString::number(exp);
    }
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        // 'g' chose exponent notation for a number we want fixed
        s = QString::number(v, 'f', std::max(0, 14 - int(std::floor(std::log10(a)))));
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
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

} // namespace qadrex
