#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

struct sqlite3;

namespace qadrex::demo::test {

/** The day the test databases are created for: the day after it is 29 February. */
inline QDate testToday() {
    return QDate(2024, 3, 1);
}

/** Rows of one query with the column names and declared types SQLite reports. */
struct QueryResult {
    QStringList columns;
    QStringList declaredTypes; // empty text for a column without declared type
    QList<QVariantList> rows;
};

/** A demo database created in a temporary folder, read and written through plain sqlite3. */
class DemoTestDb {
public:
    explicit DemoTestDb(const QDate& today = testToday());
    ~DemoTestDb();
    DemoTestDb(const DemoTestDb&) = delete;
    DemoTestDb& operator=(const DemoTestDb&) = delete;

    const QString& path() const { return m_path; }
    QueryResult query(const QString& sql) const;
    QVariant scalar(const QString& sql) const;
    void execute(const QString& sql);

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
};

/** The client's date text of a day: "yyyy-MM-dd". */
QString dayText(const QDate& day);

} // namespace qadrex::demo::test
