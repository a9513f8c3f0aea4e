#pragma once

#include "formulatokens.h"

#include <memory>
#include <vector>

namespace qadrex {

/** A node of a parsed formula. */
struct FormulaNode {
    enum class Type { Number, String, Bool, Error, Ref, Unary, Binary, Percent, Call, Missing, Unsupported };
    Type type = Type::Unsupported;
    double number = 0;
    QString text; // string value, error literal, operator or upper-case function name
    FormulaRef ref;
    std::vector<std::unique_ptr<FormulaNode>> args;
};

/** Parses a formula (leading "=" optional) into a tree; constructs it cannot read become Unsupported. */
std::unique_ptr<FormulaNode> parseFormula(const QString& formula);

} // namespace qadrex
