#pragma once

#include "protocol/datapacket.h"

#include <QList>
#include <QString>
#include <memory>

namespace qadrex::tsql {

/** Rows of the last row-returning statement of a batch, fetched in packets. */
class Cursor {
public:
    virtual ~Cursor() = default;
    /** Columns of the result; empty when the batch returned no rows at all. */
    virtual const QList<protocol::FieldDef>& fields() const = 0;
    /** Appends up to maxRows rows (maxRows <= 0: all) to out (built with fields()); true when more rows
     * remain. */
    virtual bool fetch(int maxRows, protocol::DataPacketWriter& out) = 0;
};

/** One connection to the database file; not thread-safe; one per client session. */
class Database {
public:
    /** Opens (or creates) the SQLite file and registers the T-SQL functions; throws SqlError. */
    static std::unique_ptr<Database> open(const QString& path);
    virtual ~Database() = default;
    /** Runs a T-SQL batch; the cursor reads the last statement that returns rows. Throws SqlError with
     * SQLite's/the layer's own text. */
    virtual std::unique_ptr<Cursor> query(const QString& batch) = 0;
    /** Runs a batch that returns no rows (rows of any select are discarded); returns rows affected by the
     * last statement. */
    virtual int execute(const QString& batch) = 0;
};

} // namespace qadrex::tsql
