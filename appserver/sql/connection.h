#pragma once

#include "functions.h"
#include "translator.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qadrex::tsql {

/**
 * One open SQLite connection with what the layer keeps per connection: prepared statements for
 * reuse, translated batches, schema facts and the identity bookkeeping. Shared by the Database and
 * the cursors it hands out, so a cursor stays valid as long as it lives.
 */
class Connection : public SchemaLookup {
public:
    explicit Connection(const QString& path);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    FunctionState& functionState() { return m_functions; }

    /** A prepared statement for sql, from the pool or newly prepared; give it back with release. */
    sqlite3_stmt* acquire(const QByteArray& sql);
    void release(const QByteArray& sql, sqlite3_stmt* stmt);

    /** The translation of a batch, cached by its text; drops stale entries when the schema changed. */
    std::shared_ptr<const TranslatedBatch> translate(const QString& batch);
    /** Forgets schema facts and translations after DDL ran. */
    void schemaChanged();

    /** Starts recording inserted rows for @@IDENTITY. */
    void beginStatement();
    /** Sets @@IDENTITY from the rows the statement inserted (insert: NULL when none had an identity). */
    void endStatement(bool insert);

    /** Statements fail ("interrupted") once the deadline passes; set on the connection's thread. */
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    /** Interrupts the running statement and every later one; safe from any thread. */
    void cancel();
    qint64 maxBufferedBytes() const { return m_maxBufferedBytes; }
    void setMaxBufferedBytes(qint64 bytes) { m_maxBufferedBytes = bytes; }

    /** Throws SqlError with SQLite's message (in SQL Server's words where the client expects them). */
    [[noreturn]] void fail() const;
    static QString clientMessage(const QString& sqliteMessage);

    std::optional<QList<ColumnInfo>> columns(const QString& table) override;

private:
    struct InsertMark {
        QByteArray table;
        std::int64_t rowid = 0;
        std::uint64_t sequence = 0;
    };
    static void updateHook(void* self, int op, const char* database, const char* table, std::int64_t rowid);
    bool hasIdentity(const QByteArray& table);
    void checkSchemaVersion();
    void exec(const char* sql);
    static int progress(void* self);

    sqlite3* m_db = nullptr;
    FunctionState m_functions;
    QHash<QByteArray, QList<sqlite3_stmt*>> m_idle;
    QList<QByteArray> m_idleOrder; // least recently released first
    int m_idleCount = 0;
    QHash<QString, std::shared_ptr<const TranslatedBatch>> m_translations;
    QList<QString> m_translationOrder;
    QHash<QString, std::optional<QList<ColumnInfo>>> m_columns;
    QHash<QByteArray, bool> m_identityTables;
    std::vector<InsertMark> m_inserts;
    std::uint64_t m_insertSequence = 0;
    int m_schemaVersion = -1;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    std::atomic<bool> m_cancelled{false};
    qint64 m_maxBufferedBytes = std::numeric_limits<qint64>::max();
};

} // namespace qadrex::tsql
