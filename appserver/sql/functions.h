#pragma once

#include <cstdint>
#include <optional>

struct sqlite3;

namespace qadrex::tsql {

/** Per-connection values the T-SQL functions read. */
struct FunctionState {
    std::optional<std::int64_t> identity; // @@IDENTITY
};

/** Registers the T-SQL functions SQLite lacks (tsql_* names) on a connection; state must outlive it. */
void registerFunctions(sqlite3* db, FunctionState* state);

} // namespace qadrex::tsql
