#pragma once

#include "protocol/datapacket.h"

#include <QString>

namespace qadrex::tsql {

/** How a cell of a result column is written into a data packet. */
enum class CellWriter { Int, Bool, Double, Date, Text, Blob };

struct ColumnPlan {
    protocol::FieldDef field;
    CellWriter writer = CellWriter::Text;
};

/**
 * The packet column for a declared type (SQLite's declared type of the column, else the type the
 * translator expects); false when the type says nothing, so the first row's storage class decides.
 */
bool planForDeclType(const QString& name, const QString& declType, ColumnPlan& out);

/** The packet column from a SQLite storage class (SQLITE_INTEGER, ...) and the first value's text length. */
ColumnPlan planForStorageClass(const QString& name, int storageClass, qsizetype textLength);

} // namespace qadrex::tsql
