#pragma once
// The steps of backup and restore that depend on where the database lives, each behind one
// function: a data folder's database file, or (for a copy) a server database.
#include <filesystem>

#include "backup.h"
#include "folder.h"
#include "store.h"

namespace mkdata {

// Makes `copy` (in a private folder) a consistent copy of the database as a database file,
// even while a run of the program writes it: a data folder's database through the data
// layer's online copy, never through a link; a server database through the data layer's
// copy of one snapshot of the server. Raises naming the database and the cause.
void copyOut(const DatabasePlace& place, const std::filesystem::path& copy);

// Makes the database whole after a run that wrote it crashed, before it is copied while
// held: a data folder's database has the journal the crash left played back (a copy, which
// only reads, cannot). Raises naming the database and the cause.
void settle(const DatabasePlace& place);

// Whether there is a database to keep before it is replaced.
bool databaseExists(const DatabasePlace& place);

// Keeps every run of the program out of the database for as long as it is held; raises,
// saying so, while one has it open. A link in the database's place is refused: a restore
// replaces a plain file of the data folder.
[[nodiscard]] DatabaseHold holdOut(const DatabasePlace& place);

// Replaces the database whole with the checked database file `candidate`: a data folder's
// database file (in `data`, held) takes it with the rights of the folder's files, whether or
// not the old file still exists.
void replaceDatabase(const DatabasePlace& place, const Folder& data, const std::filesystem::path& candidate);

}  // namespace mkdata
