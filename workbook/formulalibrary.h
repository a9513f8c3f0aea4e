#pragma once

// The worksheet functions, shared by the files that implement them.
#include "formulaeval.h"

#include <vector>

namespace qadrex {

/** A function computed on scalars; the evaluator applies it element by element to arrays. */
using ScalarFunction = Value (*)(const std::vector<Value>& args);
/** A function that reads its arguments itself (references, ranges, arrays). */
using NodeFunction = Value (*)(const FormulaNode& call, const EvalContext& ctx);

/** One worksheet function: its name, how many arguments it takes and how it is computed. */
struct FunctionSpec {
    const char16_t* name;
    int minArgs;
    int maxArgs;
    ScalarFunction scalar = nullptr;
    NodeFunction node = nullptr;
    bool takesErrors = false; // a scalar function that looks at error values (IFERROR)
};

/** Adds the scalar functions: numbers, texts, dates, logical and information functions. */
void addScalarFunctions(std::vector<FunctionSpec>& out);
/** Adds the conditional and lookup functions: COUNTIF(S), SUMIF(S), VLOOKUP. */
void addLookupFunctions(std::vector<FunctionSpec>& out);

/** The values of an argument as a rectangular array (references read in full). */
Value argArray(const FormulaNode& arg, const EvalContext& ctx);
/** The same error, or the unsupported value for a construct the engine does not compute. */
Value errorOf(const Value& v);
/** A value read as a logical as IF and NOT read it; text other than TRUE/FALSE gives #VALUE!. */
Value truthOf(const Value& v);
/** The number of an argument that is left out or missing: `fallback`. */
Value numberArg(const FormulaNode& call, std::size_t i, const EvalContext& ctx, double fallback);

} // namespace qadrex
