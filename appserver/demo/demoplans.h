#pragma once

namespace qadrex::demo {

class SqliteFile;

/** Writes the print-plan dictionary (pp4, pp3, pp3tb) and the plans of the four report categories. */
void writePrintPlans(SqliteFile& db);

} // namespace qadrex::demo
