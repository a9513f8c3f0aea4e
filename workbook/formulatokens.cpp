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

// Reads whole columns "A:C" or "$A:$C" at i; returns the length read, 0 when there are none.
qsizetype readColumns(const QString& s, qsizetype i, RefPoint* a, RefPoint* b) {
    const qsizetype start = i, n = s.size();
    auto column = [&](RefPoint* p) {
        p->absCol = i < n && s[i] == u'$';
        if (p->absCol)
            ++i;
        const qsizetype ls = i;
        while (i < n && isAsciiLetter(s[i]) && i - ls < 4)
            ++i;
        p->col = i - ls <= 3 ? columnNumber(QStringView(s).mid(ls, i - ls)) : 0;
        return p->col > 0;
    };
    if (!column(a) || i >= n || s[i] != u':')
        return 0;
    ++i;
    if (!column(b) || followedByName(s, i) || (i < n && isDigit(s[i])))
        return 0;
    a->row = 1;
    b->row = kMaxRows;
    a->absRow = b->absRow = false;
    return i - start;
}

// Reads whole rows "3:5" or "$3:$5" at i; returns the length read, 0 when there are none.
qsizetype readRows(const QString& s, qsizetype i, RefPoint* a, RefPoint* b) {
    const qsizetype start = i, n = s.size();
    auto row = [&](RefPoint* p) {
        p->absRow = i < n && s[i] == u'$';
        if (p->absRow)
            ++i;
        const qsizetype ds = i;
        qint64 r = 0;
        while (i < n && isDigit(s[i]) && i - ds < 8)
            r = r * 10 + (s[i++].unicode() - u'0');
        p->row = int(r);
        return i > ds && r >= 1 && r <= kMaxRows;
    };
    if (!row(a) || i >= n || s[i] != u':')
        return 0;
    ++i;
    if (!row(b) || followedByName(s, i) || (i < n && (isDigit(s[i]) || s[i] == u'.')))
        return 0;
    a->col = 1;
    b->col = kMaxColumns;
    a->absCol = b->absCol = false;
    return i - start;
}

} // namespace

bool isFormulaSpace(QChar c) {
    // Excel takes blanks and line breaks between the parts of a formula, nothing else
    return c == u' ' || c == u'\n';
}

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
        if (isFormulaSpace(c)) {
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
            // an unterminated string runs to the end and makes the formula unreadable
            t.type = i < n ? FormulaToken::Type::String : FormulaToken::Type::Other;
            if (i < n)
                ++i;
            t.text = v;
        } else if (RefPoint a, b; isDigit(c) && readRows(s, i, &a, &b) > 0) {
            t.type = FormulaToken::Type::Ref;
            t.ref.a = a;
            t.ref.b = b;
            t.ref.isRange = true;
            t.ref.wholeRows = true;
            i += readRows(s, i, &a, &b);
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
            RefPoint wa, wb;
            qsizetype whole = 0;
            bool wholeRows = false;
            if (!isRef) {
                whole = readColumns(s, j, &wa, &wb);
                if (whole == 0 && (!sheet.isEmpty() || c == u'$')) {
                    whole = readRows(s, j, &wa, &wb);
                    wholeRows = whole > 0;
                }
            }
            if (isRef || whole > 0) {
                t.type = FormulaToken::Type::Ref;
                t.ref.sheet = sheet;
                t.ref.a = isRef ? a : wa;
                t.ref.b = isRef ? (isRange ? b : a) : wb;
                t.ref.isRange = isRange || whole > 0;
                t.ref.wholeColumns = whole > 0 && !wholeRows;
                t.ref.wholeRows = wholeRows;
                i = isRef ? end : j + whole;
            } else if (!sheet.isEmpty() || c == u'$') {
                t.type = FormulaToken::Type::Other; // a sheet or "$" not followed by an address
                i = std::max(j, i + 1);
                while (i < n && (isNameChar(s[i]) || s[i] == u'$' || s[i] == u':'))
                    ++i;
            } else {
                qsizetype k = i;
                while (k < n && isNameChar(s[k]))
                    ++k;
                const QString name = s.mid(i, k - i).toUpper();
                // a function's "(" follows its name directly; "SUM (" would be a name and a group
                if (k < n && s[k] == u'(') {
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
            case u'{':
                t.type = FormulaToken::Type::LBrace;
                break;
            case u'}':
                t.type = FormulaToken::Type::RBrace;
                break;
            case u';':
                t.type = FormulaToken::Type::Semicolon;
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
    auto point = [&out, &ref](const RefPoint& p) {
        if (!ref.wholeRows) {
            if (p.absCol)
                out += u'$';
            out += columnLetters(p.col);
        }
        if (!ref.wholeColumns) {
            if (p.absRow)
                out += u'$';
            out += QString::number(p.row);
        }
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
            if (!p.absRow && !r.wholeColumns)
                p.row += dRow;
            if (!p.absCol && !r.wholeRows)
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
