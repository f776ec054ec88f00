#pragma once
// Internal: the SQLite engine behind the seam, for a database file.
#include <filesystem>
#include <memory>

#include "ado/connection.h"
#include "engine.h"

namespace ado::detail {

// Opens the data file: takes the database's lock shared (waiting five seconds for a
// compaction), opens the file without ever creating it (read-only in the engine for a Read
// connection, guarded) and registers the layer's functions. Raises as Connection::Open.
std::unique_ptr<Engine> openSqliteEngine(const std::filesystem::path& dataFile, ConnectMode mode);

}  // namespace ado::detail
