// Conditional counts and sums (COUNTIF, SUMIF, COUNTIFS, SUMIFS) and VLOOKUP. A criterion given
// as an array (a range in an array formula) gives one result per element.
#include "formulalibrary.h"
#include "textinput.h"
#include "worksheet.h"

#include <QRegularExpression>
#include <cmath>

namespace qadrex {

namespace {

using Node = FormulaNode;

// "a*b?" with "~" escapes as an anchored, case-insensitive pattern.
QRegularExpression wildcardPattern(const QString& s) {
    QString rx;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'~' && i + 1 < s.size())
            rx += QRegularExpression::escape(QString(s[++i]));
        else if (s[i] == u'*')
            rx += QStringLiteral(".*");
        else if (s[i] == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(s[i]));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool hasWildcard(const QString& s) {
    return s.contains(u'*') || s.contains(u'?');
}

// A COUNTIF / SUMIF criterion.
class Criterion {
public:
    explicit Criterion(const Value& c) {
        if (c.kind == Value::Kind::Number || c.kind == Value::Kind::Bool || c.kind == Value::Kind::Empty) {
            // a reference to an empty cell counts as 0
            m_op = QStringLiteral("=");
            m_value = c.kind == Value::Kind::Empty ? Value::num(0) : c;
            return;
        }
        QString s = toText(c);
        static const char16_t* const ops[] = {u"<=", u">=", u"<>", u"<", u">", u"="};
        for (const char16_t* op : ops) {
            if (s.startsWith(QStringView(op))) {
                m_op = QString::fromUtf16(op);
                s = s.mid(m_op.size());
                break;
            }
        }
        if (m_op.isEmpty())
            m_op = QStringLiteral("=");
        m_empty = s.isEmpty();
        double d;
        if (!s.isEmpty() && (readNumberText(s, &d) || readDateText(s, &d))) {
            m_value = Value::num(d);
        } else if (s.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
                   s.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            m_value = Value::boolean(s.compare(u"TRUE", Qt::CaseInsensitive) == 0);
        } else {
            m_value = Value::str(s);
            if ((m_op == u"=" || m_op == u"<>") && hasWildcard(s)) {
                m_wild = wildcardPattern(s);
                m_useWild = true;
            }
        }
    }

    bool matches(const Value& v) const {
        const bool blank = v.kind == Value::Kind::Empty || (v.kind == Value::Kind::Text && v.text.isEmpty());
        if (m_empty && m_value.kind == Value::Kind::Text) {
            // "" and "=" match blank cells, "<>" matches cells that are not blank
            return m_op == u"<>" ? !blank : blank;
        }
        if (m_op == u"<>" && v.kind == Value::Kind::Empty)
            return true;
        if (v.kind == Value::Kind::Empty || v.isError())
            return false;
        if (m_value.kind == Value::Kind::Number) {
            double x;
            if (v.kind == Value::Kind::Number) {
                x = v.number;
            } else if (v.kind == Value::Kind::Text && m_op == u"=" && readNumberText(v.text, &x)) {
                // equality also matches numbers stored as text
            } else {
                return m_op == u"<>";
            }
            return test(x < m_value.number ? -1 : x > m_value.number ? 1 : 0);
        }
        if (m_value.kind == Value::Kind::Bool) {
            if (v.kind != Value::Kind::Bool)
                return m_op == u"<>";
            return test(compareValues(v, m_value));
        }
        if (v.kind != Value::Kind::Text)
            return m_op == u"<>";
        if (m_useWild) {
            const bool hit = m_wild.match(v.text).hasMatch();
            return m_op == u"=" ? hit : !hit;
        }
        return test(compareValues(v, m_value));
    }

private:
    QString m_op;
    Value m_value;
    bool m_empty = false;
    bool m_useWild = false;
    QRegularExpression m_wild;

    bool test(int c) const {
        if (m_op == u"=")
            return c == 0;
        if (m_op == u"<>")
            return c != 0;
        if (m_op == u"<")
            return c < 0;
        if (m_op == u">")
            return c > 0;
        if (m_op == u"<=")
            return c <= 0;
        return c >= 0;
    }
};

// One range of a conditional function with its criterion.
struct Condition {
    const Worksheet* sheet = nullptr;
    CellRect rect;
};

Value conditionRange(const Node& arg, const EvalContext& ctx, Condition* out) {
    if (arg.type != Node::Type::Ref)
        return Value::error(QStringLiteral("#VALUE!"));
    out->sheet = refSheet(arg.ref, ctx);
    if (!out->sheet)
        return Value::error(QStringLiteral("#REF!"));
    out->rect = arg.ref.rect();
    return {};
}

// Counts or sums the cells where every range meets its criterion; `sum` is null for a count.
Value countWhere(const std::vector<Condition>& ranges, const std::vector<Criterion>& criteria,
                 const Condition* sum) {
    const CellRect& first = ranges[0].rect;
    // blank cells can match, so walk every range down to the last stored row of any of them
    int stored = 0;
    for (const Condition& c : ranges)
        stored = std::max(stored, c.sheet->rowCount() - c.rect.top + 1);
    if (sum)
        stored = std::max(stored, sum->sheet->rowCount() - sum->rect.top + 1);
    const int lastRow = std::clamp(stored, 0, first.rows());
    const int cols = std::min(first.columns(), 16384);
    double total = 0;
    for (int dr = 0; dr < lastRow; ++dr)
        for (int dc = 0; dc < cols; ++dc) {
            bool hit = true;
            for (std::size_t i = 0; hit && i < ranges.size(); ++i) {
                const Value v = ranges[i].sheet->valueAt(ranges[i].rect.top + dr, ranges[i].rect.left + dc);
                if (v.kind == Value::Kind::Unsupported)
                    return Value::unsupported();
                hit = criteria[i].matches(v);
            }
            if (!hit)
                continue;
            if (!sum) {
                total += 1;
                continue;
            }
            const Value v = sum->sheet->valueAt(sum->rect.top + dr, sum->rect.left + dc);
            if (v.isError())
                return errorOf(v);
            if (v.kind == Value::Kind::Number)
                total += v.number;
        }
    // criteria like "<>x" also match the blank rows below the stored ones
    if (!sum && first.rows() > lastRow) {
        bool blanksMatch = true;
        for (const Criterion& c : criteria)
            blanksMatch = blanksMatch && c.matches(Value());
        if (blanksMatch)
            total += double(first.rows() - lastRow) * cols;
    }
    return Value::num(total);
}

// COUNTIF(range, criterion), SUMIF(range, criterion, [sum range]), COUNTIFS and SUMIFS.
Value conditional(const Node& call, const EvalContext& ctx, bool sum, bool multi) {
    std::vector<Condition> ranges;
    std::vector<Value> criteria;
    Condition sumRange;
    const std::size_t n = call.args.size();
    const std::size_t firstPair = sum && multi ? 1 : 0;
    if (firstPair == 1) {
        if (Value e = conditionRange(*call.args[0], ctx, &sumRange); e.isError())
            return e;
    }
    if ((n - firstPair) % 2 != 0 && multi)
        return Value::error(QStringLiteral("#VALUE!"));
    for (std::size_t i = firstPair; i + 1 < n; i += 2) {
        Condition c;
        if (Value e = conditionRange(*call.args[i], ctx, &c); e.isError())
            return e;
        ranges.push_back(c);
        criteria.push_back(evaluateNode(*call.args[i + 1], ctx));
        if (!multi)
            break;
    }
    if (sum && !multi) {
        sumRange = ranges[0];
        if (n == 3) {
            if (Value e = conditionRange(*call.args[2], ctx, &sumRange); e.isError())
                return e;
        }
    }
    for (const Condition& c : ranges)
        if (multi && (c.rect.rows() != ranges[0].rect.rows() || c.rect.columns() != ranges[0].rect.columns()))
            return Value::error(QStringLiteral("#VALUE!"));
    if (sum && multi &&
        (sumRange.rect.rows() != ranges[0].rect.rows() ||
         sumRange.rect.columns() != ranges[0].rect.columns()))
        return Value::error(QStringLiteral("#VALUE!"));
    return elementwise(criteria, [&](const std::vector<Value>& one) {
        std::vector<Criterion> parsed;
        for (const Value& c : one) {
            if (c.kind == Value::Kind::Error)
                return c;
            parsed.emplace_back(c);
        }
        return countWhere(ranges, parsed, sum ? &sumRange : nullptr);
    });
}

Value countIfFn(const Node& c, const EvalContext& ctx) {
    return conditional(c, ctx, false, false);
}
Value sumIfFn(const Node& c, const EvalContext& ctx) {
    return conditional(c, ctx, true, false);
}
Value countIfsFn(const Node& c, const EvalContext& ctx) {
    return conditional(c, ctx, false, true);
}
Value sumIfsFn(const Node& c, const EvalContext& ctx) {
    return conditional(c, ctx, true, true);
}

// The first column of a VLOOKUP table and the cells to the right, read lazily from a reference
// (whole columns stop at the stored rows) or from an array.
class LookupTable {
public:
    LookupTable(const Node& arg, const EvalContext& ctx) {
        if (arg.type == Node::Type::Ref) {
            m_sheet = refSheet(arg.ref, ctx);
            m_rect = arg.ref.rect();
            m_rows = m_sheet ? std::min(m_rect.rows(), std::max(0, m_sheet->rowCount() - m_rect.top + 1)) : 0;
            m_cols = m_rect.columns();
        } else {
            m_array = argArray(arg, ctx);
            m_rows = m_array.rows;
            m_cols = m_array.cols;
        }
    }
    bool badSheet() const { return m_array.kind != Value::Kind::Array && !m_sheet; }
    int rows() const { return m_rows; }
    int columns() const { return m_cols; }
    Value at(int r, int c) const {
        if (m_sheet)
            return m_sheet->valueAt(m_rect.top + r, m_rect.left + c);
        return m_array.at(r, c);
    }

private:
    const Worksheet* m_sheet = nullptr;
    CellRect m_rect;
    Value m_array;
    int m_rows = 0;
    int m_cols = 0;
};

Value vlookupFn(const Node& call, const EvalContext& ctx) {
    const LookupTable table(*call.args[1], ctx);
    if (table.badSheet())
        return Value::error(QStringLiteral("#REF!"));
    const Value colArg = toNumber(evaluateNode(*call.args[2], ctx));
    if (colArg.isError())
        return errorOf(colArg);
    const int col = int(std::trunc(colArg.number));
    if (col < 1)
        return Value::error(QStringLiteral("#VALUE!"));
    if (col > table.columns())
        return Value::error(QStringLiteral("#REF!"));
    bool approximate = true;
    if (call.args.size() > 3) {
        const Value mode = call.args[3]->type == Node::Type::Missing
                               ? Value::boolean(false)
                               : truthOf(evaluateNode(*call.args[3], ctx));
        if (mode.isError())
            return errorOf(mode);
        approximate = mode.number != 0;
    }
    const Value lookup = evaluateNode(*call.args[0], ctx);
    return elementwise({lookup}, [&](const std::vector<Value>& one) -> Value {
        Value key = one[0];
        if (key.kind == Value::Kind::Error)
            return key;
        if (key.kind == Value::Kind::Empty)
            key = Value::num(0);
        const bool wild = !approximate && key.kind == Value::Kind::Text && hasWildcard(key.text);
        const QRegularExpression pattern = wild ? wildcardPattern(key.text) : QRegularExpression();
        int found = -1;
        for (int r = 0; r < table.rows(); ++r) {
            const Value v = table.at(r, 0);
            if (v.kind == Value::Kind::Unsupported)
                return Value::unsupported();
            const bool sameKind = v.kind == key.kind;
            if (!approximate) {
                if (sameKind && (wild ? pattern.match(v.text).hasMatch() : compareValues(v, key) == 0)) {
                    found = r;
                    break;
                }
                continue;
            }
            // sorted first column: the last value not above the key, values of other kinds skipped
            if (!sameKind)
                continue;
            if (compareValues(v, key) > 0)
                break;
            found = r;
        }
        if (found < 0)
            return Value::error(QStringLiteral("#N/A"));
        return table.at(found, col - 1);
    });
}

} // namespace

void addLookupFunctions(std::vector<FunctionSpec>& out) {
    out.push_back({u"COUNTIF", 2, 2, nullptr, countIfFn});
    out.push_back({u"SUMIF", 2, 3, nullptr, sumIfFn});
    out.push_back({u"COUNTIFS", 2, 254, nullptr, countIfsFn});
    out.push_back({u"SUMIFS", 3, 255, nullptr, sumIfsFn});
    out.push_back({u"VLOOKUP", 3, 4, nullptr, vlookupFn});
}

} // namespace qadrex
