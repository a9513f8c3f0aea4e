#pragma once

#include "ast.h"
#include "typekind.h"

#include <QString>

namespace qadrex::tsql {

/** What the translator knows of a value: its kind and, when known, a T-SQL type for the result column. */
struct TypeInfo {
    ValueKind kind = ValueKind::Unknown;
    QString declType;
};

/** An expression in SQLite text, its type and its operator precedence (100: needs no parentheses). */
struct Gen {
    QString sql;
    TypeInfo type;
    int prec = 100;
};

/** The translator's services the function mappings need. */
class FunctionContext {
public:
    virtual ~FunctionContext() = default;
    /** Translates an argument in the current scope. */
    virtual Gen generate(const ast::ExprPtr& e) = 0;
    /** A SQLite string literal. */
    virtual QString literal(const QString& text) = 0;
};

/** Translates a T-SQL function call by the table of function mappings; unknown functions raise "unsupported".
 */
Gen callFunction(const ast::Expr& call, FunctionContext& context);

/** Translates cast(x as type) and convert(type, x[, style]). */
Gen castExpr(const ast::Expr& cast, FunctionContext& context);

/** The canonical name of a date part ("dd" and "d" are "day"); empty when unknown. */
QString canonicalDatePart(const QString& part);

} // namespace qadrex::tsql
