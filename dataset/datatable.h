#pragma once

#include "column.h"

#include <QList>
#include <vector>

namespace qadrex {

/** The fields and rows of a dataset, one Column per field. */
struct DataTable {
    QList<protocol::FieldDef> fields;
    std::vector<Column> columns;
    int rowCount = 0;

    /** Replaces the fields and drops all rows. */
    void setFields(const QList<protocol::FieldDef>& defs);
    /** Drops the rows from `rows` on (rows not yet committed included). */
    void truncate(int rows);
    void squeeze();
    qsizetype memoryUsage() const;
};

/** What decoding a packet onto a table produced: the rows are in the columns but not yet counted. */
struct PacketRows {
    int rows = 0;
    bool moreRecords = false;
};

/**
 * Decodes a data packet onto the end of a table's columns. An empty table takes the packet's
 * fields; otherwise the fields must match. On any error the columns are rolled back to the
 * table's row count and the error is raised; on success the caller commits by adding `rows`.
 */
PacketRows decodePacketOnto(DataTable& table, QByteArrayView packet);

} // namespace qadrex
