#pragma once

#include "formulaparser.h"
#include "value.h"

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
/** Calls a worksheet function; unknown names give Value::unsupported(). */
Value callFunction(const FormulaNode& call, const EvalContext& ctx);
/** Compares two scalars as Excel does: -1, 0, 1. */
int compareValues(const Value& a, const Value& b);

} // namespace qadrex
