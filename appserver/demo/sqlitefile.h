#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace qadrex::demo {

/** One SQLite connection used to write the demo database; every failure throws SqlError. */
class SqliteFile {
public:
    /** Opens path; with createNew the file must not exist yet and is created. */
    SqliteFile(const QString& path, bool createNew);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /** Runs one or more statements that return no rows. */
    void exec(const QString& sql);
    /** Inserts one row; values bind in column order and the new rowid is returned. */
    qint64 insert(const QString& table, const QStringList& columns, const QVariantList& values);

private:
    sqlite3_stmt* prepared(const QString& sql);
    [[noreturn]] void fail(const QString& what);

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};

/** Text of a date and time as the database stores it: "yyyy-MM-dd hh:mm:ss". */
QString dbDateTime(const QDateTime& value);

} // namespace qadrex::demo
