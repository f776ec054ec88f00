#pragma once
// Internal: the embedded copy of a server database, written by DatabaseCopy.
#include <filesystem>
#include <string>

#include "ado/compaction.h"

namespace ado::detail {

// The embedded engine's refusal of a copy: its code, the system's errno behind it and its text.
struct CopyFailure {
    int code;
    int systemError;
    std::string message;
};

// Makes `target` (an empty file of the caller's) a database of the layer's schema holding
// every row of every table of the server database, ids kept, read in one repeatable-read,
// read-only transaction. Raises CopyFailure for what the file refuses, com::Error for what
// the server refuses.
void writeServerCopy(const ServerSource& source, const std::filesystem::path& target);

}  // namespace ado::detail
