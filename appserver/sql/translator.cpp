#include "translator.h"

#include "functionmap.h"
#include "parser.h"
#include "protocol/errors.h"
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

int precedence(const Expr& e, const QString& op) {
    switch (e.kind) {
    case ExprKind::Binary:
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
    case ExprKind::Unary:
        return op == u"NOT" ? 3 : 10;
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSelect:
    case ExprKind::Like:
    case ExprKind::IsNull:
        return 4;
    default:
        return 100;
    }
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

    QString insert(const Statement& s) {
        QString sql = QStringLiteral("INSERT INTO ") + quoteName(s.table);
        if (!s.columns.isEmpty())
            sql += u'(' + quotedList(s.columns) + u')';
        if (s.defaultValues) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else if (s.select) {
            sql += u' ' + select(*s.select, nullptr, nullptr).sql;
        } else {
            QStringList rows;
            for (const QList<ExprPtr>& row : s.values) {
                QStringList values;
                for (const ExprPtr& v : row)
                    values.append(expr(*v).sql);
                rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
            }
            sql += QStringLiteral(" VALUES") + rows.join(QStringLiteral(", "));
        }
        return sql;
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
        QStringList sets;
        for (const auto& [column, value] : s.assignments)
            sets.append(quoteName(column) + QStringLiteral(" = ") + expr(*value, &scope).sql);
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
            return {
                wrap(v, 5).sql + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                    wrap(expr(*e.args[1]), 5).sql + QStringLiteral(" AND ") + wrap(expr(*e.args[2]), 5).sql,
                {ValueKind::Number, {}},
                4};
        }
        case ExprKind::InList: {
            QStringList items;
            for (int i = 1; i < e.args.size(); ++i)
                items.append(expr(*e.args[i]).sql);
            return {wrap(expr(*e.args[0]), 5).sql +
                        (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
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

    Gen binaryExpr(const Expr& e) {
        const QString& op = e.text;
        const Gen a = expr(*e.args[0]);
        const Gen b = expr(*e.args[1]);
        const ValueKind ka = a.type.kind;
        const ValueKind kb = b.type.kind;
        const TypeInfo boolean{ValueKind::Number, {}};
        if (op == u"AND" || op == u"OR")
            return binary(op, a, b, boolean, precedence(e, op));
        if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
            return binary(op, a, b, boolean, 4);
        if (op == u"!=")
            return binary(QStringLiteral("<>"), a, b, boolean, 4);
        if (op == u"!<")
            return binary(QStringLiteral(">="), a, b, boolean, 4);
        if (op == u"!>")
            return binary(QStringLiteral("<="), a, b, boolean, 4);
        if (op == u"^")
            throw SqlError(QStringLiteral("unsupported: operator ^"));
        if (op == u"+") {
            const bool textA = ka == ValueKind::Text;
            const bool textB = kb == ValueKind::Text;
            if ((textA && (textB || kb == ValueKind::Null)) || (textB && ka == ValueKind::Null))
                return binary(QStringLiteral("||"), a, b, {ValueKind::Text, {}}, 9);
            if (ka == ValueKind::Date && kb == ValueKind::Number)
                return call(QStringLiteral("tsql_dateadd"), {{QStringLiteral("'day'"), {}, 100}, b, a},
                            {ValueKind::Date, QStringLiteral("datetime")});
            if (kb == ValueKind::Date && ka == ValueKind::Number)
                return call(QStringLiteral("tsql_dateadd"), {{QStringLiteral("'day'"), {}, 100}, a, b},
                            {ValueKind::Date, QStringLiteral("datetime")});
            if ((ka == ValueKind::Number || ka == ValueKind::Null) &&
                (kb == ValueKind::Number || kb == ValueKind::Null))
                return binary(op, a, b, arithmeticType(a.type, b.type), 7);
            // Kinds unknown or mixed: decide per row, as SQL Server would from the operands' types.
            return call(QStringLiteral("tsql_add"), {a, b}, {});
        }
        if (op == u"-") {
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
            bool literalDivisor = false;
            if (e.args[1]->kind == ExprKind::Number)
                literalDivisor = e.args[1]->text.toDouble() != 0;
            if (!literalDivisor)
                return call(QString::fromLatin1(op == u"/" ? "tsql_divide" : "tsql_modulo"), {a, b},
                            arithmeticType(a.type, b.type));
        }
        return binary(op, a, b, arithmeticType(a.type, b.type), precedence(e, op));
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
