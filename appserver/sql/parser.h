#pragma once

#include "ast.h"
#include "tokenizer.h"

namespace qadrex::tsql {

/** Parses a T-SQL batch into statements; throws SqlError on syntax the layer does not know. */
QList<ast::Statement> parseBatch(const QString& text);

/** Parses one expression (used for variable initialisers and by tests). */
ast::ExprPtr parseExpression(const QString& text);

} // namespace qadrex::tsql
