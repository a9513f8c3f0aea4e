#include "text.h"

#include <QList>

namespace qadrex {

QString GetPart(const QString& text, const QString& separator, int n) {
    if (text.isEmpty() || n < 1) {
        return {};
    }
    if (separator.isEmpty()) {
        // Without a separator the whole text is the only piece.
        return n == 1 ? text : QString();
    }
    QString work = text;
    if (!work.endsWith(separator)) {
        work += separator;
    }
    qsizetype start = 0;
    for (int piece = 1;; ++piece) {
        const qsizetype end = work.indexOf(separator, start);
        if (end < 0) {
            return {};
        }
        if (piece == n) {
            return work.mid(start, end - start);
        }
        start = end + separator.size();
    }
}

QString GetBetween(const QString& text, const QString& open, const QString& close, int n) {
    // Empty markers would match without consuming text and never let the scan advance.
    if (open.isEmpty() || close.isEmpty() || n < 1) {
        return {};
    }
    qsizetype from = 0;
    for (int pair = 1;; ++pair) {
        const qsizetype o = text.indexOf(open, from);
        if (o < 0) {
            return {};
        }
        const qsizetype inner = o + open.size();
        const qsizetype c = text.indexOf(close, inner);
        if (c < 0) {
            return {};
        }
        if (pair == n) {
            return text.mid(inner, c - inner);
        }
        from = c + close.size();
    }
}

QString QuoteSql(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString StripControlChars(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch != QLatin1Char('\t') && ch != QLatin1Char('\n') && ch != QLatin1Char('\r') &&
            ch != QLatin1Char('"')) {
            out += ch;
        }
    }
    // Trim as the original toolkit does: every character up to the blank counts as space.
    qsizetype first = 0;
    qsizetype last = out.size();
    while (first < last && out.at(first).unicode() <= ' ') {
        ++first;
    }
    while (last > first && out.at(last - 1).unicode() <= ' ') {
        --last;
    }
    return out.mid(first, last - first);
}

int CountOccurrences(const QString& text, const QString& pattern, bool ignoreCase) {
    const QString work = ignoreCase ? text.toUpper() : text;
    const QString pat = ignoreCase ? pattern.toUpper() : pattern;
    if (work == pat) {
        return 1;
    }
    if (pat.isEmpty()) {
        return 0;
    }
    // Cutting out the leftmost match again and again, done in one pass: the leftmost match is
    // the one that ends first, and what lies left of a cut never holds a match, so a stack of
    // the characters kept so far sees every match the moment its last character arrives.
    int count = 0;
    QString kept;
    kept.reserve(work.size());
    for (const QChar ch : work) {
        kept += ch;
        if (kept.endsWith(pat)) {
            kept.chop(pat.size());
            ++count;
        }
    }
    return count;
}

namespace {

// Parenthesis depth before each character; parentheses inside '...' literals do not count.
QList<int> depthMap(const QString& sql) {
    QList<int> depth(sql.size(), 0);
    int level = 0;
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        depth[i] = level;
        if (ch == QLatin1Char('\'')) {
            inLiteral = !inLiteral;
        } else if (!inLiteral && ch == QLatin1Char('(')) {
            ++level;
        } else if (!inLiteral && ch == QLatin1Char(')') && level > 0) {
            --level;
        }
    }
    return depth;
}

// Last occurrence of word at or after from that lies outside every parenthesis, -1 when none.
qsizetype lastOutside(const QString& sql, const QList<int>& depth, const QString& word, qsizetype from,
                      Qt::CaseSensitivity cs) {
    for (qsizetype at = sql.lastIndexOf(word, -1, cs); at >= from;
         at = at > 0 ? sql.lastIndexOf(word, at - 1, cs) : -1) {
        if (depth.at(at) == 0) {
            return at;
        }
    }
    return -1;
}

} // namespace

QString ExtractWhere(const QString& sql) {
    // The condition of the outermost query: a "where" (any case) outside all parentheses, up to
    // the last lower-case "order" after it that is outside them too. Counting depth instead of
    // pairing the last "(" and ")" keeps sub-queries and in-lists after the condition apart.
    static const QString kWhere = QStringLiteral("where");
    const QList<int> depth = depthMap(sql);
    const qsizetype where = lastOutside(sql, depth, kWhere, 0, Qt::CaseInsensitive);
    if (where < 0) {
        return {};
    }
    const qsizetype start = where + kWhere.size();
    const qsizetype order = lastOutside(sql, depth, QStringLiteral("order"), start, Qt::CaseSensitive);
    return order >= 0 ? sql.mid(start, order - start) : sql.mid(start);
}

QString FormatVersion(const QString& version) {
    const QString a = GetPart(version, QStringLiteral("."), 1);
    const QString b = GetPart(version, QStringLiteral("."), 2);
    const QString c = GetPart(version, QStringLiteral("."), 3);
    const QString d = GetPart(version, QStringLiteral("."), 4);
    bool ok = false;
    int major = a.trimmed().toInt(&ok);
    if (!ok) {
        major = 0;
    }
    const QString tail = b + QLatin1Char('.') + c + d;
    if (major >= 65 && major <= 97) {
        return QChar(major) + tail;
    }
    return tail;
}

QString ColumnLetters(int n) {
    if (n <= 64 || n > 766) {
        return {};
    }
    if (n <= 90) {
        return QString(QChar(n));
    }
    return QString(QChar((n - 65) / 26 + 64)) + QChar((n - 65) % 26 + 65);
}

QString FileNameOf(const QString& path, bool keepExtension) {
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    if (!keepExtension) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            name.truncate(dot);
        }
    }
    return name;
}

} // namespace qadrex
