// The worksheet functions reports use, looked up by name. Each follows Excel's rules for what it
// counts in ranges (cell contents) versus direct arguments (coerced values).
#include "formulalibrary.h"
#include "workbook.h"
#include "worksheet.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace qadrex {

namespace {

using Node = FormulaNode;
using Visit = std::function<bool(const Value&, bool direct)>; // false stops the walk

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
                if (countOnly && v.kind == Value::Kind::Error)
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

Value sumFn(const Node& c, const EvalContext& ctx) {
    return aggregate(c, ctx, QStringLiteral("SUM"));
}
Value averageFn(const Node& c, const EvalContext& ctx) {
    return aggregate(c, ctx, QStringLiteral("AVERAGE"));
}
Value maxFn(const Node& c, const EvalContext& ctx) {
    return aggregate(c, ctx, QStringLiteral("MAX"));
}
Value minFn(const Node& c, const EvalContext& ctx) {
    return aggregate(c, ctx, QStringLiteral("MIN"));
}
Value countFn(const Node& c, const EvalContext& ctx) {
    return aggregate(c, ctx, QStringLiteral("COUNT"));
}

Value countaFn(const Node& call, const EvalContext& ctx) {
    double count = 0;
    for (const auto& arg : call.args)
        walkArg(*arg, ctx, [&](const Value& v, bool direct) {
            if (v.kind != Value::Kind::Empty || (direct && arg->type != Node::Type::Missing))
                count += 1;
            return true;
        });
    return Value::num(count);
}

// AND, OR: logicals and numbers in ranges and arrays, coerced direct arguments; texts in ranges
// are skipped; no logical value at all gives #VALUE!.
Value logicalFn(const Node& call, const EvalContext& ctx, bool all) {
    bool any = false, result = all;
    Value err;
    for (const auto& arg : call.args) {
        const bool stopped = !walkArg(*arg, ctx, [&](const Value& v, bool direct) {
            Value t;
            if (v.kind == Value::Kind::Number || v.kind == Value::Kind::Bool)
                t = Value::boolean(v.number != 0);
            else if (v.isError())
                t = errorOf(v);
            else if (direct && v.kind == Value::Kind::Text)
                t = truthOf(v);
            else
                return true;
            if (t.isError()) {
                err = t;
                return false;
            }
            any = true;
            result = all ? result && t.number != 0 : result || t.number != 0;
            return true;
        });
        if (stopped)
            return err;
    }
    return any ? Value::boolean(result) : Value::error(QStringLiteral("#VALUE!"));
}

Value andFn(const Node& c, const EvalContext& ctx) {
    return logicalFn(c, ctx, true);
}
Value orFn(const Node& c, const EvalContext& ctx) {
    return logicalFn(c, ctx, false);
}

// SUBTOTAL(function, references...): 1-11 count hidden rows, 101-111 leave them out; cells that
// hold a SUBTOTAL themselves are left out so that nested subtotals are not counted twice.
Value subtotalFn(const Node& call, const EvalContext& ctx) {
    const Value f = toNumber(evaluateNode(*call.args[0], ctx));
    if (f.isError())
        return errorOf(f);
    const int code = int(std::trunc(f.number));
    const int fn = code > 100 ? code - 100 : code;
    if (fn < 1 || fn > 11 || (code > 11 && code < 101) || code > 111)
        return Value::error(QStringLiteral("#VALUE!"));
    std::vector<double> xs;
    double nonEmpty = 0;
    for (std::size_t i = 1; i < call.args.size(); ++i) {
        const Node& arg = *call.args[i];
        if (arg.type != Node::Type::Ref)
            return Value::error(QStringLiteral("#VALUE!"));
        const Worksheet* sheet = refSheet(arg.ref, ctx);
        if (!sheet)
            return Value::error(QStringLiteral("#REF!"));
        CellRect r;
        if (!sheet->clipToStored(arg.ref.rect(), &r))
            continue;
        for (int row = r.top; row <= r.bottom; ++row) {
            if (code > 100 && sheet->rowAt(row).height == 0)
                continue;
            for (int col = r.left; col <= r.right; ++col) {
                const Cell* cell = sheet->cellAt(row, col);
                if (!cell || cell->kind == CellKind::Empty)
                    continue;
                if (cell->kind == CellKind::Formula && cell->text.contains(QStringLiteral("SUBTOTAL(")))
                    continue;
                const Value v = sheet->valueAt(row, col);
                if (v.isError())
                    return errorOf(v);
                nonEmpty += 1;
                if (v.kind == Value::Kind::Number)
                    xs.push_back(v.number);
            }
        }
    }
    const double n = double(xs.size());
    double sum = 0, product = xs.empty() ? 0 : 1;
    for (double x : xs) {
        sum += x;
        product *= x;
    }
    auto spread = [&](bool sample) -> Value {
        if (n - (sample ? 1 : 0) <= 0)
            return Value::error(QStringLiteral("#DIV/0!"));
        const double mean = sum / n;
        double sq = 0;
        for (double x : xs)
            sq += (x - mean) * (x - mean);
        return Value::num(sq / (n - (sample ? 1 : 0)));
    };
    switch (fn) {
    case 1:
        return n == 0 ? Value::error(QStringLiteral("#DIV/0!")) : Value::num(sum / n);
    case 2:
        return Value::num(n);
    case 3:
        return Value::num(nonEmpty);
    case 4:
        return Value::num(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
    case 5:
        return Value::num(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
    case 6:
        return Value::num(product);
    case 7:
    case 8: {
        Value v = spread(fn == 7);
        if (!v.isError())
            v.number = std::sqrt(v.number);
        return v;
    }
    case 9:
        return Value::num(sum);
    default:
        return spread(fn == 10);
    }
}

Value sumProductFn(const Node& call, const EvalContext& ctx) {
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

Value ifFn(const Node& call, const EvalContext& ctx) {
    const std::size_t n = call.args.size();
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
    return elementwise({cond, yes, no}, [](const std::vector<Value>& a) {
        const Value t = truthOf(a[0]);
        return t.isError() ? t : t.number != 0 ? a[1] : a[2];
    });
}

// ROW(): the formula's row; ROW(reference): its first row, or all its rows in an array formula.
Value rowFn(const Node& call, const EvalContext& ctx) {
    if (call.args.empty() || call.args[0]->type == Node::Type::Missing)
        return Value::num(ctx.row);
    const Node& arg = *call.args[0];
    if (arg.type != Node::Type::Ref)
        return Value::error(QStringLiteral("#VALUE!"));
    const CellRect r = arg.ref.rect();
    if (!ctx.array || r.top == r.bottom)
        return Value::num(r.top);
    Value out = Value::array(r.rows(), 1);
    for (int i = 0; i < r.rows(); ++i)
        out.at(i, 0) = Value::num(r.top + i);
    return out;
}

Value concatenateFn(const std::vector<Value>& a) {
    QString out;
    for (const Value& v : a)
        out += toText(v);
    return Value::str(out);
}

const QHash<QString, FunctionSpec>& functionTable() {
    static const QHash<QString, FunctionSpec> table = [] {
        std::vector<FunctionSpec> specs = {
            {u"SUM", 1, 255, nullptr, sumFn},
            {u"AVERAGE", 1, 255, nullptr, averageFn},
            {u"MAX", 1, 255, nullptr, maxFn},
            {u"MIN", 1, 255, nullptr, minFn},
            {u"COUNT", 1, 255, nullptr, countFn},
            {u"COUNTA", 1, 255, nullptr, countaFn},
            {u"AND", 1, 255, nullptr, andFn},
            {u"OR", 1, 255, nullptr, orFn},
            {u"SUBTOTAL", 2, 255, nullptr, subtotalFn},
            {u"SUMPRODUCT", 1, 255, nullptr, sumProductFn},
            {u"IF", 1, 3, nullptr, ifFn},
            {u"ROW", 0, 1, nullptr, rowFn},
            {u"CONCATENATE", 1, 255, concatenateFn, nullptr},
        };
        addScalarFunctions(specs);
        addLookupFunctions(specs);
        QHash<QString, FunctionSpec> t;
        for (const FunctionSpec& s : specs)
            t.insert(QString::fromUtf16(s.name), s);
        return t;
    }();
    return table;
}

} // namespace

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

Value numberArg(const Node& call, std::size_t i, const EvalContext& ctx, double fallback) {
    if (i >= call.args.size() || call.args[i]->type == Node::Type::Missing)
        return Value::num(fallback);
    return toNumber(evaluateNode(*call.args[i], ctx));
}

bool knownFunction(const QString& name, int* minArgs, int* maxArgs) {
    const auto& table = functionTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    *minArgs = it->minArgs;
    *maxArgs = it->maxArgs;
    return true;
}

Value uncomputed(const EvalContext& ctx, const QString& function) {
    if (ctx.sheet)
        ctx.sheet->workbook().noteUncomputedFunction(function);
    return Value::unsupported();
}

Value callFunction(const FormulaNode& call, const EvalContext& ctx) {
    const auto& table = functionTable();
    const auto it = table.constFind(call.text);
    const int n = int(call.args.size());
    if (it == table.constEnd() || n < it->minArgs || n > it->maxArgs)
        return uncomputed(ctx, call.text);
    const FunctionSpec& function = *it;
    Value result;
    if (function.node) {
        result = function.node(call, ctx);
    } else {
        std::vector<Value> args;
        args.reserve(call.args.size());
        for (const auto& a : call.args)
            args.push_back(evaluateNode(*a, ctx));
        result = elementwise(args, [&function](const std::vector<Value>& one) {
            if (!function.takesErrors)
                for (const Value& v : one)
                    if (v.kind == Value::Kind::Error)
                        return v;
            Value r = function.scalar(one);
            if (r.kind == Value::Kind::Number && !std::isfinite(r.number))
                return Value::error(QStringLiteral("#NUM!"));
            return r;
        });
        // an argument the engine could not compute leaves the result unknown, nothing to note
        bool argUnknown = false;
        for (const Value& a : args)
            argUnknown = argUnknown || a.kind == Value::Kind::Unsupported;
        if (result.kind == Value::Kind::Unsupported && !argUnknown)
            return uncomputed(ctx, call.text);
    }
    if (result.kind == Value::Kind::Number && !std::isfinite(result.number))
        return Value::error(QStringLiteral("#NUM!"));
    return result;
}

} // namespace qadrex
