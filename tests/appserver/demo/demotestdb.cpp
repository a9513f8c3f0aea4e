/*
 * Builds a fresh demo database in a temporary folder for each DemoTestDb and runs statements on it
 * through the sqlite3 C API. The constructor creates the file with createDemoDatabase for the
 * given day and then opens it; query prepares one statement, steps through every row and converts
 * each cell; scalar builds on query, and execute runs raw text. Every SQLite failure throws
 * std::runtime_error carrying SQLite's message followed by the statement text.
 */
#include "demotestdb.h"

#include "appserver/demo/demodatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace qadrex::demo::test {

// m_path is built from m_dir in the initializer list, which works only because m_dir is declared
// before m_path. The open flags leave out SQLITE_OPEN_CREATE, so if the file was not created,
// opening fails instead of silently making an empty database.
DemoTestDb::DemoTestDb(const QDate& today) : m_path(m_dir.filePath(QStringLiteral("demo.db"))) {
    createDemoDatabase(m_path, today);
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the demo database");
}

DemoTestDb::~DemoTestDb() {
    sqlite3_close(m_db);
}

QueryResult DemoTestDb::query(const QString& sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql.toStdString());
    QueryResult result;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        result.columns.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
        const char* type = sqlite3_column_decltype(statement, i);
        // sqlite3_column_decltype gives null for a computed column such as an expression or alias
        // of one; that null is stored as empty text so declaredTypes stays the same length as
        // columns.
        result.declaredTypes.append(type ? QString::fromUtf8(type) : QString());
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < count; ++i) {
            // Each cell is converted by the storage class of that value, not by the declared type.
            // An integer becomes qint64, a float becomes double, text becomes QString and a blob
            // becomes QByteArray; a NULL becomes an invalid QVariant.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                row.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
                break;
            case SQLITE_BLOB:
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                                      sqlite3_column_bytes(statement, i)));
                break;
            default:
                row.append(QVariant());
            }
        }
        result.rows.append(row);
    }
    // The statement is finalized before rc is checked, so it is freed even when the loop ended on
    // an error and the next line throws.
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql.toStdString());
    return result;
}

QVariant DemoTestDb::scalar(const QString& sql) const {
    const QueryResult result = query(sql);
    // An empty result gives an invalid QVariant, which is how the tests detect a lookup that found
    // nothing.
    return result.rows.isEmpty() ? QVariant() : result.rows.first().value(0);
}

void DemoTestDb::execute(const QString& sql) {
    char* error = nullptr;
    // Unlike query, sqlite3_exec runs every statement in the text and reads no rows back.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.toStdString());
    }
}

QString dayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace qadrex::demo::test
