#include "connection.h"

#include "protocol/errors.h"

#include <sqlite3.h>

namespace qadrex::tsql {

namespace {

constexpr int kMaxIdleStatements = 64;
constexpr int kMaxTranslations = 256;
// Virtual machine steps between checks of the deadline: often enough to stop within a moment,
// rare enough to cost nothing measurable.
constexpr int kProgressSteps = 1000;

// The SQL Server catalogue as far as the client reads it. Names compare without letter case.
constexpr const char* kCatalog[] = {
    "CREATE TEMP VIEW sysobjects AS SELECT s.rowid AS id, s.name COLLATE NOCASE AS name, "
    "CASE s.type WHEN 'table' THEN 'U' ELSE 'V' END COLLATE NOCASE AS xtype, "
    "CASE s.type WHEN 'table' THEN 'U' ELSE 'V' END COLLATE NOCASE AS type, "
    "1 AS base_schema_ver FROM main.sqlite_schema s "
    "WHERE s.type IN ('table', 'view') AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
    "CREATE TEMP VIEW syscolumns AS SELECT o.id AS id, p.name COLLATE NOCASE AS name, p.cid + 1 AS colid, "
    "p.type AS typename FROM sysobjects o JOIN pragma_table_info(o.name, 'main') p",
};

} // namespace

Connection::Connection(const QString& path) {
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqlError(QStringLiteral("Cannot open database \"%1\": %2").arg(path, message));
    }
    try {
        // Several sessions share the file: readers must not block the writer, writers wait their turn.
        sqlite3_busy_timeout(m_db, 5000);
        // No statement of a client may corrupt the file on purpose (writable_schema and the like).
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // A "quoted" or [bracketed] name that is no column must be an error, never a text literal.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA case_sensitive_like=OFF");
        for (const char* sql : kCatalog)
            exec(sql);
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    registerFunctions(m_db, &m_functions);
    sqlite3_progress_handler(m_db, kProgressSteps, &Connection::progress, this);
    sqlite3_update_hook(
        m_db,
        [](void* self, int op, const char* database, const char* table, sqlite3_int64 rowid) {
            updateHook(self, op, database, table, rowid);
        },
        this);
}

Connection::~Connection() {
    for (const QList<sqlite3_stmt*>& list : std::as_const(m_idle))
        for (sqlite3_stmt* stmt : list)
            sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

int Connection::progress(void* self) {
    const auto* c = static_cast<const Connection*>(self);
    return c->m_cancelled.load(std::memory_order_relaxed) || c->m_deadline.hasExpired() ? 1 : 0;
}

void Connection::cancel() {
    // The flag also stops statements that start after the interrupt, which sqlite3_interrupt alone
    // would let run.
    m_cancelled = true;
    sqlite3_interrupt(m_db);
}

void Connection::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw SqlError(text);
    }
}

void Connection::fail() const {
    throw SqlError(clientMessage(QString::fromUtf8(sqlite3_errmsg(m_db))));
}

QString Connection::clientMessage(const QString& sqliteMessage) {
    // The client shows SQL Server's wording for a name that is no column.
    static const QLatin1StringView noColumn("no such column: ");
    if (!sqliteMessage.startsWith(noColumn))
        return sqliteMessage;
    const QString name = sqliteMessage.mid(noColumn.size());
    if (name.contains(u'.'))
        return QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(name);
    return QStringLiteral("Invalid column name '%1'.").arg(name);
}

sqlite3_stmt* Connection::acquire(const QByteArray& sql) {
    auto it = m_idle.find(sql);
    if (it != m_idle.end() && !it->isEmpty()) {
        sqlite3_stmt* stmt = it->takeLast();
        --m_idleCount;
        m_idleOrder.removeOne(sql);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
        SQLITE_OK)
        fail();
    if (!stmt)
        throw SqlError(QStringLiteral("empty statement"));
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw SqlError(QStringLiteral("unsupported: several statements in one translated statement"));
    }
    return stmt;
}

void Connection::release(const QByteArray& sql, sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_idle[sql].append(stmt);
    m_idleOrder.append(sql);
    ++m_idleCount;
    while (m_idleCount > kMaxIdleStatements && !m_idleOrder.isEmpty()) {
        const QByteArray oldest = m_idleOrder.takeFirst();
        auto it = m_idle.find(oldest);
        if (it == m_idle.end() || it->isEmpty())
            continue;
        sqlite3_finalize(it->takeFirst());
        if (it->isEmpty())
            m_idle.erase(it);
        --m_idleCount;
    }
}

void Connection::checkSchemaVersion() {
    sqlite3_stmt* stmt = acquire(QByteArrayLiteral("PRAGMA schema_version"));
    const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    release(QByteArrayLiteral("PRAGMA schema_version"), stmt);
    if (version != m_schemaVersion) {
        schemaChanged();
        m_schemaVersion = version;
    }
}

void Connection::schemaChanged() {
    m_translations.clear();
    m_translationOrder.clear();
    m_columns.clear();
    m_identityTables.clear();
    m_schemaVersion = -1;
}

std::shared_ptr<const TranslatedBatch> Connection::translate(const QString& batch) {
    checkSchemaVersion();
    if (const auto it = m_translations.constFind(batch); it != m_translations.constEnd()) {
        m_translationOrder.removeOne(batch);
        m_translationOrder.append(batch);
        return *it;
    }
    auto translated = std::make_shared<const TranslatedBatch>(translateBatch(batch, *this));
    // Very long batches (scripts, big literals) are run once: not worth keeping.
    if (batch.size() <= 64 * 1024) {
        m_translations.insert(batch, translated);
        m_translationOrder.append(batch);
        if (m_translationOrder.size() > kMaxTranslations)
            m_translations.remove(m_translationOrder.takeFirst());
    }
    return translated;
}

std::optional<QList<ColumnInfo>> Connection::columns(const QString& table) {
    const QString key = table.toLower();
    if (const auto it = m_columns.constFind(key); it != m_columns.constEnd())
        return *it;
    static const QByteArray sql = QByteArrayLiteral("SELECT name, type FROM pragma_table_info(?1)");
    sqlite3_stmt* stmt = acquire(sql);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QList<ColumnInfo> list;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        list.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)))});
    }
    release(sql, stmt);
    std::optional<QList<ColumnInfo>> result;
    if (!list.isEmpty())
        result = list;
    m_columns.insert(key, result);
    return result;
}

bool Connection::hasIdentity(const QByteArray& table) {
    if (const auto it = m_identityTables.constFind(table); it != m_identityTables.constEnd())
        return *it;
    // An identity column is SQLite's rowid alias: the one INTEGER PRIMARY KEY column.
    static const QByteArray sql = QByteArrayLiteral(
        "SELECT count(*) = 1 AND max(upper(type) = 'INTEGER') FROM pragma_table_info(?1) WHERE pk > 0");
    sqlite3_stmt* stmt = acquire(sql);
    sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    const bool identity = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
    release(sql, stmt);
    m_identityTables.insert(table, identity);
    return identity;
}

void Connection::updateHook(void* self, int op, const char*, const char* table, std::int64_t rowid) {
    if (op != SQLITE_INSERT)
        return;
    auto* c = static_cast<Connection*>(self);
    const std::uint64_t sequence = ++c->m_insertSequence;
    if (!c->m_inserts.empty() && c->m_inserts.back().table == table) {
        c->m_inserts.back().rowid = rowid;
        c->m_inserts.back().sequence = sequence;
        return;
    }
    for (InsertMark& mark : c->m_inserts) {
        if (mark.table == table) {
            mark.rowid = rowid;
            mark.sequence = sequence;
            return;
        }
    }
    c->m_inserts.push_back({QByteArray(table), rowid, sequence});
}

void Connection::beginStatement() {
    m_inserts.clear();
}

void Connection::endStatement(bool insert) {
    const InsertMark* last = nullptr;
    for (const InsertMark& mark : m_inserts)
        if ((!last || mark.sequence > last->sequence) && hasIdentity(mark.table))
            last = &mark;
    if (last)
        m_functions.identity = last->rowid;
    else if (insert)
        m_functions.identity.reset();
    m_inserts.clear();
}

} // namespace qadrex::tsql
