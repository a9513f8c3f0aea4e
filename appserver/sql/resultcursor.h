#pragma once

#include "columntypes.h"
#include "connection.h"
#include "tsqldatabase.h"

#include <memory>
#include <vector>

namespace qadrex::tsql {

/** A value held outside SQLite: variables and buffered result cells. */
struct Value {
    int type = 5; // SQLITE_NULL
    std::int64_t integer = 0;
    double real = 0;
    QByteArray bytes;
};

/** Reads column i of the current row of stmt. */
Value readColumn(sqlite3_stmt* stmt, int i);

/**
 * Rows of one SELECT. Reads the first row on creation (column types of expressions come from it)
 * and then writes rows straight from SQLite into the packet writer.
 */
class ResultCursor : public Cursor {
public:
    /** Takes the statement (already bound); steps it once. Throws SqlError. */
    ResultCursor(std::shared_ptr<Connection> connection, QByteArray sql, sqlite3_stmt* stmt,
                 const QList<ColumnHint>& hints);
    ~ResultCursor() override;

    const QList<protocol::FieldDef>& fields() const override { return m_fields; }
    bool fetch(int maxRows, protocol::DataPacketWriter& out) override;

    /**
     * Reads all remaining rows into memory and gives the statement back, so later statements can
     * run; throws ResultTooLarge past the connection's buffer limit.
     */
    void buffer();
    void detach() override {
        if (!m_buffered)
            buffer();
    }

private:
    void step();
    void writeLive(protocol::DataPacketWriter& out);
    void writeBuffered(protocol::DataPacketWriter& out);
    void finishStatement();

    std::shared_ptr<Connection> m_connection;
    QByteArray m_sql;
    sqlite3_stmt* m_stmt;
    QList<protocol::FieldDef> m_fields;
    std::vector<CellWriter> m_writers;
    bool m_hasRow = false;
    bool m_buffered = false;
    std::vector<Value> m_cells; // buffered rows, row after row
    size_t m_next = 0;
};

/** A cursor without columns or rows: the batch returned none. */
class EmptyCursor : public Cursor {
public:
    const QList<protocol::FieldDef>& fields() const override { return m_fields; }
    bool fetch(int, protocol::DataPacketWriter&) override { return false; }

private:
    QList<protocol::FieldDef> m_fields;
};

} // namespace qadrex::tsql
