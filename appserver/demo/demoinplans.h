#pragma once

namespace qadrex::demo {

class SqliteFile;

/** Writes the plans of the warehouse-in list print, the one category that uses every plan feature. */
void writeInListPlans(SqliteFile& db);

} // namespace qadrex::demo
