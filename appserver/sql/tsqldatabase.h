#pragma once

#include "protocol/contract.h"
#include "protocol/datapacket.h"
#include "protocol/errors.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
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
    /**
     * Reads the remaining rows into memory and lets go of the database, so a cursor kept between
     * requests holds no read snapshot. Throws ResultTooLarge past the database's buffer limit.
     */
    virtual void detach() {}
};

/** A result grew past what may be kept or sent; answered as "Message from server too large". */
class ResultTooLarge : public Error {
public:
    ResultTooLarge() : Error(QStringLiteral("Message from server too large")) {}
    QString className() const override { return protocol::remoteclass::kTooLarge; }
};

/** One connection to the database file; not thread-safe; one per client session. */
class Database {
public:
    /** Opens (or creates) the SQLite file and registers the T-SQL functions; throws SqlError. */
    static std::unique_ptr<Database> open(const QString& path);
    /** Opens the file for a caller that may only read these tables and the catalogue; anything else
     * (other tables, any change) fails with an SqlError. */
    static std::unique_ptr<Database> openReadOnly(const QString& path, const QStringList& readableTables);
    virtual ~Database() = default;
    /** Runs a T-SQL batch; the cursor reads the last statement that returns rows. Throws SqlError with
     * SQLite's/the layer's own text. */
    virtual std::unique_ptr<Cursor> query(const QString& batch) = 0;
    /** Runs a batch that returns no rows (rows of any select are discarded); returns rows affected by the
     * last statement. */
    virtual int execute(const QString& batch) = 0;

    /** Statements still running when the deadline passes fail with SqlError "interrupted". */
    virtual void setDeadline(QDeadlineTimer deadline) = 0;
    /**
     * Interrupts the running statement and makes every later one fail at once ("interrupted").
     * The only member that may be called from another thread, while the Database lives.
     */
    virtual void cancel() = 0;
    /** Rolls back a transaction the batches left open; true when one was open. */
    virtual bool rollbackOpenTransaction() = 0;
    /** Rows read into memory (detached cursors, rows before later statements) stop past this size. */
    virtual void setMaxBufferedBytes(qint64 bytes) = 0;
};

} // namespace qadrex::tsql
