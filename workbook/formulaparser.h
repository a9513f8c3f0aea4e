#pragma once

#include "formulatokens.h"

#include <memory>
#include <vector>

namespace qadrex {

/** A node of a parsed formula. */
struct FormulaNode {
    enum class Type {
        Number,
        String,
        Bool,
        Error,
        Ref,
        Name,
        Array,
        Unary,
        Binary,
        Percent,
        Call,
        Missing,
        Unsupported
    };
    Type type = Type::Unsupported;
    double number = 0; // a number or logical; the row count of an array constant
    QString text;      // string value, error literal, operator, or upper-case function or defined name
    FormulaRef ref;
    std::vector<std::unique_ptr<FormulaNode>> args; // operands, arguments, or array items row by row
};

/** Parses a formula (leading "=" optional) into a tree; a formula it cannot read becomes one
 * Unsupported node. */
std::unique_ptr<FormulaNode> parseFormula(const QString& formula);

/** Longest formula Excel takes, in characters with the "=". */
constexpr int kMaxFormulaLength = 8192;

/** True when Excel would take the text (with its leading "=") as a formula: it parses, stays within
 * Excel's limits (length, 255-character strings, 64 nested functions, 255 arguments) and gives the
 * functions the engine knows a number of arguments they take. */
bool isValidFormula(const QString& formula);

} // namespace qadrex
