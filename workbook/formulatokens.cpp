#include "formulatokens.h"

#include <algorithm>
#include <charconv>

namespace qadrex {

namespace {

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
bool isNameChar(QChar c) {
    return isAsciiLetter(c) || isDigit(c) || c == u'_' || c == u'.' ||
           (c.unicode() >= 0x80 && c.isLetterOrNumber());
}

// Reads "$A$1" at i; returns the length read, 0 when there is no cell address there.
qsizetype readPoint(const QString& s, qsizetype i, RefPoint* p) {
    const qsizetype start = i, n = s.size();
    p->absCol = i < n && s[i] == u'$';
    if (p->absCol)
        ++i;
    const qsizetype ls = i;
    while (i < n && isAsciiLetter(s[i]) && i - ls < 4)
        ++i;
    if (i == ls || i - ls > 3)
        return 0;
    const int col = columnNumber(QStringView(s).mid(ls, i - ls));
    if (col == 0)
        return 0;
    p->absRow = i < n && s[i] == u'$';
    if (p->absRow)
        ++i;
    const qsizetype ds = i;
    qint64 row = 0;
    while (i < n && isDigit(s[i]) && i - ds < 8) {
        row = row * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (i == ds || row < 1 || row > kMaxRows)
        return 0;
    p->row = int(row);
    p->col = col;
    return i - start;
}

bool followedByName(const QString& s, qsizetype i) {
    return i < s.size() && (isNameChar(s[i]) || s[i] == u'(' || s[i] == u'$');
}

} // namespace

CellRect FormulaRef::rect() const {
    if (!isRange)
        return {a.row, a.col, a.row, a.col};
    return {std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row), std::max(a.col, b.col)};
}

std::vector<FormulaToken> tokenizeFormula(const QString& s) {
    std::vector<FormulaToken> out;
    const qsizetype n = s.size();
    qsizetype i = (n > 0 && s[0] == u'=') ? 1 : 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        FormulaToken t;
        t.pos = i;
        if (c == u'"') {
            QString v;
            ++i;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        v += u'"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                v += s[i++];
            }
            if (i < n)
                ++i; // closing quote; an unterminated string runs to the end
            t.type = FormulaToken::Type::String;
            t.text = v;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            qsizetype j = i;
            while (j < n && (isDigit(s[j]) || s[j] == u'.'))
                ++j;
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k]))
                        ++k;
                    j = k;
                }
            }
            const QByteArray num = QStringView(s).mid(i, j - i).toLatin1();
            double v = 0;
            const auto res = std::from_chars(num.data(), num.data() + num.size(), v);
            t.type = res.ec == std::errc() && res.ptr == num.data() + num.size() ? FormulaToken::Type::Number
                                                                                 : FormulaToken::Type::Other;
            t.number = v;
            i = j;
        } else if (c == u'#') {
            qsizetype j = i + 1;
            while (j < n && (isAsciiLetter(s[j]) || s[j] == u'/' || isDigit(s[j])))
                ++j;
            if (j < n && (s[j] == u'!' || s[j] == u'?'))
                ++j;
            t.type = FormulaToken::Type::Error;
            t.text = s.mid(i, j - i).toUpper();
            i = j;
        } else if (isAsciiLetter(c) || c == u'$' || c == u'_' || c == u'\'' ||
                   (c.unicode() >= 0x80 && isNameChar(c))) {
            // optional sheet prefix, then a cell or range address, else a name or function
            qsizetype j = i;
            QString sheet;
            if (c == u'\'') {
                qsizetype k = i + 1;
                QString name;
                while (k < n) {
                    if (s[k] == u'\'') {
                        if (k + 1 < n && s[k + 1] == u'\'') {
                            name += u'\'';
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    name += s[k++];
                }
                if (k + 1 < n && s[k] == u'\'' && s[k + 1] == u'!') {
                    sheet = name;
                    j = k + 2;
                } else {
                    t.type = FormulaToken::Type::Other;
                    i = n;
                    t.len = i - t.pos;
                    out.push_back(t);
                    break;
                }
            } else if (c != u'$') {
                qsizetype k = i;
                while (k < n && isNameChar(s[k]))
                    ++k;
                if (k < n && s[k] == u'!') {
                    sheet = s.mid(i, k - i);
                    j = k + 1;
                }
            }
            RefPoint a, b;
            const qsizetype la = readPoint(s, j, &a);
            bool isRef = false;
            qsizetype end = j;
            bool isRange = false;
            if (la > 0) {
                end = j + la;
                if (end < n && s[end] == u':') {
                    const qsizetype lb = readPoint(s, end + 1, &b);
                    if (lb > 0 && !followedByName(s, end + 1 + lb)) {
                        isRange = true;
                        end = end + 1 + lb;
                    }
                }
                isRef = isRange || !followedByName(s, end);
            }
            if (isRef) {
                t.type = FormulaToken::Type::Ref;
                t.ref.sheet = sheet;
                t.ref.a = a;
                t.ref.b = isRange ? b : a;
                t.ref.isRange = isRange;
                i = end;
            } else if (!sheet.isEmpty() || c == u'$') {
                t.type = FormulaToken::Type::Other; // whole-column references and the like
                i = std::max(j, i + 1);
                while (i < n && (isNameChar(s[i]) || s[i] == u'$' || s[i] == u':'))
                    ++i;
            } else {
                qsizetype k = i;
                while (k < n && isNameChar(s[k]))
                    ++k;
                const QString name = s.mid(i, k - i).toUpper();
                qsizetype p = k;
                while (p < n && s[p].isSpace())
                    ++p;
                if (p < n && s[p] == u'(') {
                    t.type = FormulaToken::Type::Func;
                } else if (name == u"TRUE" || name == u"FALSE") {
                    t.type = FormulaToken::Type::Bool;
                    t.number = name == u"TRUE" ? 1 : 0;
                } else {
                    t.type = FormulaToken::Type::Name;
                }
                t.text = name;
                i = k;
            }
        } else {
            t.type = FormulaToken::Type::Op;
            switch (c.unicode()) {
            case u'(':
                t.type = FormulaToken::Type::LParen;
                break;
            case u')':
                t.type = FormulaToken::Type::RParen;
                break;
            case u',':
                t.type = FormulaToken::Type::Comma;
                break;
            case u'+':
            case u'-':
            case u'*':
            case u'/':
            case u'^':
            case u'&':
            case u'=':
            case u'%':
                break;
            case u'<':
            case u'>':
                if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                    t.text = s.mid(i, 2);
                    i += 2;
                    t.len = 2;
                    out.push_back(t);
                    continue;
                }
                break;
            default:
                t.type = FormulaToken::Type::Other;
            }
            t.text = QString(c);
            ++i;
        }
        t.len = i - t.pos;
        out.push_back(std::move(t));
    }
    return out;
}

QString refText(const FormulaRef& ref) {
    QString out;
    if (!ref.sheet.isEmpty()) {
        bool plain = true;
        for (QChar ch : ref.sheet)
            plain = plain && isNameChar(ch);
        if (plain && !isDigit(ref.sheet[0]))
            out += ref.sheet;
        else
            out += u'\'' + QString(ref.sheet).replace(u'\'', QStringLiteral("''")) + u'\'';
        out += u'!';
    }
    auto point = [&out](const RefPoint& p) {
        if (p.absCol)
            out += u'$';
        out += columnLetters(p.col);
        if (p.absRow)
            out += u'$';
        out += QString::number(p.row);
    };
    point(ref.a);
    if (ref.isRange) {
        out += u':';
        point(ref.b);
    }
    return out;
}

QString rewriteFormulaRefs(const QString& formula, const std::function<RefEdit(const FormulaRef&)>& edit) {
    const auto tokens = tokenizeFormula(formula);
    QString out;
    qsizetype copied = 0;
    bool changed = false;
    for (const auto& t : tokens) {
        if (t.type != FormulaToken::Type::Ref)
            continue;
        const RefEdit e = edit(t.ref);
        if (e.action == RefEdit::Action::Keep)
            continue;
        out += QStringView(formula).mid(copied, t.pos - copied);
        out += e.action == RefEdit::Action::Invalid ? QStringLiteral("#REF!") : refText(e.ref);
        copied = t.pos + t.len;
        changed = true;
    }
    if (!changed)
        return formula;
    out += QStringView(formula).mid(copied);
    return out;
}

QString normalizeFormula(const QString& formula) {
    const auto tokens = tokenizeFormula(formula);
    QString out;
    qsizetype copied = 0;
    for (const auto& t : tokens) {
        QString repl;
        if (t.type == FormulaToken::Type::Func || t.type == FormulaToken::Type::Bool)
            repl = t.text;
        else if (t.type == FormulaToken::Type::Ref)
            repl = refText(t.ref);
        else
            continue;
        if (QStringView(formula).mid(t.pos, t.len) == repl)
            continue;
        out += QStringView(formula).mid(copied, t.pos - copied);
        out += repl;
        copied = t.pos + t.len;
    }
    if (copied == 0)
        return formula;
    out += QStringView(formula).mid(copied);
    return out;
}

QString shiftFormula(const QString& formula, int dRow, int dCol) {
    if (dRow == 0 && dCol == 0)
        return formula;
    return rewriteFormulaRefs(formula, [dRow, dCol](const FormulaRef& r) {
        RefEdit e;
        e.ref = r;
        auto move = [&](RefPoint& p) {
            if (!p.absRow)
                p.row += dRow;
            if (!p.absCol)
                p.col += dCol;
            return p.row >= 1 && p.row <= kMaxRows && p.col >= 1 && p.col <= kMaxColumns;
        };
        bool ok = move(e.ref.a);
        if (e.ref.isRange)
            ok = move(e.ref.b) && ok;
        else
            e.ref.b = e.ref.a;
        const bool same = e.ref.a.row == r.a.row && e.ref.a.col == r.a.col && e.ref.b.row == r.b.row &&
                          e.ref.b.col == r.b.col;
        e.action = !ok ? RefEdit::Action::Invalid : same ? RefEdit::Action::Keep : RefEdit::Action::Replace;
        return e;
    });
}

} // namespace qadrex
