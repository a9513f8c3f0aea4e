#include "translator.h"

#include "functionmap.h"
#include "parser.h"
#include "protocol/errors.h"
#include "tsqldate.h"
#include "typekind.h"

#include <optional>
#include <sqlite3.h>

namespace qadrex::tsql {

using namespace ast;

QString quoteName(const QString& name) {
    bool plain = !name.isEmpty() && !name[0].isDigit();
    for (const QChar c : name)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    if (plain) {
        const QByteArray utf8 = name.toUtf8();
        if (!sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
            return name;
    }
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString translationText(const TranslatedBatch& batch) {
    QStringList parts;
    for (const TranslatedStatement& s : batch.statements) {
        switch (s.kind) {
        case TranslatedStatement::Kind::Declare: {
            QStringList names;
            for (const Declaration& d : s.declarations)
                names.append(d.name + u' ' + d.type);
            parts.append(QStringLiteral("-- declare ") + names.join(QStringLiteral(", ")));
            break;
        }
        case TranslatedStatement::Kind::Noop:
            parts.append(QStringLiteral("-- no-op"));
            break;
        case TranslatedStatement::Kind::Assign:
            parts.append(QStringLiteral("-- into ") + s.targets.join(u',') + u'\n' +
                         QString::fromUtf8(s.sql));
            break;
        case TranslatedStatement::Kind::Exec:
            parts.append(QStringLiteral("-- exec\n") + QString::fromUtf8(s.sql));
            break;
        case TranslatedStatement::Kind::JumpIfNot:
            parts.append(QStringLiteral("-- unless true goto %1\n").arg(s.target) + QString::fromUtf8(s.sql));
            break;
        case TranslatedStatement::Kind::Jump:
            parts.append(QStringLiteral("-- goto %1").arg(s.target));
            break;
        default:
            parts.append(QString::fromUtf8(s.sql));
        }
    }
    return parts.join(QStringLiteral(";\n")) + u'\n';
}

namespace {

// A T-SQL LIKE pattern whose brackets each hold one character ("[[]", "[%]", "[_]") as a SQLite
// pattern with "\\" escapes; nothing when it holds a real character class or range.
std::optional<QString> bracketEscapedPattern(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'[') {
            if (i + 2 >= text.size() || text[i + 2] != u']' || text[i + 1] == u'^')
                return std::nullopt;
            c = text[i + 1];
            i += 2;
            if (c == u'%' || c == u'_' || c == u'\\')
                out += u'\\';
        } else if (c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

struct Source {
    QString alias; // name the columns are qualified with
    QString table; // table or view, empty for a derived table
    QList<std::pair<QString, TypeInfo>> derivedColumns;
};

struct Scope {
    const Scope* parent = nullptr;
    QList<Source> sources;
};

int binaryPrecedence(const QString& op) {
    if (op == u"OR")
        return 1;
    if (op == u"AND")
        return 2;
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
        return 4;
    if (op == u"&" || op == u"|")
        return 6;
    if (op == u"+" || op == u"-")
        return 7;
    if (op == u"*" || op == u"/" || op == u"%")
        return 8;
    if (op == u"||")
        return 9;
    return 0;
}

class Translator : public FunctionContext {
public:
    explicit Translator(SchemaLookup& schema) : m_schema(schema) {}

    TranslatedBatch batch(const QString& text) {
        TranslatedBatch out;
        for (const Statement& s : parseBatch(text))
            statement(s, out.statements);
        return out;
    }

    // FunctionContext
    Gen generate(const ExprPtr& e) override { return expr(*e); }
    QString literal(const QString& text) override {
        QString quoted = text;
        quoted.replace(u'\'', QStringLiteral("''"));
        return u'\'' + quoted + u'\'';
    }

private:
    // ---- statements ----

    // The catalogue views and SQLite's own tables are not the client's to create, change or drop.
    static void checkOwnObject(const QString& name) {
        if (name.compare(QLatin1StringView("sysobjects"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1StringView("syscolumns"), Qt::CaseInsensitive) == 0 ||
            name.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive))
            throw SqlError(QStringLiteral("unsupported: changing the system object %1").arg(name));
    }

    void statement(const Statement& s, QList<TranslatedStatement>& out) {
        using K = Statement::Kind;
        if (s.kind == K::CreateTable || s.kind == K::CreateView || s.kind == K::AlterAdd ||
            s.kind == K::AlterDrop || s.kind == K::Drop || s.kind == K::Truncate || s.kind == K::Insert ||
            s.kind == K::Update || s.kind == K::Delete)
            checkOwnObject(s.table);
        TranslatedStatement t;
        switch (s.kind) {
        case K::Select: {
            const SelectPtr& sel = s.select;
            const SelectCore& first = sel->cores.first();
            bool assigns = false;
            for (const SelectItem& item : first.items)
                assigns = assigns || !item.variable.isEmpty();
            if (assigns) {
                t.kind = TranslatedStatement::Kind::Assign;
                for (const SelectItem& item : first.items) {
                    if (item.variable.isEmpty())
                        throw SqlError(
                            QStringLiteral("A SELECT statement that assigns a value to a variable must "
                                           "not be combined with data-retrieval operations."));
                    t.targets.append(variableName(item.variable));
                }
            } else {
                t.kind = TranslatedStatement::Kind::Rows;
            }
            t.sql = select(*sel, nullptr, &t.hints).sql.toUtf8();
            break;
        }
        case K::Insert:
            t.sql = insert(s).toUtf8();
            t.insert = true;
            break;
        case K::Update:
            t.sql = update(s).toUtf8();
            break;
        case K::Delete: {
            Scope scope;
            scope.sources.append({s.table, s.table, {}});
            QString sql = QStringLiteral("DELETE FROM ") + quoteName(s.table);
            if (s.where)
                sql += QStringLiteral(" WHERE ") + expr(*s.where, &scope).sql;
            t.sql = sql.toUtf8();
            break;
        }
        case K::Truncate:
            t.sql = (QStringLiteral("DELETE FROM ") + quoteName(s.table)).toUtf8();
            break;
        case K::CreateTable:
            createTable(s, out);
            return;
        case K::CreateView: {
            QString sql = QStringLiteral("CREATE VIEW ") + quoteName(s.table);
            if (!s.columns.isEmpty())
                sql += u'(' + quotedList(s.columns) + u')';
            sql += QStringLiteral(" AS ") + select(*s.select, nullptr, nullptr).sql;
            t.sql = sql.toUtf8();
            t.schemaChange = true;
            break;
        }
        case K::CreateIndex: {
            QStringList columns;
            for (const QString& c : s.columns) {
                const bool desc = c.endsWith(QLatin1StringView(" DESC"));
                columns.append(quoteName(desc ? c.chopped(5) : c) +
                               (desc ? QStringLiteral(" DESC") : QString()));
            }
            t.sql = (QStringLiteral("CREATE ") + (s.unique ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + quoteName(s.objectKind) + QStringLiteral(" ON ") +
                     quoteName(s.table) + u'(' + columns.join(QStringLiteral(", ")) + u')')
                        .toUtf8();
            t.schemaChange = true;
            break;
        }
        case K::AlterAdd:
            for (const ColumnDef& c : s.columnDefs) {
                if (c.identity || c.primaryKey || c.unique)
                    throw SqlError(
                        QStringLiteral("unsupported: ALTER TABLE ADD of an identity, key or unique column"));
                TranslatedStatement add;
                add.sql = (QStringLiteral("ALTER TABLE ") + quoteName(s.table) +
                           QStringLiteral(" ADD COLUMN ") + columnDef(c, false, false))
                              .toUtf8();
                add.schemaChange = true;
                out.append(add);
            }
            return;
        case K::AlterDrop:
            for (const QString& c : s.columns) {
                TranslatedStatement drop;
                drop.sql = (QStringLiteral("ALTER TABLE ") + quoteName(s.table) +
                            QStringLiteral(" DROP COLUMN ") + quoteName(c))
                               .toUtf8();
                drop.schemaChange = true;
                out.append(drop);
            }
            return;
        case K::Drop:
            t.sql = (QStringLiteral("DROP ") + s.objectKind +
                     (s.ifExists ? QStringLiteral(" IF EXISTS ") : QStringLiteral(" ")) + quoteName(s.table))
                        .toUtf8();
            t.schemaChange = true;
            break;
        case K::Declare:
            t.kind = TranslatedStatement::Kind::Declare;
            for (Declaration d : s.declarations) {
                d.name = variableName(d.name);
                m_variables.insert(d.name, d.type);
                t.declarations.append(d);
            }
            out.append(t);
            for (const Declaration& d : s.declarations) {
                if (!d.init)
                    continue;
                TranslatedStatement init;
                init.kind = TranslatedStatement::Kind::Assign;
                init.targets = {variableName(d.name)};
                init.sql = (QStringLiteral("SELECT ") + expr(*d.init).sql).toUtf8();
                out.append(init);
            }
            return;
        case K::SetVariable: {
            const QString name = variableName(s.assignments.first().first);
            if (!m_variables.contains(name))
                throw SqlError(QStringLiteral("Must declare the scalar variable \"%1\".")
                                   .arg(s.assignments.first().first));
            t.kind = TranslatedStatement::Kind::Assign;
            t.targets = {name};
            t.sql = (QStringLiteral("SELECT ") + expr(*s.assignments.first().second).sql).toUtf8();
            break;
        }
        case K::SetOption:
            t.kind = TranslatedStatement::Kind::Noop;
            if (s.objectKind == QLatin1StringView("xact_abort"))
                t.xactAbort = s.optionOn ? 1 : 0;
            break;
        case K::Exec:
            t.kind = TranslatedStatement::Kind::Exec;
            t.sql = (QStringLiteral("SELECT ") + expr(*s.execText).sql).toUtf8();
            break;
        case K::Transaction:
            t.sql = s.objectKind.toUtf8();
            break;
        case K::Block:
            for (const Statement& inner : s.thenBlock)
                statement(inner, out);
            return;
        case K::If: {
            t.kind = TranslatedStatement::Kind::JumpIfNot;
            t.sql = (QStringLiteral("SELECT CASE WHEN ") + expr(*s.where).sql +
                     QStringLiteral(" THEN 1 ELSE 0 END"))
                        .toUtf8();
            const qsizetype test = out.size();
            out.append(t);
            for (const Statement& inner : s.thenBlock)
                statement(inner, out);
            if (!s.elseBlock.empty()) {
                TranslatedStatement jump;
                jump.kind = TranslatedStatement::Kind::Jump;
                const qsizetype skip = out.size();
                out.append(jump);
                out[test].target = int(out.size());
                for (const Statement& inner : s.elseBlock)
                    statement(inner, out);
                out[skip].target = int(out.size());
            } else {
                out[test].target = int(out.size());
            }
            return;
        }
        }
        out.append(t);
    }

    static QString variableName(const QString& name) { return name.toLower(); }

    static QString quotedList(const QStringList& names) {
        QStringList quoted;
        for (const QString& n : names)
            quoted.append(quoteName(n));
        return quoted.join(QStringLiteral(", "));
    }

    // The declared length of a char/varchar/nchar/nvarchar(n) column; 0 when it has none ("max", text).
    static qsizetype declaredLength(const QString& declType) {
        const QString base = baseTypeName(declType);
        if (base != u"CHAR" && base != u"VARCHAR" && base != u"NCHAR" && base != u"NVARCHAR")
            return 0;
        const qsizetype open = declType.indexOf(u'(');
        const qsizetype close = declType.indexOf(u')', open);
        if (open < 0 || close < 0)
            return 0;
        bool ok = false;
        const qsizetype n = declType.mid(open + 1, close - open - 1).trimmed().toLongLong(&ok);
        return ok && n > 0 ? n : 0;
    }

    static bool convertsOnStore(const ColumnInfo* column) {
        return column &&
               (kindOfDeclType(column->declType) == ValueKind::Date || declaredLength(column->declType) > 0);
    }

    // A value stored into a column, converted as SQL Server converts it: text into a date column
    // becomes the stored date text; text longer than a char/varchar(n) column is refused.
    Gen stored(const ColumnInfo* column, const Expr* source, const Gen& g) {
        if (!column || (source && source->kind == ExprKind::Null))
            return g;
        if (kindOfDeclType(column->declType) == ValueKind::Date)
            return asDate(g, source, dateTarget({ValueKind::Date, column->declType}));
        const qsizetype length = declaredLength(column->declType);
        if (length == 0)
            return g;
        if (source && (source->kind == ExprKind::String || source->kind == ExprKind::Number) &&
            source->text.size() <= length)
            return g;
        return call(QStringLiteral("tsql_fittext"), {g, {QString::number(length), {}, 100}}, g.type);
    }

    // The columns an insert stores into, in order: the listed ones or all of the table's.
    QList<const ColumnInfo*> insertTargets(const Statement& s,
                                           const std::optional<QList<ColumnInfo>>& columns) {
        QList<const ColumnInfo*> targets;
        if (!columns)
            return targets;
        if (s.columns.isEmpty()) {
            for (const ColumnInfo& c : *columns)
                targets.append(&c);
            return targets;
        }
        for (const QString& name : s.columns) {
            const ColumnInfo* found = nullptr;
            for (const ColumnInfo& c : *columns)
                if (!found && c.name.compare(name, Qt::CaseInsensitive) == 0)
                    found = &c;
            targets.append(found);
        }
        return targets;
    }

    QString insert(const Statement& s) {
        const std::optional<QList<ColumnInfo>> columns = tableColumns(s.table);
        const QList<const ColumnInfo*> targets = insertTargets(s, columns);
        QString into = QStringLiteral("INSERT INTO ") + quoteName(s.table);
        if (!s.columns.isEmpty())
            into += u'(' + quotedList(s.columns) + u')';
        if (s.defaultValues)
            return into + QStringLiteral(" DEFAULT VALUES");
        if (s.select)
            return insertSelect(s, into, targets);
        QStringList rows;
        for (const QList<ExprPtr>& row : s.values) {
            // Without a column list the values only match the columns when there are as many.
            const bool matched = !s.columns.isEmpty() || row.size() == targets.size();
            QStringList values;
            for (qsizetype i = 0; i < row.size(); ++i) {
                const ColumnInfo* target = matched && i < targets.size() ? targets[i] : nullptr;
                values.append(stored(target, row[i].get(), expr(*row[i])).sql);
            }
            rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
        }
        return into + QStringLiteral(" VALUES") + rows.join(QStringLiteral(", "));
    }

    // insert ... select: when a target column converts what it stores, the select's rows pass through
    // a named sub-result whose columns are converted one by one.
    QString insertSelect(const Statement& s, const QString& into, const QList<const ColumnInfo*>& targets) {
        const QString rows = select(*s.select, nullptr, nullptr).sql;
        bool converts = false;
        for (const ColumnInfo* c : targets)
            converts = converts || convertsOnStore(c);
        const SelectCore& first = s.select->cores.first();
        bool star = false;
        for (const SelectItem& item : first.items)
            star = star || item.expr->kind == ExprKind::Star;
        if (!converts || (s.columns.isEmpty() && (star || first.items.size() != targets.size())))
            return into + u' ' + rows;
        QStringList names;
        QStringList values;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const QString name = QStringLiteral("c%1").arg(i + 1);
            names.append(name);
            values.append(stored(targets[i], nullptr, {name, {}, 100}).sql);
        }
        QString target = into;
        if (s.columns.isEmpty()) {
            QStringList all;
            for (const ColumnInfo* c : targets)
                all.append(c->name);
            target += u'(' + quotedList(all) + u')';
        }
        return QStringLiteral("WITH tsql_rows(") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") AS (") + rows + QStringLiteral(") ") + target + QStringLiteral(" SELECT ") +
               values.join(QStringLiteral(", ")) + QStringLiteral(" FROM tsql_rows");
    }

    QString update(const Statement& s) {
        Scope scope;
        scope.sources.append({s.table, s.table, {}});
        QString from;
        if (!s.from.isEmpty()) {
            for (const TableRefPtr& t : s.from)
                if (t->kind == TableRef::Kind::Table && (t->name.compare(s.table, Qt::CaseInsensitive) == 0 ||
                                                         t->alias.compare(s.table, Qt::CaseInsensitive) == 0))
                    throw SqlError(
                        QStringLiteral("unsupported: UPDATE whose FROM clause names the updated table"));
            from = QStringLiteral(" FROM ") + fromList(s.from, scope);
        }
        const QList<ColumnInfo> columns = tableColumns(s.table).value_or(QList<ColumnInfo>());
        QStringList sets;
        for (const auto& [column, value] : s.assignments) {
            const ColumnInfo* target = nullptr;
            for (const ColumnInfo& c : columns)
                if (!target && c.name.compare(column, Qt::CaseInsensitive) == 0)
                    target = &c;
            sets.append(quoteName(column) + QStringLiteral(" = ") +
                        stored(target, value.get(), expr(*value, &scope)).sql);
        }
        QString sql = QStringLiteral("UPDATE ") + quoteName(s.table) + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + from;
        if (s.where)
            sql += QStringLiteral(" WHERE ") + expr(*s.where, &scope).sql;
        return sql;
    }

    QString columnDef(const ColumnDef& c, bool asIdentity, bool keyAsUnique) {
        QString sql = quoteName(c.name) + u' ';
        if (asIdentity)
            return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        const QString base = baseTypeName(c.type);
        QString type = c.type;
        // SQLite's type syntax has no "(max)"; the mapping of declared types reads "VARCHAR MAX" the same
        // way.
        type.replace(QStringLiteral("(max)"), QStringLiteral(" MAX"), Qt::CaseInsensitive);
        sql += type;
        if (c.notNull)
            sql += QStringLiteral(" NOT NULL");
        if (c.primaryKey)
            sql += keyAsUnique ? QStringLiteral(" UNIQUE") : QStringLiteral(" PRIMARY KEY");
        if (c.unique)
            sql += QStringLiteral(" UNIQUE");
        if (c.defaultValue) {
            const Gen d = expr(*c.defaultValue);
            const ExprKind k = c.defaultValue->kind;
            sql +=
                QStringLiteral(" DEFAULT ") +
                (k == ExprKind::Number || k == ExprKind::String || k == ExprKind::Null ? d.sql
                                                                                       : u'(' + d.sql + u')');
        }
        if (isTextTypeName(base))
            sql += QStringLiteral(" COLLATE NOCASE");
        if (!c.references.isEmpty())
            sql += QStringLiteral(" REFERENCES ") + references(c.references);
        return sql;
    }

    static QString references(const QString& target) {
        const qsizetype paren = target.indexOf(u'(');
        if (paren < 0)
            return quoteName(target);
        return quoteName(target.left(paren)) + u'(' +
               quotedList(target.mid(paren + 1).chopped(1).split(u',')) + u')';
    }

    void createTable(const Statement& s, QList<TranslatedStatement>& out) {
        const ColumnDef* identity = nullptr;
        for (const ColumnDef& c : s.columnDefs) {
            if (c.identity) {
                if (identity)
                    throw SqlError(
                        QStringLiteral("Multiple identity columns specified for table '%1'.").arg(s.table));
                identity = &c;
            }
        }
        QStringList parts;
        for (const ColumnDef& c : s.columnDefs)
            parts.append(columnDef(c, &c == identity, identity != nullptr));
        for (const TableConstraint& c : s.constraints) {
            const QString kind = identity && c.kind == u"PRIMARY KEY" ? QStringLiteral("UNIQUE") : c.kind;
            QString part = kind + u'(' + quotedList(c.columns) + u')';
            if (!c.references.isEmpty())
                part += QStringLiteral(" REFERENCES ") + references(c.references);
            parts.append(part);
        }
        QString name = s.table;
        const bool temporary = name.startsWith(u'#');
        TranslatedStatement t;
        t.sql = (QString::fromLatin1(temporary ? "CREATE TEMP TABLE " : "CREATE TABLE ") + quoteName(name) +
                 u'(' + parts.join(QStringLiteral(", ")) + u')')
                    .toUtf8();
        t.schemaChange = true;
        out.append(t);
        if (identity && identity->seed != 1) {
            TranslatedStatement seed;
            seed.sql = (QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(") + literal(name) +
                        u',' + QString::number(identity->seed - 1) + u')')
                           .toUtf8();
            out.append(seed);
        }
    }

    // ---- select ----

    Gen select(const Select& s, const Scope* parent, QList<ColumnHint>* hints) {
        QStringList parts;
        TypeInfo firstType;
        const bool compound = s.cores.size() > 1;
        for (int i = 0; i < s.cores.size(); ++i) {
            const SelectCore& core = s.cores[i];
            Scope scope;
            scope.parent = parent;
            QString sql = selectCore(core, scope, i == 0 ? hints : nullptr, i == 0 ? &firstType : nullptr);
            if (i == 0 && !compound && !s.orderBy.isEmpty())
                sql += orderBy(s, &scope);
            if (core.top) {
                const QString limit = QStringLiteral(" LIMIT ") + expr(*core.top, &scope).sql;
                // A member of a UNION cannot have its own LIMIT in SQLite: give it a sub-select.
                sql = compound ? QString(QStringLiteral("SELECT * FROM (") + sql + limit + u')')
                               : QString(sql + limit);
            }
            if (i > 0)
                parts.append(s.operators[i - 1]);
            parts.append(sql);
        }
        QString sql = parts.join(u' ');
        if (compound && !s.orderBy.isEmpty())
            sql += orderBy(s, nullptr);
        return {sql, firstType, 100};
    }

    QString orderBy(const Select& s, const Scope* scope) {
        QStringList items;
        for (const OrderItem& item : s.orderBy)
            items.append(expr(*item.expr, scope).sql +
                         (item.descending ? QStringLiteral(" DESC") : QString()));
        return QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
    }

    QString selectCore(const SelectCore& core, Scope& scope, QList<ColumnHint>* hints, TypeInfo* firstType) {
        QString from;
        if (!core.from.isEmpty())
            from = QStringLiteral(" FROM ") + fromList(core.from, scope);
        QStringList items;
        for (int i = 0; i < core.items.size(); ++i) {
            const SelectItem& item = core.items[i];
            if (item.expr->kind == ExprKind::Star) {
                items.append(item.expr->parts.isEmpty()
                                 ? QStringLiteral("*")
                                 : quoteName(item.expr->parts.first()) + QStringLiteral(".*"));
                if (hints)
                    hints->append(ColumnHint{true, {}});
                continue;
            }
            const Gen g = expr(*item.expr, &scope);
            QString sql = g.sql;
            if (!item.alias.isEmpty())
                sql += QStringLiteral(" AS ") + quoteName(item.alias);
            else if (const Expr* column = innerColumn(*item.expr); column && column != item.expr.get())
                sql += QStringLiteral(" AS ") + quoteName(column->parts.last()); // distinct(mc) is named mc
            else if (!column && item.variable.isEmpty())
                sql += QStringLiteral(" AS ") + quoteName(item.source);
            items.append(sql);
            if (hints)
                hints->append(ColumnHint{false, g.type.declType});
            if (firstType && i == 0)
                *firstType = g.type;
        }
        QString sql = QStringLiteral("SELECT ") + (core.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                      items.join(QStringLiteral(", ")) + from;
        if (core.where)
            sql += QStringLiteral(" WHERE ") + expr(*core.where, &scope).sql;
        if (!core.groupBy.isEmpty()) {
            QStringList groups;
            for (const ExprPtr& g : core.groupBy)
                groups.append(expr(*g, &scope).sql);
            sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
        if (core.having)
            sql += QStringLiteral(" HAVING ") + expr(*core.having, &scope).sql;
        return sql;
    }

    // The column a select item names, looking through parentheses; null for other expressions.
    static const Expr* innerColumn(const Expr& e) {
        if (e.kind == ExprKind::Column)
            return &e;
        if (e.kind == ExprKind::Paren)
            return innerColumn(*e.args[0]);
        return nullptr;
    }

    QString fromList(const QList<TableRefPtr>& list, Scope& scope) {
        QStringList parts;
        for (const TableRefPtr& t : list)
            parts.append(tableRef(*t, scope));
        return parts.join(QStringLiteral(", "));
    }

    QString tableRef(const TableRef& t, Scope& scope) {
        switch (t.kind) {
        case TableRef::Kind::Table: {
            scope.sources.append({t.alias.isEmpty() ? t.name : t.alias, t.name, {}});
            QString sql = quoteName(t.name);
            if (!t.alias.isEmpty())
                sql += u' ' + quoteName(t.alias);
            return sql;
        }
        case TableRef::Kind::Derived: {
            Source source{t.alias, QString(), {}};
            const Gen inner = select(*t.derived, scope.parent, nullptr);
            derivedColumns(*t.derived, scope.parent, source.derivedColumns);
            scope.sources.append(source);
            return u'(' + inner.sql + QStringLiteral(") ") + quoteName(t.alias);
        }
        case TableRef::Kind::Join: {
            QString sql = tableRef(*t.left, scope) + u' ' + t.join + QStringLiteral(" JOIN ") +
                          tableRef(*t.right, scope);
            if (t.on)
                sql += QStringLiteral(" ON ") + expr(*t.on, &scope).sql;
            return sql;
        }
        }
        return QString();
    }

    // Column names and kinds a derived table exposes, for the text-or-number decisions outside it.
    void derivedColumns(const Select& s, const Scope* parent, QList<std::pair<QString, TypeInfo>>& out) {
        const SelectCore& core = s.cores.first();
        Scope scope;
        scope.parent = parent;
        if (!core.from.isEmpty())
            fromList(core.from, scope);
        for (const SelectItem& item : core.items) {
            if (item.expr->kind == ExprKind::Star) {
                for (const Source& src : scope.sources) {
                    if (!item.expr->parts.isEmpty() &&
                        src.alias.compare(item.expr->parts.first(), Qt::CaseInsensitive) != 0)
                        continue;
                    for (const auto& column : sourceColumns(src))
                        out.append(column);
                }
                continue;
            }
            const Gen g = expr(*item.expr, &scope);
            QString name = item.alias;
            if (name.isEmpty() && item.expr->kind == ExprKind::Column)
                name = item.expr->parts.last();
            out.append({name, g.type});
        }
    }

    QList<std::pair<QString, TypeInfo>> sourceColumns(const Source& src) {
        if (src.table.isEmpty())
            return src.derivedColumns;
        QList<std::pair<QString, TypeInfo>> out;
        if (const auto columns = tableColumns(src.table)) {
            for (const ColumnInfo& c : *columns)
                out.append({c.name, {kindOfDeclType(c.declType), c.declType}});
        }
        return out;
    }

    std::optional<QList<ColumnInfo>> tableColumns(const QString& table) {
        const QString key = table.toLower();
        auto it = m_tables.find(key);
        if (it == m_tables.end())
            it = m_tables.insert(key, m_schema.columns(table));
        return *it;
    }

    TypeInfo columnType(const QStringList& parts, const Scope* scope) {
        const QString& column = parts.last();
        for (const Scope* s = scope; s; s = s->parent) {
            for (const Source& src : s->sources) {
                if (parts.size() > 1 && src.alias.compare(parts.first(), Qt::CaseInsensitive) != 0 &&
                    src.table.compare(parts.first(), Qt::CaseInsensitive) != 0)
                    continue;
                for (const auto& [name, type] : sourceColumns(src))
                    if (name.compare(column, Qt::CaseInsensitive) == 0)
                        return type;
            }
        }
        return {};
    }

    // ---- expressions ----

    Gen expr(const Expr& e, const Scope* scope) {
        const Scope* saved = m_scope;
        m_scope = scope;
        Gen g = expr(e);
        m_scope = saved;
        return g;
    }

    Gen wrap(const Gen& g, int prec, bool right = false) {
        if (g.prec < prec || (right && g.prec == prec))
            return {u'(' + g.sql + u')', g.type, 100};
        return g;
    }

    Gen binary(const QString& op, const Gen& a, const Gen& b, TypeInfo type, int prec) {
        return {wrap(a, prec).sql + u' ' + op + u' ' + wrap(b, prec, true).sql, type, prec};
    }

    Gen call(const QString& function, const QList<Gen>& args, TypeInfo type) {
        QStringList list;
        for (const Gen& a : args)
            list.append(a.sql);
        return {function + u'(' + list.join(QStringLiteral(", ")) + u')', type, 100};
    }

    Gen expr(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Null:
            return {QStringLiteral("NULL"), {ValueKind::Null, {}}, 100};
        case ExprKind::Number:
            return {e.text,
                    {ValueKind::Number, e.text.contains(u'.') || e.text.contains(u'e', Qt::CaseInsensitive)
                                            ? QStringLiteral("float")
                                            : QStringLiteral("int")},
                    100};
        case ExprKind::String:
            return {
                literal(e.text),
                {ValueKind::Text, QStringLiteral("varchar(%1)").arg(std::max<qsizetype>(1, e.text.size()))},
                100};
        case ExprKind::Column: {
            if (e.parts.size() == 1 &&
                e.parts.first().compare(QLatin1StringView("current_timestamp"), Qt::CaseInsensitive) == 0)
                return {QStringLiteral("tsql_getdate()"), {ValueKind::Date, QStringLiteral("datetime")}, 100};
            QStringList quoted;
            for (const QString& p : e.parts)
                quoted.append(quoteName(p));
            return {quoted.join(u'.'), columnType(e.parts, m_scope), 100};
        }
        case ExprKind::Star:
            return {QStringLiteral("*"), {}, 100};
        case ExprKind::Variable: {
            const QString name = variableName(e.text);
            if (!m_variables.contains(name))
                throw SqlError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.text));
            const QString type = m_variables.value(name);
            return {name, {kindOfDeclType(type), type}, 100};
        }
        case ExprKind::SystemVariable:
            if (e.text.compare(QLatin1StringView("@@identity"), Qt::CaseInsensitive) == 0)
                return {QStringLiteral("tsql_identity()"), {ValueKind::Number, QStringLiteral("int")}, 100};
            if (e.text.compare(QLatin1StringView("@@rowcount"), Qt::CaseInsensitive) == 0)
                return {QStringLiteral("changes()"), {ValueKind::Number, QStringLiteral("int")}, 100};
            throw SqlError(QStringLiteral("unsupported: ") + e.text);
        case ExprKind::Function:
            return callFunction(e, *this);
        case ExprKind::Cast:
            return castExpr(e, *this);
        case ExprKind::Unary: {
            const Gen a = expr(*e.args[0]);
            if (e.text == u"NOT")
                return {QStringLiteral("NOT ") + wrap(a, 3).sql, {ValueKind::Number, {}}, 3};
            return {e.text + wrap(a, 10).sql, a.type, 10};
        }
        case ExprKind::Binary:
            return binaryExpr(e);
        case ExprKind::Between: {
            const Gen v = expr(*e.args[0]);
            Gen low = expr(*e.args[1]);
            Gen high = expr(*e.args[2]);
            if (v.type.kind == ValueKind::Date) {
                Gen value = v;
                compareAsDates(value, nullptr, low, e.args[1].get());
                compareAsDates(value, nullptr, high, e.args[2].get());
            }
            return {wrap(v, 5).sql +
                        (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                        wrap(low, 5).sql + QStringLiteral(" AND ") + wrap(high, 5).sql,
                    {ValueKind::Number, {}},
                    4};
        }
        case ExprKind::InList: {
            Gen value = expr(*e.args[0]);
            QStringList items;
            for (int i = 1; i < e.args.size(); ++i) {
                Gen item = expr(*e.args[i]);
                if (value.type.kind == ValueKind::Date)
                    compareAsDates(value, nullptr, item, e.args[i].get());
                items.append(item.sql);
            }
            return {wrap(value, 5).sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                        items.join(QStringLiteral(", ")) + u')',
                    {ValueKind::Number, {}},
                    4};
        }
        case ExprKind::InSelect:
            return {wrap(expr(*e.args[0]), 5).sql +
                        (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                        select(*e.select, m_scope, nullptr).sql + u')',
                    {ValueKind::Number, {}},
                    4};
        case ExprKind::Like: {
            const ExprPtr& pattern = e.args[1];
            QString patternSql;
            QString escape;
            if (pattern->kind == ExprKind::String && pattern->text.contains(u'[')) {
                // One bracketed character, as in '[[]', stands for itself; real classes are refused.
                const std::optional<QString> plain = bracketEscapedPattern(pattern->text);
                if (!plain || e.args.size() > 2)
                    throw SqlError(QStringLiteral("unsupported: LIKE pattern with [ ] character classes"));
                patternSql = literal(*plain);
                escape = QStringLiteral(" ESCAPE '\\'");
            } else {
                patternSql = wrap(expr(*pattern), 5).sql;
                if (e.args.size() > 2)
                    escape = QStringLiteral(" ESCAPE ") + expr(*e.args[2]).sql;
            }
            const QString sql = wrap(expr(*e.args[0]), 5).sql +
                                (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                                patternSql + escape;
            return {sql, {ValueKind::Number, {}}, 4};
        }
        case ExprKind::IsNull:
            return {wrap(expr(*e.args[0]), 5).sql +
                        (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                    {ValueKind::Number, {}},
                    4};
        case ExprKind::Exists:
            return {QStringLiteral("EXISTS (") + select(*e.select, m_scope, nullptr).sql + u')',
                    {ValueKind::Number, {}},
                    100};
        case ExprKind::Subquery: {
            const Gen inner = select(*e.select, m_scope, nullptr);
            return {u'(' + inner.sql + u')', inner.type, 100};
        }
        case ExprKind::Case: {
            QString sql = QStringLiteral("CASE");
            int i = 0;
            if (e.hasOperand)
                sql += u' ' + expr(*e.args[i++]).sql;
            const int end = int(e.args.size()) - (e.hasElse ? 1 : 0);
            TypeInfo type;
            for (; i + 1 < end; i += 2) {
                const Gen then = expr(*e.args[i + 1]);
                if (type.kind == ValueKind::Unknown || type.kind == ValueKind::Null)
                    type = then.type;
                sql += QStringLiteral(" WHEN ") + expr(*e.args[i]).sql + QStringLiteral(" THEN ") + then.sql;
            }
            if (e.hasElse) {
                const Gen otherwise = expr(*e.args.last());
                if (type.kind == ValueKind::Unknown || type.kind == ValueKind::Null)
                    type = otherwise.type;
                sql += QStringLiteral(" ELSE ") + otherwise.sql;
            }
            return {sql + QStringLiteral(" END"), type, 100};
        }
        case ExprKind::Paren: {
            const Gen inner = expr(*e.args[0]);
            return {u'(' + inner.sql + u')', inner.type, 100};
        }
        }
        return {};
    }

    // The type of number arithmetic yields, as SQL Server's precedence of int, bigint and float.
    static TypeInfo arithmeticType(const TypeInfo& a, const TypeInfo& b) {
        const QString ba = baseTypeName(a.declType);
        const QString bb = baseTypeName(b.declType);
        const auto integer = [](const QString& t) {
            return t == u"INT" || t == u"INTEGER" || t == u"SMALLINT" || t == u"TINYINT" || t == u"BIT";
        };
        if (a.kind != ValueKind::Number || b.kind != ValueKind::Number)
            return {ValueKind::Number, {}};
        if ((integer(ba) || ba == u"BIGINT") && (integer(bb) || bb == u"BIGINT"))
            return {ValueKind::Number,
                    ba == u"BIGINT" || bb == u"BIGINT" ? QStringLiteral("bigint") : QStringLiteral("int")};
        if (!ba.isEmpty() && !bb.isEmpty())
            return {ValueKind::Number, QStringLiteral("float")};
        return {ValueKind::Number, {}};
    }

    // How "a + b" joins two values of these kinds, as SQL Server decides it from their types.
    enum class Plus { Concat, Add, DateLeft, DateRight, PerRow };
    static std::pair<Plus, TypeInfo> plusRule(const TypeInfo& a, const TypeInfo& b) {
        const ValueKind ka = a.kind;
        const ValueKind kb = b.kind;
        const bool textA = ka == ValueKind::Text;
        const bool textB = kb == ValueKind::Text;
        if ((textA && (textB || kb == ValueKind::Null)) || (textB && ka == ValueKind::Null))
            return {Plus::Concat, {ValueKind::Text, {}}};
        if (ka == ValueKind::Date && kb == ValueKind::Number)
            return {Plus::DateLeft, {ValueKind::Date, QStringLiteral("datetime")}};
        if (kb == ValueKind::Date && ka == ValueKind::Number)
            return {Plus::DateRight, {ValueKind::Date, QStringLiteral("datetime")}};
        if ((ka == ValueKind::Number || ka == ValueKind::Null) &&
            (kb == ValueKind::Number || kb == ValueKind::Null))
            return {Plus::Add, arithmeticType(a, b)};
        return {Plus::PerRow, {}};
    }

    static bool isComparison(const QString& op) {
        return op == u"=" || op == u"<>" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" ||
               op == u">=" || op == u"!<" || op == u"!>";
    }

    // A run of one precedence level, folded left to right as SQL Server evaluates it. SQLite refuses
    // trees deeper than 1000 levels, so long runs of an associative operator are regrouped into
    // parenthesised blocks; long runs of anything else are refused.
    static constexpr qsizetype kGroupSize = 100;
    static constexpr qsizetype kMaxFoldedRun = 1000;

    Gen binaryExpr(const Expr& e) {
        QList<Gen> operands;
        operands.reserve(e.args.size());
        for (const ExprPtr& a : e.args)
            operands.append(expr(*a));
        if (operands.size() > kGroupSize) {
            if (const std::optional<Gen> grouped = regrouped(e, operands))
                return *grouped;
            if (operands.size() > kMaxFoldedRun)
                throw SqlError(
                    QStringLiteral("unsupported: more than %1 mixed operators in a row").arg(kMaxFoldedRun));
        }
        Gen folded = operands.first();
        for (qsizetype i = 1; i < operands.size(); ++i)
            folded =
                binaryStep(e.ops[i - 1], folded, operands[i], i == 1 ? e.args[0].get() : nullptr, *e.args[i]);
        return folded;
    }

    // The run as blocks of kGroupSize operands when its operator is associative for these operands:
    // AND, OR, text concatenation and integer addition.
    std::optional<Gen> regrouped(const Expr& e, const QList<Gen>& operands) {
        for (const QString& op : e.ops)
            if (op != e.ops.first())
                return std::nullopt;
        QString op = e.ops.first();
        TypeInfo type{ValueKind::Number, {}};
        int prec = 0;
        if (op == u"OR" || op == u"AND") {
            prec = op == u"OR" ? 1 : 2;
        } else if (op == u"+") {
            TypeInfo folded = operands.first().type;
            std::optional<Plus> rule;
            for (qsizetype i = 1; i < operands.size(); ++i) {
                const auto [step, result] = plusRule(folded, operands[i].type);
                const bool integer = result.declType == u"int" || result.declType == u"bigint";
                if ((rule && step != *rule) || (step != Plus::Concat && !(step == Plus::Add && integer)))
                    return std::nullopt;
                rule = step;
                folded = result;
            }
            type = folded;
            op = *rule == Plus::Concat ? QStringLiteral("||") : QStringLiteral("+");
            prec = *rule == Plus::Concat ? 9 : 7;
        } else {
            return std::nullopt;
        }
        QStringList items;
        items.reserve(operands.size());
        for (const Gen& g : operands)
            items.append(wrap(g, prec, true).sql);
        const QString joiner = u' ' + op + u' ';
        while (items.size() > kGroupSize) {
            QStringList blocks;
            for (qsizetype i = 0; i < items.size(); i += kGroupSize)
                blocks.append(u'(' + items.mid(i, kGroupSize).join(joiner) + u')');
            items = blocks;
        }
        return Gen{items.join(joiner), type, prec};
    }

    // The T-SQL date type a date value converts to: "date", "smalldatetime" or "datetime".
    static QString dateTarget(const TypeInfo& type) {
        const QString base = baseTypeName(type.declType);
        if (base == u"DATE")
            return QStringLiteral("date");
        if (base == u"SMALLDATETIME")
            return QStringLiteral("smalldatetime");
        return QStringLiteral("datetime");
    }

    // A value compared with or stored into a date of type target, converted as SQL Server converts it:
    // a date literal becomes the stored text now, anything else is converted per row (failing for
    // text that is no date).
    Gen asDate(const Gen& g, const Expr* source, const QString& target) {
        const TypeInfo type{ValueKind::Date, target};
        if (source && source->kind == ExprKind::String) {
            DateTimeParts d;
            if (parseDateText(source->text.toUtf8(), d))
                return {literal(QString::fromLatin1(formatStoredDate(d, target.toLatin1()))), type, 100};
        }
        return call(QStringLiteral("tsql_cast"), {g, {literal(target), {}, 100}}, type);
    }

    // Text compared with a date converts to that date's type.
    void compareAsDates(Gen& a, const Expr* left, Gen& b, const Expr* right) {
        if (a.type.kind == ValueKind::Date && b.type.kind == ValueKind::Text)
            b = asDate(b, right, dateTarget(a.type));
        else if (b.type.kind == ValueKind::Date && a.type.kind == ValueKind::Text)
            a = asDate(a, left, dateTarget(b.type));
    }

    // One step "a op b" of a run; left is a's expression when a is one operand, right is b's.
    Gen binaryStep(const QString& op, Gen a, Gen b, const Expr* left, const Expr& right) {
        const TypeInfo boolean{ValueKind::Number, {}};
        if (op == u"AND" || op == u"OR")
            return binary(op, a, b, boolean, op == u"OR" ? 1 : 2);
        if (isComparison(op)) {
            compareAsDates(a, left, b, &right);
            const QString sqliteOp = op == u"!="   ? QStringLiteral("<>")
                                     : op == u"!<" ? QStringLiteral(">=")
                                     : op == u"!>" ? QStringLiteral("<=")
                                                   : op;
            return binary(sqliteOp, a, b, boolean, 4);
        }
        if (op == u"^")
            throw SqlError(QStringLiteral("unsupported: operator ^"));
        if (op == u"+") {
            const auto [rule, type] = plusRule(a.type, b.type);
            switch (rule) {
            case Plus::Concat:
                return binary(QStringLiteral("||"), a, b, type, 9);
            case Plus::DateLeft:
                return call(QStringLiteral("tsql_dateadd"), {{QStringLiteral("'day'"), {}, 100}, b, a}, type);
            case Plus::DateRight:
                return call(QStringLiteral("tsql_dateadd"), {{QStringLiteral("'day'"), {}, 100}, a, b}, type);
            case Plus::Add:
                return binary(op, a, b, type, 7);
            case Plus::PerRow:
                // Kinds unknown or mixed: decide per row, as SQL Server would from the operands' types.
                return call(QStringLiteral("tsql_add"), {a, b}, type);
            }
        }
        if (op == u"-") {
            const ValueKind ka = a.type.kind;
            const ValueKind kb = b.type.kind;
            if (ka == ValueKind::Date && kb == ValueKind::Number)
                return call(QStringLiteral("tsql_dateadd"),
                            {{QStringLiteral("'day'"), {}, 100}, {u'-' + wrap(b, 10).sql, b.type, 10}, a},
                            {ValueKind::Date, QStringLiteral("datetime")});
            if (ka == ValueKind::Date || kb == ValueKind::Date)
                throw SqlError(QStringLiteral("unsupported: subtraction of dates (use datediff)"));
            return binary(op, a, b, arithmeticType(a.type, b.type), 7);
        }
        if (op == u"/" || op == u"%") {
            // A non-zero number literal cannot divide by zero; anything else is checked per row.
            const bool literalDivisor = right.kind == ExprKind::Number && right.text.toDouble() != 0;
            if (!literalDivisor)
                return call(QString::fromLatin1(op == u"/" ? "tsql_divide" : "tsql_modulo"), {a, b},
                            arithmeticType(a.type, b.type));
        }
        return binary(op, a, b, arithmeticType(a.type, b.type), binaryPrecedence(op));
    }

    SchemaLookup& m_schema;
    QHash<QString, std::optional<QList<ColumnInfo>>> m_tables;
    QHash<QString, QString> m_variables; // lower-cased name -> declared type
    const Scope* m_scope = nullptr;
};

} // namespace

TranslatedBatch translateBatch(const QString& batch, SchemaLookup& schema) {
    return Translator(schema).batch(batch);
}

} // namespace qadrex::tsql
