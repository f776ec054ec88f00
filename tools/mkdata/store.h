#pragma once
// The two ways mkdata touches the files of a data folder in use: every whole file it writes
// there goes through writeWholeFile, and every change is made while holdDatabase keeps the
// program out. (A new data folder's files are put in place by descriptor: folder.h.)
#include <filesystem>
#include <functional>
#include <string>

#include "ado/database_lock.h"

namespace mkdata {

// Writes `target` whole, so that a failure or a crash leaves either the old file (or none)
// or the whole new one: `fill` makes the new content in the file it is given, a name beside
// `target`, and may set that file's mode and group; a `target` that exists passes on its
// own mode and group. Raises naming `target` and the cause; nothing is left behind then.
void writeWholeFile(const std::filesystem::path& target, const std::function<void(const std::filesystem::path&)>& fill);

// Kept for as long as a command changes a data folder: while it is held, the program
// cannot open the database, and it is not had while the program holds the database.
class DatabaseHold {
public:
    explicit DatabaseHold(ado::DatabaseLock lock) : lock_(std::move(lock)) {}

private:
    ado::DatabaseLock lock_;
};

// Why `database` cannot be had: the processes that have it open, by command, process id and
// user, as far as this user may see them; otherwise that another process holds it (a run
// of the program or any other tool: which one cannot be known).
std::string inUse(const std::filesystem::path& database);

// Raises, naming the database, when a run of the program holds it or its lock cannot be
// taken. A database that does not exist needs no hold.
[[nodiscard]] DatabaseHold holdDatabase(const std::filesystem::path& database);

}  // namespace mkdata
