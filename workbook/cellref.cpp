#include "cellref.h"

#include <algorithm>

namespace qadrex {

QString columnLetters(int column) {
    if (column < 1 || column > kMaxColumns)
        return {};
    QString out;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        out.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

int columnNumber(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 1;
        else
            return 0;
        n = n * 26 + v;
    }
    return n <= kMaxColumns ? n : 0;
}

bool parseCellAddress(QStringView text, int* row, int* col) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'$')
        ++i;
    const qsizetype letterStart = i;
    while (i < n && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    const int c = columnNumber(text.mid(letterStart, i - letterStart));
    if (c == 0)
        return false;
    if (i < n && text[i] == u'$')
        ++i;
    const qsizetype digitStart = i;
    qint64 r = 0;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9' && i - digitStart < 8) {
        r = r * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i != n || i == digitStart || r < 1 || r > kMaxRows)
        return false;
    *row = int(r);
    *col = c;
    return true;
}

namespace {

// "A" or "$A" of a whole-column address; 0 when it is not one.
int columnPart(QStringView text) {
    if (text.startsWith(u'$'))
        text = text.mid(1);
    for (QChar ch : text)
        if (!ch.isLetter() || ch.unicode() >= 128)
            return 0;
    return columnNumber(text);
}

// "3" or "$3" of a whole-row address; 0 when it is not one.
int rowPart(QStringView text) {
    if (text.startsWith(u'$'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 7)
        return 0;
    int r = 0;
    for (QChar ch : text) {
        if (ch.unicode() < u'0' || ch.unicode() > u'9')
            return 0;
        r = r * 10 + (ch.unicode() - u'0');
    }
    return r <= kMaxRows ? r : 0;
}

} // namespace

bool parseRangeAddress(QStringView text, CellRect* rect) {
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    int r1, c1, r2, c2;
    if (colon > 0) {
        // whole columns "A:C" and whole rows "3:5"
        const QStringView first = text.left(colon), last = text.mid(colon + 1);
        if (const int a = columnPart(first), b = columnPart(last); a > 0 && b > 0) {
            *rect = {1, std::min(a, b), kMaxRows, std::max(a, b)};
            return true;
        }
        if (const int a = rowPart(first), b = rowPart(last); a > 0 && b > 0) {
            *rect = {std::min(a, b), 1, std::max(a, b), kMaxColumns};
            return true;
        }
    }
    if (colon < 0) {
        if (!parseCellAddress(text, &r1, &c1))
            return false;
        *rect = {r1, c1, r1, c1};
        return true;
    }
    if (!parseCellAddress(text.left(colon), &r1, &c1) || !parseCellAddress(text.mid(colon + 1), &r2, &c2))
        return false;
    *rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

QString rectAddress(const CellRect& rect) {
    QString a = columnLetters(rect.left) + QString::number(rect.top);
    if (rect.isSingleCell())
        return a;
    return a + u':' + columnLetters(rect.right) + QString::number(rect.bottom);
}

} // namespace qadrex
