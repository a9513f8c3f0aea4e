#include "tsqldatabase.h"

#include "connection.h"
#include "protocol/errors.h"
#include "resultcursor.h"
#include "tsqldate.h"
#include "typekind.h"

#include <QHash>
#include <sqlite3.h>

namespace qadrex::tsql {

namespace {

constexpr int kMaxExecDepth = 16;

struct Variable {
    QString type;
    Value value;
};

using Variables = QHash<QString, Variable>; // by lower-cased name with its @

// Keeps a pooled statement until the scope ends.
class StatementHolder {
public:
    StatementHolder(Connection& c, const QByteArray& sql) : m_c(c), m_sql(sql), m_stmt(c.acquire(sql)) {}
    ~StatementHolder() {
        if (m_stmt)
            m_c.release(m_sql, m_stmt);
    }
    StatementHolder(const StatementHolder&) = delete;
    StatementHolder& operator=(const StatementHolder&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    sqlite3_stmt* take() { return std::exchange(m_stmt, nullptr); }

private:
    Connection& m_c;
    QByteArray m_sql;
    sqlite3_stmt* m_stmt;
};

// Converts a value to a variable's declared type, as SQL Server does on assignment.
Value convertForVariable(const Value& v, const QString& declType) {
    if (v.type == SQLITE_NULL)
        return v;
    const ValueKind kind = kindOfDeclType(declType);
    const QString base = baseTypeName(declType);
    Value out = v;
    if (kind == ValueKind::Number) {
        const bool integer = base == u"INT" || base == u"INTEGER" || base == u"BIGINT" ||
                             base == u"SMALLINT" || base == u"TINYINT" || base == u"BIT";
        if (v.type == SQLITE_TEXT) {
            bool ok = false;
            const QByteArray text = v.bytes.trimmed();
            if (integer) {
                out.integer = text.toLongLong(&ok);
                out.type = SQLITE_INTEGER;
            } else {
                out.real = text.toDouble(&ok);
                out.type = SQLITE_FLOAT;
            }
            if (!ok)
                throw SqlError(
                    QStringLiteral(
                        "Conversion failed when converting the varchar value '%1' to data type %2.")
                        .arg(QString::fromUtf8(v.bytes), declType));
        } else if (integer && v.type == SQLITE_FLOAT) {
            out.integer = std::int64_t(v.real);
            out.type = SQLITE_INTEGER;
        }
    } else if (kind == ValueKind::Date && v.type == SQLITE_TEXT) {
        // Kept in the form a date column stores, so it compares with one as a date.
        DateTimeParts d;
        if (!parseDateText(v.bytes, d))
            throw SqlError(
                QStringLiteral("Conversion failed when converting date and/or time from character string."));
        out.bytes = formatStoredDate(d, base.toLower().toLatin1());
    } else if (kind == ValueKind::Text) {
        if (v.type == SQLITE_INTEGER)
            out.bytes = QByteArray::number(v.integer);
        else if (v.type == SQLITE_FLOAT)
            out.bytes = QByteArray::number(v.real, 'g', 15);
        out.type = SQLITE_TEXT;
    }
    return out;
}

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const QString& path) : m_connection(std::make_shared<Connection>(path)) {}

    /** Limits what statements prepared from now on may touch (see Database::openReadOnly). */
    void limitReads(const QStringList& tables) {
        m_readable = tables;
        sqlite3_set_authorizer(m_connection->handle(), &SqliteDatabase::authorize, this);
    }

    std::unique_ptr<Cursor> query(const QString& batch) override {
        int changes = 0;
        std::unique_ptr<Cursor> cursor = runBatch(batch, true, changes);
        return cursor ? std::move(cursor) : std::make_unique<EmptyCursor>();
    }

    int execute(const QString& batch) override {
        int changes = 0;
        runBatch(batch, false, changes);
        return changes;
    }

    void setDeadline(QDeadlineTimer deadline) override { m_connection->setDeadline(deadline); }
    void cancel() override { m_connection->cancel(); }
    void setMaxBufferedBytes(qint64 bytes) override { m_connection->setMaxBufferedBytes(bytes); }

    bool rollbackOpenTransaction() override {
        if (sqlite3_get_autocommit(m_connection->handle()))
            return false;
        sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }

private:
    // With XACT_ABORT ON an error ends the open transaction as well as the batch, as SQL Server
    // does; without it the transaction stays open for the session to commit or roll back.
    std::unique_ptr<Cursor> runBatch(const QString& batch, bool wantRows, int& changes) {
        try {
            return run(batch, wantRows, changes, 0);
        } catch (...) {
            if (m_xactAbort && !sqlite3_get_autocommit(m_connection->handle()))
                sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void bind(sqlite3_stmt* stmt, const Variables& variables) {
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            const QString key = QString::fromUtf8(name ? name : "?");
            const auto it = variables.constFind(key);
            if (it == variables.constEnd())
                throw SqlError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(key));
            const Value& v = it->value;
            switch (v.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(stmt, i, v.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(stmt, i, v.real);
                break;
            case SQLITE_TEXT:
                sqlite3_bind_text(stmt, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(stmt, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_null(stmt, i);
            }
        }
    }

    // Steps a statement to its end; assigns the last row to targets when given.
    void runToEnd(sqlite3_stmt* stmt, const QStringList* targets, Variables* variables) {
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                return;
            if (rc != SQLITE_ROW)
                m_connection->fail();
            if (targets) {
                for (int i = 0; i < targets->size() && i < sqlite3_column_count(stmt); ++i) {
                    Variable& var = (*variables)[targets->at(i)];
                    var.value = convertForVariable(readColumn(stmt, i), var.type);
                }
            }
        }
    }

    static bool isDml(const QByteArray& sql) {
        return sql.startsWith("INSERT") || sql.startsWith("UPDATE") || sql.startsWith("DELETE");
    }

    std::unique_ptr<Cursor> run(const QString& text, bool wantRows, int& changes, int depth) {
        if (depth > kMaxExecDepth)
            throw SqlError(QStringLiteral("Maximum nesting level of sp_executesql exceeded (limit %1).")
                               .arg(kMaxExecDepth));
        const std::shared_ptr<const TranslatedBatch> batch = m_connection->translate(text);
        using K = TranslatedStatement::Kind;
        const auto& statements = batch->statements;
        qsizetype rowsAt = -1;
        if (wantRows) {
            for (qsizetype i = statements.size() - 1; i >= 0 && rowsAt < 0; --i)
                if (statements[i].kind == K::Rows || statements[i].kind == K::Exec)
                    rowsAt = i;
        }
        Variables variables;
        std::unique_ptr<Cursor> cursor;
        for (qsizetype i = 0; i < statements.size(); ++i) {
            const TranslatedStatement& s = statements[i];
            switch (s.kind) {
            case K::Noop:
                if (s.xactAbort >= 0)
                    m_xactAbort = s.xactAbort == 1;
                continue;
            case K::Jump:
                i = s.target - 1;
                continue;
            case K::JumpIfNot: {
                StatementHolder stmt(*m_connection, s.sql);
                bind(stmt.get(), variables);
                const int rc = sqlite3_step(stmt.get());
                if (rc != SQLITE_ROW)
                    m_connection->fail();
                if (sqlite3_column_int(stmt.get(), 0) == 0)
                    i = s.target - 1;
                continue;
            }
            case K::Declare:
                for (const ast::Declaration& d : s.declarations)
                    variables.insert(d.name, {d.type, {}});
                changes = 0;
                continue;
            case K::Exec: {
                StatementHolder stmt(*m_connection, s.sql);
                bind(stmt.get(), variables);
                QString inner;
                const int rc = sqlite3_step(stmt.get());
                if (rc == SQLITE_ROW)
                    inner =
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)),
                                          sqlite3_column_bytes(stmt.get(), 0));
                else if (rc != SQLITE_DONE)
                    m_connection->fail();
                std::unique_ptr<Cursor> nested = run(inner, i == rowsAt, changes, depth + 1);
                if (nested) {
                    if (auto* result = dynamic_cast<ResultCursor*>(nested.get());
                        result && i + 1 < statements.size())
                        result->buffer();
                    cursor = std::move(nested);
                }
                continue;
            }
            default:
                break;
            }
            StatementHolder stmt(*m_connection, s.sql);
            bind(stmt.get(), variables);
            m_connection->beginStatement();
            if (s.kind == K::Rows && i == rowsAt) {
                auto result = std::make_unique<ResultCursor>(m_connection, s.sql, stmt.take(), s.hints);
                m_connection->endStatement(false);
                // Statements after the rows must not run while SQLite is still reading them.
                if (i + 1 < statements.size())
                    result->buffer();
                cursor = std::move(result);
                changes = 0;
                continue;
            }
            try {
                runToEnd(stmt.get(), s.kind == K::Assign ? &s.targets : nullptr, &variables);
            } catch (...) {
                m_connection->endStatement(false);
                throw;
            }
            m_connection->endStatement(s.insert);
            changes = isDml(s.sql) ? int(sqlite3_changes(m_connection->handle())) : 0;
            if (s.schemaChange)
                m_connection->schemaChanged();
        }
        return cursor;
    }

    static int authorize(void* self, int action, const char* first, const char* second, const char*,
                         const char*) {
        const auto* db = static_cast<const SqliteDatabase*>(self);
        const QString name = QString::fromUtf8(first ? first : "");
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return SQLITE_OK;
        case SQLITE_READ:
            // The catalogue (table names and columns) and the named tables; nothing else.
            return db->m_readable.contains(name, Qt::CaseInsensitive) || name.startsWith(u"sqlite_") ||
                           name.startsWith(u"pragma_") || name == u"sysobjects" || name == u"syscolumns"
                       ? SQLITE_OK
                       : SQLITE_DENY;
        case SQLITE_UPDATE:
            // SQLite itself marks the catalogue while it prepares; defensive mode keeps the
            // catalogue out of every statement's reach anyway.
            return name == u"sqlite_master" || name == u"sqlite_temp_master" ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_PRAGMA:
            // Reading the layer's own schema facts; setting a pragma is a change.
            return (second == nullptr && name == u"schema_version") || name == u"table_info" ||
                           name == u"table_xinfo" || name == u"index_list"
                       ? SQLITE_OK
                       : SQLITE_DENY;
        default:
            return SQLITE_DENY;
        }
    }

    std::shared_ptr<Connection> m_connection;
    QStringList m_readable;
    bool m_xactAbort = false; // SET XACT_ABORT, kept for the session like SQL Server's options
};

} // namespace

std::unique_ptr<Database> Database::open(const QString& path) {
    return std::make_unique<SqliteDatabase>(path);
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path, const QStringList& readableTables) {
    auto db = std::make_unique<SqliteDatabase>(path);
    db->limitReads(readableTables);
    return db;
}

} // namespace qadrex::tsql
