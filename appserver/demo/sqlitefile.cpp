#include "sqlitefile.h"

#include "protocol/errors.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

namespace qadrex::demo {

SqliteFile::SqliteFile(const QString& path, bool createNew) {
    if (createNew) {
        // Exclusive creation: an existing file (a real database perhaps) is never touched.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw SqlError(QStringLiteral("Cannot create database file %1: %2")
                               .arg(path, file.exists() ? QStringLiteral("the file already exists")
                                                        : file.errorString()));
    }
    const int flags = SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        if (createNew)
            QFile::remove(path);
        throw SqlError(QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteFile::~SqliteFile() {
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

void SqliteFile::fail(const QString& what) {
    throw SqlError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void SqliteFile::exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw SqlError(message + QStringLiteral(" in: ") + sql.left(200));
    }
}

sqlite3_stmt* SqliteFile::prepared(const QString& sql) {
    auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd()) {
        sqlite3_reset(*found);
        sqlite3_clear_bindings(*found);
        return *found;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sql.left(200));
    m_statements.insert(sql, statement);
    return statement;
}

static void bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime:
        sqlite3_bind_text(statement, index, dbDateTime(value.toDateTime()).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_text(statement, index, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
}

qint64 SqliteFile::insert(const QString& table, const QStringList& columns, const QVariantList& values) {
    Q_ASSERT(columns.size() == values.size());
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    const QString sql = QStringLiteral("insert into %1(%2) values(%3)")
                            .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    sqlite3_stmt* statement = prepared(sql);
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement, i + 1, values.at(i));
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(QStringLiteral("insert into ") + table);
    sqlite3_reset(statement);
    return sqlite3_last_insert_rowid(m_db);
}

QString dbDateTime(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace qadrex::demo
