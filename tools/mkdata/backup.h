#pragma once
// Backups of a data folder's database, taken while the program runs, and a backup put back.
// Each file is written whole, by descriptor, with the rights of the folder it is in (folder.h).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "com/backup_name.h"
#include "maintenance.h"
#include "server_admin.h"

namespace mkdata {

// The database as backup and restore reach it: a data folder's database file, or a server
// database.
struct DatabasePlace {
    std::filesystem::path folder;  // the data folder, whose backup/ takes the backups
    FolderFiles files;
    std::optional<ServerPlace> server;  // instead of the folder
};

class Folder;

// The data folder's backup/, no link followed; raises when it is missing or no folder.
Folder backupFolderOf(const Folder& data);

// Whether `given` names a server database (a "postgresql://" URI) rather than a data folder.
bool namesServer(const std::string& given);

struct BackupRequest {
    DatabasePlace place;
    std::filesystem::path to;    // empty: the data folder's backup/
    std::optional<size_t> keep;  // then only the `keep` newest day's backups stay
};

// Writes the day's backup (com::backupFileName of `today`) of the database, a consistent copy
// even while a run of the program writes it, replacing one of that name; then, with `keep`,
// removes the oldest backups by the day in their name beyond the `keep` newest, never the one
// just written and never a file of any other name. Tells `out` what it wrote and removed.
// A failure raises naming the file and the cause; an earlier backup of the name stays whole.
void backupDatabase(const BackupRequest& request, const com::BackupDay& today, std::ostream& out);

// The moment a restore keeps the database it replaces under.
struct RestoreMoment {
    com::BackupDay day;
    int hour, minute, second;
};

// Copies the backup file `backup` into `copy` (read by descriptor, never through a link) and
// refuses, naming `backup`, one that fails SQLite's integrity check or lacks a table or
// column of the program's schema (`schema`).
void takeBackup(const std::filesystem::path& backup, const std::filesystem::path& copy,
                const std::filesystem::path& schema);

// Puts the backup file `backup` in place of the database: refuses a file that fails SQLite's
// integrity check or lacks a table or column of the program's schema (`schema`), and refuses
// while any run of the program has the database open (held out for the whole restore); keeps
// the database it replaces, when there is one, as com::beforeRestoreFileName of `now` in the
// data folder's backup/; then replaces the database whole, with the rights of the data
// folder's files. Tells `out` what it did. Raises naming the file and the cause; the database
// is then as it was.
void restoreDatabase(const DatabasePlace& place, const std::filesystem::path& backup,
                     const std::filesystem::path& schema, const RestoreMoment& now, std::ostream& out);

// The same for a server database: refuses while an account of the database's group has a
// connection to it (and holds every table from then on); keeps the database's rows first,
// through the server's snapshot, as com::beforeRestoreFileName of `now` in the folder of
// `backup`; then replaces every row of every table in one transaction, ids kept, each
// table's next id after its highest.
void restoreServerDatabase(const ServerPlace& place, const std::filesystem::path& backup,
                           const std::filesystem::path& schema, const RestoreMoment& now, std::ostream& out);

}  // namespace mkdata
