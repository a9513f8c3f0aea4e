#include "localindex.h"

#include "dataseterror.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qadrex {

namespace {

using protocol::FieldType;

QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

int findColumn(const DataTable& table, const QString& name) {
    for (qsizetype i = 0; i < table.fields.size(); ++i) {
        if (table.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Decodes one code point and advances; a malformed byte stands for itself so the order stays total.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p;
    int extra = 0;
    char32_t cp = c;
    if (c >= 0xF0 && c < 0xF8) {
        extra = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    }
    if (c < 0x80 || c >= 0xF8 || end - p <= extra) {
        ++p;
        return c;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return c;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra + 1;
    return cp;
}

int compareFolded(const unsigned char* a, const unsigned char* aEnd, const unsigned char* b,
                  const unsigned char* bEnd) {
    while (a < aEnd && b < bEnd) {
        const char32_t ca = QChar::toCaseFolded(nextCodePoint(a, aEnd));
        const char32_t cb = QChar::toCaseFolded(nextCodePoint(b, bEnd));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a < aEnd)
        return 1;
    return b < bEnd ? -1 : 0;
}

} // namespace

int compareText(QByteArrayView a, QByteArrayView b, bool caseInsensitive) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    // Skip the equal start eight bytes at a time; equal keys are common in sorted lists.
    qsizetype start = 0;
    while (start + 8 <= n) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, pa + start, 8);
        std::memcpy(&y, pb + start, 8);
        if (x != y)
            break;
        start += 8;
    }
    for (qsizetype i = start; i < n; ++i) {
        unsigned char ca = pa[i];
        unsigned char cb = pb[i];
        if (ca == cb)
            continue;
        if (!caseInsensitive) // UTF-8 byte order is code point order
            return ca < cb ? -1 : 1;
        if ((ca | cb) & 0x80) {
            // The first difference is not plain ASCII: fold whole code points from the start of
            // the one that differs (the bytes before it are equal in both texts).
            qsizetype j = i;
            while (j > 0 && ((pa[j] & 0xC0) == 0x80 || (pb[j] & 0xC0) == 0x80))
                --j;
            return compareFolded(pa + j, pa + a.size(), pb + j, pb + b.size());
        }
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareCells(const Column& column, int a, int b, bool caseInsensitive) {
    const bool nullA = column.isNull(a);
    const bool nullB = column.isNull(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (column.type()) {
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Boolean: {
        const auto x = column.intAt(a);
        const auto y = column.intAt(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime: {
        const double x = column.doubleAt(a);
        const double y = column.doubleAt(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::String:
    case FieldType::Memo:
        return compareText(column.bytesAt(a), column.bytesAt(b), caseInsensitive);
    case FieldType::Blob:
        return compareText(column.bytesAt(a), column.bytesAt(b), false);
    }
    return 0;
}

std::vector<SortKey> resolveSortKeys(const DataTable& table, const IndexDef& def) {
    QStringList descending = splitNames(def.descFields);
    std::vector<SortKey> keys;
    for (const QString& name : splitNames(def.fields)) {
        const int column = findColumn(table, name);
        if (column < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
        SortKey key;
        key.column = column;
        key.caseInsensitive = def.caseInsensitive;
        key.descending = descending.contains(name, Qt::CaseInsensitive);
        keys.push_back(key);
    }
    return keys;
}

std::vector<int> sortedRows(const DataTable& table, const std::vector<SortKey>& keys) {
    std::vector<int> rows(std::size_t(table.rowCount));
    for (int i = 0; i < table.rowCount; ++i)
        rows[std::size_t(i)] = i;
    if (keys.empty())
        return rows;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const SortKey& key : keys) {
            int c = compareCells(table.columns[std::size_t(key.column)], a, b, key.caseInsensitive);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return rows;
}

} // namespace qadrex
