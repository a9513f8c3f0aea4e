#pragma once

#include "appserver/sql/tsqldatabase.h"
#include "protocol/datapacket.h"

#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace qadrex::tsql::test {

/** Rows of a query decoded into variants (numbers, text, bytes; dates as days), with the fields. */
struct Result {
    QList<protocol::FieldDef> fields;
    QList<QVariantList> rows;
};

/** A fresh database file in a temporary folder. */
class TempDatabase {
public:
    TempDatabase();
    Database& db() { return *m_db; }
    QString path() const;
    /** Runs a batch through query() and reads all rows. */
    Result query(const QString& sql);
    /** The first value of the first row. */
    QVariant scalar(const QString& sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

/** Reads all rows of a cursor, in packets of pageSize rows. */
Result readAll(Cursor& cursor, int pageSize = 0);

} // namespace qadrex::tsql::test
