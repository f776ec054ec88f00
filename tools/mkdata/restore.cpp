/*
 * Restores a database from a backup file. The backup is read by descriptor into a private folder.
 * That copy is checked with SQLite's integrity check and for every table and column the schema
 * script makes; only then is the program held out. The database in place, if there is one, is
 * copied out first and stored in the backup folder under a name built from the restore moment, and
 * the restore stops if it cannot be kept. A server place goes to restoreServerDatabase instead.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backup.h"
#include "com/dispatch.h"
#include "database.h"
#include "database_place.h"
#include "folder.h"
#include "private_folder.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

// Always throws. The message names the file, the step, and the system's text for `error`.
[[noreturn]] void failOn(const fs::path& file, const std::string& what, int error) {
    throw std::runtime_error(file.string() + ": " + what + ": " + std::strerror(error));
}

// Copies the backup file's bytes into `copy`, reading it by descriptor (never through a link),
// so that what is checked is what is put back.
void takeBackupFile(const fs::path& backup, const fs::path& copy) {
    const Descriptor file(::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const int fd = file.get();
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link, and that
    // case gets its own message.
    if (fd < 0 && errno == ELOOP)
        throw std::runtime_error(backup.string() + ": is a link; name the backup file itself");
    if (fd < 0) failOn(backup, "cannot read it", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) failOn(backup, "cannot read it", errno);
    // fstat runs on the open descriptor, so the file checked is the very file that is then read; a
    // folder or a device is refused.
    if (!S_ISREG(st.st_mode)) throw std::runtime_error(backup.string() + ": is not a plain file");
    std::ofstream out(copy, std::ios::binary);
    // Reads in 1 MiB pieces. A read cut short by a signal (EINTR) is retried, and a read of 0
    // marks the end of the file.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failOn(backup, "cannot read it", errno);
        if (n == 0) break;
        out.write(buffer.data(), n);
    }
    out.close();
    // When errno is 0, the message reports EIO.
    if (!out) failOn(copy, "cannot write it", errno != 0 ? errno : EIO);
}

// The names of `sql`'s one column, every row.
std::vector<std::string> namesOf(sqlite3* db, const std::string& sql, const std::string& argument,
                                 const std::string& what) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    // An empty argument binds nothing. Only the columns query has a parameter, and it is always
    // given a table's name.
    if (!argument.empty())
        sqlite3_bind_text(stmt.get(), 1, argument.data(), static_cast<int>(argument.size()), SQLITE_TRANSIENT);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        // A NULL value becomes an empty name instead of ending the read.
        names.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    return names;
}

// The underscore is escaped because it is a LIKE wildcard. Without the escape, 'sqlite_%' would
// also skip a table named sqliteXdata.
constexpr const char* TablesQuery =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name";
constexpr const char* ColumnsQuery = "SELECT name FROM pragma_table_info(?1)";

// Names match without regard to case, as SQL names do, so a backup's Orders matches the schema's
// orders.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (com::equalsIgnoreCase(n, name)) return true;
    return false;
}

// Refuses, naming `shownAs`, a file that is no sound database or lacks a table or a column
// that the schema script makes.
void checkBackup(const fs::path& candidate, const fs::path& shownAs, const fs::path& schema) {
    const std::string what = shownAs.string();
    sqlite3* raw = nullptr;
    // Opened read-only, so checking the candidate cannot change it.
    const int opened = sqlite3_open_v2(candidate.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is owned before the result is checked, because sqlite3_open_v2 can return a
    // handle even when it fails, and the error message is read from that handle.
    const Database db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) throw std::runtime_error(what + ": cannot open it: " + sqlite3_errmsg(db.get()));
    // Defensive mode turns off the features that let ordinary SQL corrupt the file, since the
    // candidate is not yet known to be sound.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    std::vector<std::string> verdict;
    try {
        // A file SQLite cannot read at all makes the prepare or the step fail, and that error gets
        // the advice to choose another backup.
        verdict = namesOf(db.get(), "PRAGMA integrity_check", {}, what);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + " (it is no sound database; choose another backup)");
    }
    // A sound file answers with exactly one row, 'ok'. For any other answer, its first row goes
    // into the message.
    if (verdict.size() != 1 || verdict.front() != "ok")
        throw std::runtime_error(what + ": fails SQLite's integrity check (" +
                                 (verdict.empty() ? std::string("no answer") : verdict.front()) +
                                 "); choose another backup");

    const Database model = schemaDatabase(schema);
    const auto have = namesOf(db.get(), TablesQuery, {}, what);
    std::string missing;
    // Only what the schema makes is required, so extra tables or columns in a backup are allowed.
    // Every gap is gathered first, so one message lists them all, e.g. 'the table A, the column
    // B.C'.
    for (const auto& table : namesOf(model.get(), TablesQuery, {}, schema.string())) {
        if (!contains(have, table)) {
            missing += (missing.empty() ? "" : ", ") + std::string("the table ") + table;
            continue;
        }
        const auto columns = namesOf(db.get(), ColumnsQuery, table, what);
        for (const auto& column : namesOf(model.get(), ColumnsQuery, table, schema.string()))
            if (!contains(columns, column))
                missing += (missing.empty() ? "" : ", ") + std::string("the column ") + table + "." + column;
    }
    if (!missing.empty())
        throw std::runtime_error(what + ": is no database of Velmora's: it lacks " + missing +
                                 "; choose another backup");
}

}  // namespace

void takeBackup(const fs::path& backup, const fs::path& copy, const fs::path& schema) {
    // The check runs on the copy rather than the backup path, so the bytes checked are the bytes
    // later put in place.
    takeBackupFile(backup, copy);
    checkBackup(copy, backup, schema);
}

void restoreDatabase(const DatabasePlace& place, const fs::path& backup, const fs::path& schema,
                     const RestoreMoment& now, std::ostream& out) {
    // A server database goes to restoreServerDatabase. The rest of this function handles a
    // database in a data folder.
    if (place.server) return restoreServerDatabase(*place.server, backup, schema, now, out);
    const Folder data = Folder::open(place.folder);
    const PrivateFolder work;
    const fs::path candidate = work / "restore.mdb";
    // The backup is copied and checked before the program is held out, so a bad backup is refused
    // without disturbing the program.
    takeBackup(backup, candidate, schema);

    // From here the hold lasts until the function returns, through keeping the old database and
    // replacing it.
    const DatabaseHold hold = holdOut(place);
    if (databaseExists(place)) {
        // The kept copy's name is built from the restore moment's day, hour, minute and second.
        const std::string kept = com::beforeRestoreFileName(now.day, now.hour, now.minute, now.second);
        try {
            // settle and copyOut both run inside the try, so a failure in either one stops the
            // restore before replaceDatabase.
            settle(place);
            copyOut(place, work / kept);
        } catch (const std::exception& e) {
            // A com::Error contributes its description; any other exception contributes its
            // what().
            const auto* error = dynamic_cast<const com::Error*>(&e);
            throw std::runtime_error((error ? error->description() : std::string(e.what())) +
                                     "\nThe database was not replaced: it could not be kept first. To restore "
                                     "without keeping it, move it out of the data folder first.");
        }
        const Folder backups = backupFolderOf(data);
        // The kept copy is written in the private folder first, then handed to the backup folder
        // by descriptor, with that folder's file rights.
        backups.replaceFile(kept, Descriptor::reading(work / kept), filesRightsIn(backups));
        out << "Kept the database it replaces as " << (backups.path() / kept).string() << '\n';
    } else {
        out << "No database to keep: " << place.files.database.string() << " does not exist\n";
    }
    // Reached only once the old database has been kept, or when there was none.
    replaceDatabase(place, data, candidate);
    out << "Restored " << place.files.database.string() << " from " << backup.string() << '\n';
}

}  // namespace mkdata
