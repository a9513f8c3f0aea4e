#pragma once

#include <QString>

namespace qadrex::tsql {

/** What a value is, as far as the choice between text and number operators goes. */
enum class ValueKind { Unknown, Null, Text, Number, Date, Blob };

/** Kind of a column from its declared type ("varchar(20)" is Text, "datetime" Date, ...). */
ValueKind kindOfDeclType(const QString& declType);

/** The type name of a declared type in upper case without its size: "NVARCHAR" for "nvarchar(50)". */
QString baseTypeName(const QString& declType);

/** True for the T-SQL text types (char, varchar, nchar, nvarchar, text, ntext). */
bool isTextTypeName(const QString& baseName);

} // namespace qadrex::tsql
