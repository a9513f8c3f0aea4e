#pragma once

#include "ast.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex::tsql {

/** One column of a table or view as the database declares it. */
struct ColumnInfo {
    QString name;
    QString declType; // empty when the column has no declared type
};

/** Answers which columns a table or view has; the translator uses it to tell text from numbers. */
class SchemaLookup {
public:
    virtual ~SchemaLookup() = default;
    /** Columns of the named table or view, or nullopt when there is none. */
    virtual std::optional<QList<ColumnInfo>> columns(const QString& table) = 0;
};

/** What the translator knows of a result column before it runs. */
struct ColumnHint {
    bool star = false; // a * item: stands for any number of columns
    QString declType;  // T-SQL type the expression yields, empty when unknown
};

/** One statement of a batch, ready for SQLite. */
struct TranslatedStatement {
    enum class Kind {
        Rows,      // returns rows to the caller
        NoRows,    // insert, update, delete, DDL
        Declare,   // declares variables (names and types below)
        Assign,    // runs sql and stores the last row into the variables of targets
        Exec,      // runs sql (one value: a batch text) and then that batch
        Noop,      // SET NOCOUNT ON and friends
        JumpIfNot, // runs sql (one value); when it is 0 continues at target
        Jump,      // continues at target
    } kind = Kind::NoRows;
    int target = -1; // index of a statement of the same batch (its end when equal to the count)
    QByteArray sql;  // UTF-8 SQLite text
    QStringList targets;
    QList<ast::Declaration> declarations; // names lower-cased
    QList<ColumnHint> hints;
    bool insert = false;       // an INSERT: resets @@IDENTITY when it generates no identity
    bool schemaChange = false; // DDL: caches of schema facts are stale afterwards
    int xactAbort = -1;        // SET XACT_ABORT: 1 ON, 0 OFF, -1 not this statement
};

struct TranslatedBatch {
    QList<TranslatedStatement> statements;
};

/** Translates a T-SQL batch to SQLite statements; throws SqlError ("unsupported: ..." for what the layer does
 * not accept). */
TranslatedBatch translateBatch(const QString& batch, SchemaLookup& schema);

/** The translated statements' SQL joined with ";\n" (used by the golden tests). */
QString translationText(const TranslatedBatch& batch);

/** SQLite name quoting: bare when plain and not a keyword, else in double quotes. */
QString quoteName(const QString& name);

} // namespace qadrex::tsql
