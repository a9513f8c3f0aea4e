// The worksheet functions reports use. Each follows Excel's rules for what it counts in ranges
// (cell contents) versus direct arguments (coerced values).
#include "formulaeval.h"
#include "textinput.h"
#include "worksheet.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace qadrex {

namespace {

using Node = FormulaNode;
using Visit = std::function<bool(const Value&, bool direct)>; // false stops the walk

const Value kNA = Value::error(QStringLiteral("#N/A"));

// Walks the values of one argument: cells of a reference, elements of an array, or the value.
bool walkArg(const Node& arg, const EvalContext& ctx, const Visit& visit) {
    if (arg.type == Node::Type::Ref) {
        const Worksheet* sheet = refSheet(arg.ref, ctx);
        if (!sheet)
            return visit(Value::error(QStringLiteral("#REF!")), true);
        CellRect r;
        if (!sheet->clipToStored(arg.ref.rect(), &r))
            return true;
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                if (!visit(sheet->valueAt(row, col), false))
                    return false;
        return true;
    }
    const Value v = evaluateNode(arg, ctx);
    if (v.kind == Value::Kind::Array) {
        for (const Value& e : *v.items)
            if (!visit(e, false))
                return false;
        return true;
    }
    return visit(v, true);
}

// The values of an argument as a rectangular array (references read in full).
Value argArray(const Node& arg, const EvalContext& ctx) {
    EvalContext a = ctx;
    a.array = true;
    Value v = evaluateNode(arg, a);
    if (v.kind == Value::Kind::Array)
        return v;
    Value one = Value::array(1, 1);
    one.at(0, 0) = v;
    return one;
}

Value errorOf(const Value& v) {
    return v.kind == Value::Kind::Unsupported ? Value::unsupported() : v;
}

// SUM, AVERAGE, MAX, MIN, COUNT: numbers in ranges, coerced direct arguments.
Value aggregate(const Node& call, const EvalContext& ctx, const QString& fn) {
    double sum = 0, best = 0;
    qint64 count = 0;
    Value err;
    bool failed = false;
    const bool countOnly = fn == u"COUNT";
    for (const auto& arg : call.args) {
        walkArg(*arg, ctx, [&](const Value& v, bool direct) {
            double x;
            if (v.kind == Value::Kind::Number) {
                x = v.number;
            } else if (v.isError()) {
                if (countOnly)
                    return true;
                err = errorOf(v);
                failed = true;
                return false;
            } else if (direct && v.kind == Value::Kind::Bool) {
                x = v.number;
            } else if (direct && v.kind == Value::Kind::Text) {
                const Value n = toNumber(v);
                if (n.isError()) {
                    if (countOnly)
                        return true;
                    err = n;
                    failed = true;
                    return false;
                }
                x = n.number;
            } else if (direct && v.kind == Value::Kind::Empty && arg->type == Node::Type::Missing) {
                x = 0;
            } else {
                return true;
            }
            best = count == 0 ? x : (fn == u"MAX" ? std::max(best, x) : std::min(best, x));
            sum += x;
            ++count;
            return true;
        });
        if (failed)
            return err;
    }
    if (countOnly)
        return Value::num(double(count));
    if (fn == u"SUM")
        return Value::num(sum);
    if (fn == u"AVERAGE")
        return count == 0 ? Value::error(QStringLiteral("#DIV/0!")) : Value::num(sum / double(count));
    return Value::num(count == 0 ? 0 : best);
}

// A COUNTIF / SUMIF criterion.
class Criterion {
public:
    explicit Criterion(const Value& c) {
        if (c.kind == Value::Kind::Number || c.kind == Value::Kind::Bool) {
            m_op = QStringLiteral("=");
            m_value = c;
            return;
        }
        QString s = c.kind == Value::Kind::Empty ? QString() : toText(c);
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
            if ((m_op == u"=" || m_op == u"<>") && (s.contains(u'*') || s.contains(u'?'))) {
                QString rx;
                for (qsizetype i = 0; i < s.size(); ++i) {
                    if (s[i] == u'~' && i + 1 < s.size()) {
                        rx += QRegularExpression::escape(QString(s[++i]));
                    } else if (s[i] == u'*') {
                        rx += QStringLiteral(".*");
                    } else if (s[i] == u'?') {
                        rx += u'.';
                    } else {
                        rx += QRegularExpression::escape(QString(s[i]));
                    }
                }
                m_wild = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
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

Value countSumIf(const Node& call, const EvalContext& ctx, bool sum) {
    const std::size_t n = call.args.size();
    if (n < 2 || n > (sum ? 3u : 2u) || call.args[0]->type != Node::Type::Ref)
        return n >= 2 && n <= 3 ? Value::error(QStringLiteral("#VALUE!")) : Value::unsupported();
    const FormulaRef& ref = call.args[0]->ref;
    const Worksheet* sheet = refSheet(ref, ctx);
    if (!sheet)
        return Value::error(QStringLiteral("#REF!"));
    const Value crit = evaluateNode(*call.args[1], ctx);
    if (crit.isError())
        return errorOf(crit);
    const Criterion criterion(crit);
    const CellRect r = ref.rect();
    const Worksheet* sumSheet = sheet;
    int sumTop = r.top, sumLeft = r.left;
    if (sum && n == 3) {
        if (call.args[2]->type != Node::Type::Ref)
            return Value::error(QStringLiteral("#VALUE!"));
        sumSheet = refSheet(call.args[2]->ref, ctx);
        if (!sumSheet)
            return Value::error(QStringLiteral("#REF!"));
        sumTop = call.args[2]->ref.rect().top;
        sumLeft = call.args[2]->ref.rect().left;
    }
    // blank cells can match, so walk the whole range up to the stored rows
    const int lastRow = std::min(r.bottom, std::max(sheet->rowCount(), r.top));
    const int lastCol = std::min(r.right, r.left + 16383);
    double total = 0;
    for (int row = r.top; row <= lastRow; ++row)
        for (int col = r.left; col <= lastCol; ++col) {
            if (!criterion.matches(sheet->valueAt(row, col)))
                continue;
            if (!sum) {
                total += 1;
                continue;
            }
            const Value v = sumSheet->valueAt(sumTop + row - r.top, sumLeft + col - r.left);
            if (v.isError())
                return errorOf(v);
            if (v.kind == Value::Kind::Number)
                total += v.number;
        }
    // a criterion like "<>x" also matches the blank rows below the stored ones
    if (!sum && r.bottom > lastRow && criterion.matches(Value()))
        total += double(r.bottom - lastRow) * (lastCol - r.left + 1);
    return Value::num(total);
}

double excelRound(double x, int digits) {
    const double f = std::pow(10.0, digits);
    const double y = std::fabs(x) * f;
    double fl = std::floor(y);
    // texts like 2.675 are stored a hair below the half; Excel rounds them up
    if (y - fl >= 0.5 - (y * 1e-14 + 1e-15))
        fl += 1;
    const double r = fl / f;
    return x < 0 ? -r : r;
}

Value numberArg(const Node& call, std::size_t i, const EvalContext& ctx, double fallback) {
    if (i >= call.args.size() || call.args[i]->type == Node::Type::Missing)
        return Value::num(fallback);
    return toNumber(evaluateNode(*call.args[i], ctx));
}

Value textFunction(const Node& call, const EvalContext& ctx, const QString& fn) {
    if (call.args.empty())
        return Value::unsupported();
    const Value v = evaluateNode(*call.args[0], ctx);
    if (v.isError())
        return errorOf(v);
    const QString s = toText(v);
    if (fn == u"LEN")
        return call.args.size() == 1 ? Value::num(double(s.size())) : Value::unsupported();
    if (fn == u"MID") {
        if (call.args.size() != 3)
            return Value::unsupported();
        const Value start = numberArg(call, 1, ctx, 1), count = numberArg(call, 2, ctx, 0);
        if (start.isError())
            return errorOf(start);
        if (count.isError())
            return errorOf(count);
        if (start.number < 1 || count.number < 0)
            return Value::error(QStringLiteral("#VALUE!"));
        return Value::str(s.mid(qsizetype(start.number) - 1, qsizetype(count.number)));
    }
    if (call.args.size() > 2)
        return Value::unsupported();
    const Value count = numberArg(call, 1, ctx, 1);
    if (count.isError())
        return errorOf(count);
    if (count.number < 0)
        return Value::error(QStringLiteral("#VALUE!"));
    const auto k = qsizetype(count.number);
    return Value::str(fn == u"LEFT" ? s.left(k) : s.right(k));
}

Value sumProduct(const Node& call, const EvalContext& ctx) {
    if (call.args.empty())
        return Value::unsupported();
    std::vector<Value> arrays;
    for (const auto& arg : call.args) {
        Value a = argArray(*arg, ctx);
        if (!arrays.empty() && (a.rows != arrays[0].rows || a.cols != arrays[0].cols))
            return Value::error(QStringLiteral("#VALUE!"));
        arrays.push_back(std::move(a));
    }
    double total = 0;
    const std::size_t n = arrays[0].items->size();
    for (std::size_t i = 0; i < n; ++i) {
        double p = 1;
        for (const Value& a : arrays) {
            const Value& e = (*a.items)[i];
            if (e.isError())
                return errorOf(e);
            p *= e.kind == Value::Kind::Number ? e.number : 0.0;
        }
        total += p;
    }
    return Value::num(total);
}

Value truthOf(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Number:
    case Value::Kind::Bool:
        return Value::boolean(v.number != 0);
    case Value::Kind::Empty:
        return Value::boolean(false);
    case Value::Kind::Text:
        if (v.text.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return Value::boolean(true);
        if (v.text.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return Value::boolean(false);
        return Value::error(QStringLiteral("#VALUE!"));
    default:
        return v;
    }
}

Value ifFunction(const Node& call, const EvalContext& ctx) {
    const std::size_t n = call.args.size();
    if (n < 1 || n > 3)
        return Value::unsupported();
    const Value cond = evaluateNode(*call.args[0], ctx);
    auto branch = [&](bool yes) -> Value {
        const std::size_t i = yes ? 1 : 2;
        if (i >= n)
            return yes ? Value::boolean(true) : Value::boolean(false);
        if (call.args[i]->type == Node::Type::Missing)
            return Value::num(0);
        return evaluateNode(*call.args[i], ctx);
    };
    if (cond.kind != Value::Kind::Array) {
        const Value t = truthOf(cond);
        if (t.isError())
            return errorOf(t);
        return branch(t.number != 0);
    }
    const Value yes = branch(true), no = branch(false);
    Value out = Value::array(cond.rows, cond.cols);
    for (int r = 0; r < cond.rows; ++r)
        for (int c = 0; c < cond.cols; ++c) {
            const Value t = truthOf(cond.at(r, c));
            if (t.isError()) {
                out.at(r, c) = t;
                continue;
            }
            const Value& pick = t.number != 0 ? yes : no;
            if (pick.kind != Value::Kind::Array)
                out.at(r, c) = pick;
            else
                out.at(r, c) = r < pick.rows && c < pick.cols
                                   ? pick.at(pick.rows == 1 ? 0 : r, pick.cols == 1 ? 0 : c)
                                   : kNA;
        }
    return out;
}

} // namespace

Value callFunction(const FormulaNode& call, const EvalContext& ctx) {
    const QString& fn = call.text;
    if (fn == u"SUM" || fn == u"AVERAGE" || fn == u"MAX" || fn == u"MIN" || fn == u"COUNT")
        return call.args.empty() ? Value::unsupported() : aggregate(call, ctx, fn);
    if (fn == u"COUNTA") {
        double count = 0;
        for (const auto& arg : call.args)
            walkArg(*arg, ctx, [&](const Value& v, bool direct) {
                if (v.kind != Value::Kind::Empty || (direct && arg->type != Node::Type::Missing))
                    count += 1;
                return true;
            });
        return Value::num(count);
    }
    if (fn == u"COUNTIF")
        return countSumIf(call, ctx, false);
    if (fn == u"SUMIF")
        return countSumIf(call, ctx, true);
    if (fn == u"SUMPRODUCT")
        return sumProduct(call, ctx);
    if (fn == u"IF")
        return ifFunction(call, ctx);
    if (fn == u"ROUND" || fn == u"INT" || fn == u"ABS") {
        const std::size_t want = fn == u"ROUND" ? 2 : 1;
        if (call.args.size() != want)
            return Value::unsupported();
        const Value x = toNumber(evaluateNode(*call.args[0], ctx));
        if (x.isError())
            return errorOf(x);
        if (fn == u"INT")
            return Value::num(std::floor(x.number));
        if (fn == u"ABS")
            return Value::num(std::fabs(x.number));
        const Value d = numberArg(call, 1, ctx, 0);
        if (d.isError())
            return errorOf(d);
        return Value::num(excelRound(x.number, int(std::trunc(d.number))));
    }
    if (fn == u"LEN" || fn == u"LEFT" || fn == u"RIGHT" || fn == u"MID")
        return textFunction(call, ctx, fn);
    if (fn == u"CONCATENATE") {
        QString out;
        for (const auto& arg : call.args) {
            const Value v = evaluateNode(*arg, ctx);
            if (v.isError())
                return errorOf(v);
            out += toText(v);
        }
        return Value::str(out);
    }
    return Value::unsupported();
}

} // namespace qadrex
