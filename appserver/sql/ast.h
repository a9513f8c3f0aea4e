#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Syntax tree of the T-SQL subset the layer understands. Nodes are built by the parser and read by
// the generator; they hold T-SQL names and operators as written.
namespace qadrex::tsql::ast {

struct Select;
struct Expr;
using ExprPtr = std::shared_ptr<Expr>;
using SelectPtr = std::shared_ptr<Select>;

enum class ExprKind {
    Null,
    Number,
    String,
    Column,         // parts: [table.]column
    Star,           // parts: optional qualifier
    Variable,       // text: @name
    SystemVariable, // text: @@name
    Function,       // text: name; args; distinct; star (count(*))
    Cast,           // text: target type; args[0] value, args[1] style (convert)
    Unary,          // text: op; args[0]
    Binary,         // ops[i] joins args[i] and args[i + 1], left to right; text: ops[0]
    Between,        // args: value, low, high; negated
    InList,         // args: value, items...; negated
    InSelect,       // args: value; select; negated
    Like,           // args: value, pattern[, escape]; negated
    IsNull,         // args: value; negated
    Exists,         // select
    Subquery,       // select
    Case,           // args: [operand], when, then, ..., [else]; hasOperand, hasElse
    Paren,          // args[0]
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    QString text;
    QStringList parts;
    QStringList ops;
    QList<ExprPtr> args;
    SelectPtr select;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;
    bool hasElse = false;
    int height = 1; // levels of the tree below and including this node
};

struct SelectItem {
    ExprPtr expr;
    QString alias;    // empty: no alias
    QString variable; // @v = expr
    QString source;   // the item's T-SQL text, names an unaliased expression column
};

struct TableRef;
using TableRefPtr = std::shared_ptr<TableRef>;

struct TableRef {
    enum class Kind { Table, Derived, Join } kind = Kind::Table;
    QString name;
    QString alias;
    SelectPtr derived;
    TableRefPtr left;
    TableRefPtr right;
    QString join; // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
    ExprPtr on;
};

struct SelectCore {
    bool distinct = false;
    ExprPtr top;
    QList<SelectItem> items;
    QList<TableRefPtr> from;
    ExprPtr where;
    QList<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Select {
    int height = 1;
    QList<SelectCore> cores;
    QStringList operators; // between cores: "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
    QList<OrderItem> orderBy;
};

struct ColumnDef {
    QString name;
    QString type; // as written, e.g. "varchar(20)"
    bool identity = false;
    qint64 seed = 1;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprPtr defaultValue;
    QString references; // "table(column)"
};

struct TableConstraint {
    QString kind; // "PRIMARY KEY", "UNIQUE", "FOREIGN KEY"
    QStringList columns;
    QString references;
};

struct Declaration {
    QString name; // @v
    QString type;
    ExprPtr init;
};

struct Statement {
    enum class Kind {
        Select,
        Insert,
        Update,
        Delete,
        CreateTable,
        CreateView,
        CreateIndex,
        AlterAdd,
        AlterDrop,
        Drop,
        Truncate,
        Declare,
        SetVariable,
        SetOption,
        Exec,
        Transaction,
        If,    // where: condition; thenBlock, elseBlock
        Block, // BEGIN ... END: thenBlock
    } kind = Kind::Select;
    QString text; // T-SQL source of the statement
    SelectPtr select;
    QString table;      // target table, view or index name
    QString objectKind; // Drop: "TABLE", "VIEW", "INDEX"; Transaction: "BEGIN", "COMMIT", "ROLLBACK"
    QStringList columns;
    QList<QList<ExprPtr>> values;
    bool defaultValues = false;
    QList<std::pair<QString, ExprPtr>> assignments;
    QList<TableRefPtr> from;
    ExprPtr where;
    QList<ColumnDef> columnDefs;
    QList<TableConstraint> constraints;
    QList<Declaration> declarations;
    bool unique = false;   // CreateIndex
    bool ifExists = false; // Drop
    bool optionOn = false; // SetOption: ON (else OFF)
    ExprPtr execText;      // Exec: the batch text expression
    std::vector<Statement> thenBlock;
    std::vector<Statement> elseBlock;
};

} // namespace qadrex::tsql::ast
