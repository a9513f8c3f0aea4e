#include "tsqldate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qadrex::tsql {

namespace {

bool digits(const char* s, qsizetype& i, qsizetype n, int minCount, int maxCount, int& out) {
    int count = 0;
    int value = 0;
    while (i < n && count < maxCount && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++count;
    }
    out = value;
    return count >= minCount;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool valid(const DateTimeParts& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= daysInMonth(d.year, d.month) && d.hour >= 0 && d.hour < 24 && d.minute >= 0 &&
           d.minute < 60 && d.second >= 0 && d.second < 60 && d.msec >= 0 && d.msec < 1000;
}

std::int64_t toMillis(const DateTimeParts& d) {
    return ((daysFromCivil(d.year, d.month, d.day) * 24 + d.hour) * 60 + d.minute) * 60000 + d.second * 1000 +
           d.msec;
}

DateTimeParts fromMillis(std::int64_t ms) {
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    DateTimeParts d;
    civilFromDays(days, d.year, d.month, d.day);
    d.hour = int(rest / 3600000);
    d.minute = int(rest / 60000 % 60);
    d.second = int(rest / 1000 % 60);
    d.msec = int(rest % 1000);
    return d;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

bool parseDateTime(const char* s, qsizetype n, DateTimeParts& out) {
    while (n > 0 && s[0] == ' ') {
        ++s;
        --n;
    }
    while (n > 0 && s[n - 1] == ' ')
        --n;
    DateTimeParts d;
    qsizetype i = 0;
    if (n >= 8 && n <= 8 + 13 && (n == 8 || s[8] == ' ' || s[8] == 'T')) {
        // yyyyMMdd
        bool compact = true;
        for (int k = 0; k < 8; ++k)
            compact = compact && s[k] >= '0' && s[k] <= '9';
        if (compact) {
            d.year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
            d.month = (s[4] - '0') * 10 + (s[5] - '0');
            d.day = (s[6] - '0') * 10 + (s[7] - '0');
            i = 8;
        }
    }
    if (i == 0) {
        if (!digits(s, i, n, 4, 4, d.year) || i >= n || (s[i] != '-' && s[i] != '/' && s[i] != '.'))
            return false;
        const char sep = s[i++];
        if (!digits(s, i, n, 1, 2, d.month) || i >= n || s[i] != sep)
            return false;
        ++i;
        if (!digits(s, i, n, 1, 2, d.day))
            return false;
    }
    if (i < n) {
        if (s[i] != ' ' && s[i] != 'T')
            return false;
        while (i < n && (s[i] == ' ' || s[i] == 'T'))
            ++i;
        if (!digits(s, i, n, 1, 2, d.hour) || i >= n || s[i] != ':')
            return false;
        ++i;
        if (!digits(s, i, n, 1, 2, d.minute))
            return false;
        if (i < n && s[i] == ':') {
            ++i;
            if (!digits(s, i, n, 1, 2, d.second))
                return false;
            if (i < n && (s[i] == '.' || s[i] == ':')) {
                ++i;
                const qsizetype start = i;
                int fraction = 0;
                if (!digits(s, i, n, 1, 9, fraction))
                    return false;
                qsizetype count = i - start;
                while (count > 3) {
                    fraction /= 10;
                    --count;
                }
                while (count < 3) {
                    fraction *= 10;
                    ++count;
                }
                d.msec = fraction;
            }
        }
        if (i != n)
            return false;
    }
    if (!valid(d))
        return false;
    out = d;
    return true;
}

QByteArray formatDateTime(const DateTimeParts& d, bool withMillis) {
    char buffer[32];
    int length;
    if (withMillis || d.msec != 0)
        length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month,
                               d.day, d.hour, d.minute, d.second, d.msec);
    else
        length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                               d.hour, d.minute, d.second);
    return QByteArray(buffer, length);
}

QByteArray formatStoredDate(DateTimeParts d, QByteArrayView type) {
    if (type.compare("date", Qt::CaseInsensitive) == 0)
        return formatDateStyle(d, 23);
    if (type.compare("smalldatetime", Qt::CaseInsensitive) == 0)
        d.second = d.msec = 0;
    return formatDateTime(d);
}

bool parseDateText(QByteArrayView text, DateTimeParts& out) {
    if (text.trimmed().isEmpty()) {
        out = DateTimeParts{};
        return true;
    }
    return parseDateTime(text.data(), text.size(), out);
}

double toOleDate(const DateTimeParts& d) {
    static const std::int64_t epoch = daysFromCivil(1899, 12, 30);
    const double time = (d.hour * 3600000.0 + d.minute * 60000.0 + d.second * 1000.0 + d.msec) / 86400000.0;
    return double(daysFromCivil(d.year, d.month, d.day) - epoch) + time;
}

bool addToDate(DateTimeParts& d, const QString& part, std::int64_t n) {
    if (part == u"year" || part == u"quarter" || part == u"month") {
        const std::int64_t months = part == u"year" ? n * 12 : part == u"quarter" ? n * 3 : n;
        std::int64_t total = std::int64_t(d.year) * 12 + (d.month - 1) + months;
        DateTimeParts r = d;
        r.year = int(total / 12);
        r.month = int(total % 12) + 1;
        if (r.year < 1 || r.year > 9999)
            return false;
        r.day = std::min(d.day, daysInMonth(r.year, r.month));
        d = r;
        return true;
    }
    std::int64_t unit;
    if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        unit = 86400000;
    else if (part == u"week")
        unit = 7 * 86400000LL;
    else if (part == u"hour")
        unit = 3600000;
    else if (part == u"minute")
        unit = 60000;
    else if (part == u"second")
        unit = 1000;
    else if (part == u"millisecond")
        unit = 1;
    else
        return false;
    const DateTimeParts r = fromMillis(toMillis(d) + n * unit);
    if (r.year < 1 || r.year > 9999)
        return false;
    d = r;
    return true;
}

bool dateDiff(const DateTimeParts& a, const DateTimeParts& b, const QString& part, std::int64_t& out) {
    const std::int64_t daysA = daysFromCivil(a.year, a.month, a.day);
    const std::int64_t daysB = daysFromCivil(b.year, b.month, b.day);
    if (part == u"year")
        out = b.year - a.year;
    else if (part == u"quarter")
        out = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    else if (part == u"month")
        out = (b.year * 12 + b.month) - (a.year * 12 + a.month);
    else if (part == u"day" || part == u"dayofyear" || part == u"weekday")
        out = daysB - daysA;
    else if (part == u"week") { // Sundays crossed; 1970-01-01 was a Thursday
        const auto weekStart = [](std::int64_t days) { return days - ((days + 4) % 7 + 7) % 7; };
        out = (weekStart(daysB) - weekStart(daysA)) / 7;
    } else if (part == u"hour")
        out = (daysB * 24 + b.hour) - (daysA * 24 + a.hour);
    else if (part == u"minute")
        out = (daysB * 1440 + b.hour * 60 + b.minute) - (daysA * 1440 + a.hour * 60 + a.minute);
    else if (part == u"second")
        out = (toMillis(b) / 1000) - (toMillis(a) / 1000);
    else if (part == u"millisecond")
        out = toMillis(b) - toMillis(a);
    else
        return false;
    return true;
}

bool datePart(const DateTimeParts& d, const QString& part, std::int64_t& out) {
    const std::int64_t days = daysFromCivil(d.year, d.month, d.day);
    if (part == u"year")
        out = d.year;
    else if (part == u"quarter")
        out = (d.month - 1) / 3 + 1;
    else if (part == u"month")
        out = d.month;
    else if (part == u"day")
        out = d.day;
    else if (part == u"dayofyear")
        out = days - daysFromCivil(d.year, 1, 1) + 1;
    else if (part == u"weekday") // Sunday is 1, as with SQL Server's default DATEFIRST 7
        out = ((days + 4) % 7 + 7) % 7 + 1;
    else if (part == u"week") {
        const std::int64_t jan1 = daysFromCivil(d.year, 1, 1);
        const std::int64_t jan1Weekday = ((jan1 + 4) % 7 + 7) % 7; // 0 = Sunday
        out = (days - jan1 + jan1Weekday) / 7 + 1;
    } else if (part == u"hour")
        out = d.hour;
    else if (part == u"minute")
        out = d.minute;
    else if (part == u"second")
        out = d.second;
    else if (part == u"millisecond")
        out = d.msec;
    else
        return false;
    return true;
}

QByteArray formatDateStyle(const DateTimeParts& d, int style) {
    char b[48];
    int n = -1;
    const int yy = d.year % 100;
    switch (style) {
    case 0:
    case 100: {
        const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
        n = std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", kMonths[d.month - 1], d.day, d.year, hour12,
                          d.minute, d.hour < 12 ? "AM" : "PM");
        break;
    }
    case 1:
        n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.month, d.day, yy);
        break;
    case 101:
        n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.month, d.day, d.year);
        break;
    case 2:
        n = std::snprintf(b, sizeof b, "%02d.%02d.%02d", yy, d.month, d.day);
        break;
    case 102:
        n = std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year, d.month, d.day);
        break;
    case 103:
        n = std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.day, d.month, d.year);
        break;
    case 104:
        n = std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.day, d.month, d.year);
        break;
    case 105:
        n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.day, d.month, d.year);
        break;
    case 110:
        n = std::snprintf(b, sizeof b, "%02d-%02d-%04d", d.month, d.day, d.year);
        break;
    case 8:
    case 24:
    case 108:
        n = std::snprintf(b, sizeof b, "%02d:%02d:%02d", d.hour, d.minute, d.second);
        break;
    case 11:
        n = std::snprintf(b, sizeof b, "%02d/%02d/%02d", yy, d.month, d.day);
        break;
    case 111:
        n = std::snprintf(b, sizeof b, "%04d/%02d/%02d", d.year, d.month, d.day);
        break;
    case 12:
        n = std::snprintf(b, sizeof b, "%02d%02d%02d", yy, d.month, d.day);
        break;
    case 112:
        n = std::snprintf(b, sizeof b, "%04d%02d%02d", d.year, d.month, d.day);
        break;
    case 114:
        n = std::snprintf(b, sizeof b, "%02d:%02d:%02d:%03d", d.hour, d.minute, d.second, d.msec);
        break;
    case 20:
    case 120:
        n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second);
        break;
    case 21:
    case 25:
    case 121:
        n = std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second, d.msec);
        break;
    case 23:
        n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
        break;
    case 126:
        n = std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second, d.msec);
        break;
    default:
        return QByteArray();
    }
    return QByteArray(b, n);
}

DateTimeParts localNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTimeParts d;
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = std::min(local.tm_sec, 59);
    d.msec =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return d;
}

} // namespace qadrex::tsql
