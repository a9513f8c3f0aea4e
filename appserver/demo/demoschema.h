#pragma once

namespace qadrex::demo {

class SqliteFile;

/** Creates every table, view, index and trigger of the demo warehouse database. */
void createDemoSchema(SqliteFile& db);

} // namespace qadrex::demo
