#include "formulaeval.h"

#include "textinput.h"
#include "workbook.h"
#include "worksheet.h"

#include <cmath>

namespace qadrex {

namespace {

Value refValue(const FormulaNode& node, const EvalContext& ctx) {
    const Worksheet* sheet = refSheet(node.ref, ctx);
    if (!sheet)
        return Value::error(QStringLiteral("#REF!"));
    const CellRect r = node.ref.rect();
    if (r.isSingleCell())
        return sheet->valueAt(r.top, r.left);
    if (ctx.array) {
        if (qint64(r.rows()) * r.columns() > 4'000'000)
            return Value::unsupported();
        Value out = Value::array(r.rows(), r.columns());
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                out.at(row - r.top, col - r.left) = sheet->valueAt(row, col);
        return out;
    }
    // implicit intersection with the formula's row or column
    if (r.left == r.right && ctx.row >= r.top && ctx.row <= r.bottom)
        return sheet->valueAt(ctx.row, r.left);
    if (r.top == r.bottom && ctx.col >= r.left && ctx.col <= r.right)
        return sheet->valueAt(r.top, ctx.col);
    return Value::error(QStringLiteral("#VALUE!"));
}

Value arithmetic(const QString& op, const Value& a, const Value& b) {
    const Value x = toNumber(a);
    if (x.isError())
        return x;
    const Value y = toNumber(b);
    if (y.isError())
        return y;
    double r = 0;
    switch (op[0].unicode()) {
    case u'+':
        r = x.number + y.number;
        break;
    case u'-':
        r = x.number - y.number;
        break;
    case u'*':
        r = x.number * y.number;
        break;
    case u'/':
        if (y.number == 0)
            return Value::error(QStringLiteral("#DIV/0!"));
        r = x.number / y.number;
        break;
    case u'^':
        r = std::pow(x.number, y.number);
        break;
    }
    if (!std::isfinite(r))
        return Value::error(QStringLiteral("#NUM!"));
    return Value::num(r);
}

Value scalarBinary(const QString& op, const Value& a, const Value& b) {
    if (a.kind == Value::Kind::Unsupported || b.kind == Value::Kind::Unsupported)
        return Value::unsupported();
    if (a.kind == Value::Kind::Error)
        return a;
    if (b.kind == Value::Kind::Error)
        return b;
    if (op == u"&")
        return Value::str(toText(a) + toText(b));
    if (op == u"+" || op == u"-" || op == u"*" || op == u"/" || op == u"^")
        return arithmetic(op, a, b);
    const int c = compareValues(a, b);
    bool r = false;
    if (op == u"=")
        r = c == 0;
    else if (op == u"<>")
        r = c != 0;
    else if (op == u"<")
        r = c < 0;
    else if (op == u">")
        r = c > 0;
    else if (op == u"<=")
        r = c <= 0;
    else if (op == u">=")
        r = c >= 0;
    return Value::boolean(r);
}

// Element of a possibly broadcast array operand.
const Value& element(const Value& v, int r, int c, const Value& na) {
    if (v.kind != Value::Kind::Array)
        return v;
    const int rr = v.rows == 1 ? 0 : r;
    const int cc = v.cols == 1 ? 0 : c;
    if (rr >= v.rows || cc >= v.cols)
        return na;
    return v.at(rr, cc);
}

} // namespace

const Worksheet* refSheet(const FormulaRef& ref, const EvalContext& ctx) {
    if (ref.sheet.isEmpty())
        return ctx.sheet;
    return ctx.sheet->workbook().sheetByName(ref.sheet);
}

Value toNumber(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Number:
        return v;
    case Value::Kind::Bool:
        return Value::num(v.number);
    case Value::Kind::Empty:
        return Value::num(0);
    case Value::Kind::Text: {
        double d;
        if (readNumberText(v.text, &d) || readDateText(v.text, &d))
            return Value::num(d);
        return Value::error(QStringLiteral("#VALUE!"));
    }
    case Value::Kind::Array:
        return v.rows > 0 && v.cols > 0 ? toNumber(v.at(0, 0)) : Value::error(QStringLiteral("#VALUE!"));
    default:
        return v;
    }
}

QString toText(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Number: {
        QString s = numberText(v.number);
        const qsizetype e = s.indexOf(u'E');
        if (e >= 0 && s[e + 1] != u'-')
            s.insert(e + 1, u'+');
        return s;
    }
    case Value::Kind::Bool:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Array:
        return v.rows > 0 && v.cols > 0 ? toText(v.at(0, 0)) : QString();
    default:
        return v.text;
    }
}

int compareValues(const Value& a, const Value& b) {
    // Excel orders numbers before texts before logicals; an empty cell acts as 0 or ""
    auto rank = [](const Value& v, const Value& other) {
        if (v.kind == Value::Kind::Empty)
            return other.kind == Value::Kind::Text ? 1 : other.kind == Value::Kind::Bool ? 2 : 0;
        return v.kind == Value::Kind::Number ? 0 : v.kind == Value::Kind::Text ? 1 : 2;
    };
    const int ra = rank(a, b), rb = rank(b, a);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = a.number, y = b.number; // empty has number 0
    return x < y ? -1 : x > y ? 1 : 0;
}

Value evaluateNode(const FormulaNode& node, const EvalContext& ctx) {
    using T = FormulaNode::Type;
    switch (node.type) {
    case T::Number:
        return Value::num(node.number);
    case T::String:
        return Value::str(node.text);
    case T::Bool:
        return Value::boolean(node.number != 0);
    case T::Error:
        return Value::error(node.text);
    case T::Missing:
        return {};
    case T::Unsupported:
        return Value::unsupported();
    case T::Ref:
        return refValue(node, ctx);
    case T::Name:
        return Value::error(QStringLiteral("#NAME?")); // the engine's workbooks define no names
    case T::Array: {
        const int rows = int(node.number), cols = rows > 0 ? int(node.args.size()) / rows : 0;
        Value out = Value::array(rows, cols);
        for (std::size_t i = 0; i < node.args.size(); ++i)
            (*out.items)[i] = evaluateNode(*node.args[i], ctx);
        return out;
    }
    case T::Call:
        return callFunction(node, ctx);
    case T::Unary:
    case T::Percent: {
        const Value a = evaluateNode(*node.args[0], ctx);
        auto one = [&](const Value& v) -> Value {
            if (node.type == T::Unary && node.text == u"+")
                return v;
            const Value n = toNumber(v);
            if (n.isError())
                return n;
            return Value::num(node.type == T::Percent ? n.number / 100.0 : -n.number);
        };
        if (a.kind != Value::Kind::Array)
            return one(a);
        Value out = Value::array(a.rows, a.cols);
        for (std::size_t i = 0; i < a.items->size(); ++i)
            (*out.items)[i] = one((*a.items)[i]);
        return out;
    }
    case T::Binary: {
        const Value a = evaluateNode(*node.args[0], ctx);
        const Value b = evaluateNode(*node.args[1], ctx);
        if (a.kind != Value::Kind::Array && b.kind != Value::Kind::Array)
            return scalarBinary(node.text, a, b);
        const int rows =
            std::max(a.kind == Value::Kind::Array ? a.rows : 1, b.kind == Value::Kind::Array ? b.rows : 1);
        const int cols =
            std::max(a.kind == Value::Kind::Array ? a.cols : 1, b.kind == Value::Kind::Array ? b.cols : 1);
        const Value na = Value::error(QStringLiteral("#N/A"));
        Value out = Value::array(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                out.at(r, c) = scalarBinary(node.text, element(a, r, c, na), element(b, r, c, na));
        return out;
    }
    }
    return Value::unsupported();
}

Value evaluateFormula(const QString& formula, const EvalContext& ctx) {
    const auto tree = parseFormula(formula);
    return evaluateNode(*tree, ctx);
}

} // namespace qadrex
