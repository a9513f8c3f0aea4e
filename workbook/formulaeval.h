#pragma once

#include "formulaparser.h"
#include "value.h"

#include <algorithm>

namespace qadrex {

class Worksheet;

/** Where a formula is evaluated: its sheet, its cell and whether it was entered as an array. */
struct EvalContext {
    const Worksheet* sheet = nullptr;
    int row = 1;
    int col = 1;
    bool array = false;
};

/** Evaluates a parsed formula. */
Value evaluateNode(const FormulaNode& node, const EvalContext& ctx);

/** Parses and evaluates a formula text. */
Value evaluateFormula(const QString& formula, const EvalContext& ctx);

// --- shared with the function library ---

/** Coerces to a number as Excel's operators do; errors and unreadable text give an error Value. */
Value toNumber(const Value& v);
/** Coerces to text as "&" does. */
QString toText(const Value& v);
/** The worksheet a reference points at, or nullptr for an unknown sheet. */
const Worksheet* refSheet(const FormulaRef& ref, const EvalContext& ctx);
/** Calls a worksheet function; a function the engine does not compute gives Value::unsupported()
 * and is noted in the workbook's list of uncomputed functions. */
Value callFunction(const FormulaNode& call, const EvalContext& ctx);
/** Whether the engine computes a function, and how many arguments it takes. */
bool knownFunction(const QString& name, int* minArgs, int* maxArgs);
/** Notes a function the engine could not compute and gives the unsupported value. */
Value uncomputed(const EvalContext& ctx, const QString& function);
/** Applies `scalar` to the arguments; where some are arrays, element by element over their common
 * shape (a single row or column stretches, a missing element gives #N/A), as array formulas do. */
template <typename F> Value elementwise(const std::vector<Value>& args, F&& scalar);
/** Compares two scalars as Excel does: -1, 0, 1. */
int compareValues(const Value& a, const Value& b);

template <typename F> Value elementwise(const std::vector<Value>& args, F&& scalar) {
    int rows = 0, cols = 0;
    for (const Value& a : args) {
        if (a.kind == Value::Kind::Unsupported)
            return Value::unsupported();
        if (a.kind == Value::Kind::Array) {
            rows = std::max(rows, a.rows);
            cols = std::max(cols, a.cols);
        }
    }
    if (rows == 0)
        return scalar(args);
    const Value na = Value::error(QStringLiteral("#N/A"));
    Value out = Value::array(rows, cols);
    std::vector<Value> one(args.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            for (std::size_t i = 0; i < args.size(); ++i) {
                const Value& a = args[i];
                if (a.kind != Value::Kind::Array) {
                    one[i] = a;
                    continue;
                }
                const int rr = a.rows == 1 ? 0 : r, cc = a.cols == 1 ? 0 : c;
                one[i] = rr < a.rows && cc < a.cols ? a.at(rr, cc) : na;
            }
            out.at(r, c) = scalar(one);
            if (out.at(r, c).kind == Value::Kind::Unsupported)
                return Value::unsupported();
        }
    return out;
}

} // namespace qadrex
