/*
 * Wraps the SQLite calls mkdata uses to build and query database files, turning each failure into
 * a runtime_error that names the file or script. openDatabase opens a handle with extended result
 * codes, a DELETE-mode rollback journal and full sync. run and scalar execute statements on such a
 * handle. buildDatabase chains them into one transaction over the schema and data scripts.
 * findCounty loads the schema and the counties script into a database in memory to look up a
 * county.
 */
#include "database.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ado/compaction.h"
#include "ado/file_system_kind.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

// The statement's text of one column of every row of `sql`.
std::vector<std::string> columnOf(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("the counties: ") + sqlite3_errmsg(db));
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    std::vector<std::string> values;
    // Stepping stops at the first result that is not a row, so an error partway through ends the
    // list without raising.
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return values;
}

}  // namespace

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot read it: " + std::strerror(errno));
    std::ostringstream text;
    // Streaming rdbuf reads the whole file. The binary mode keeps its bytes unchanged, and an
    // empty file gives an empty string.
    text << in.rdbuf();
    return text.str();
}

Database openDatabase(const fs::path& file, bool create) {
    // ":memory:" is SQLite's name for a database held in memory, so there is no file system to
    // check.
    if (file != ":memory:") ado::refuseNetworkFileSystem(file, ado::NetworkFileRole::Database);
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // The handle is owned before rc is checked, because sqlite3_open_v2 can hand back a handle
    // even when it fails, and that handle still needs closing.
    Database db(raw, &sqlite3_close);
    if (rc != SQLITE_OK) {
        // An operating-system cause such as EACCES is reported through strerror; otherwise the
        // engine's own message is used.
        const int error = sqlite3_system_errno(db.get());
        throw std::runtime_error(file.string() + ": cannot " + (create ? "create" : "open") +
                                 " it: " + (error != 0 ? std::strerror(error) : sqlite3_errmsg(db.get())));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // DELETE mode keeps the journal as a "-journal" file beside the database, the name that
    // buildDatabase removes on failure.
    run(db.get(), "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", file.string());
    return db;
}

void run(sqlite3* db, const std::string& sql, const std::string& what) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec may leave `error` null, so the handle's last message stands in.
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(what + ": " + message);
    }
}

int64_t scalar(sqlite3* db, const std::string& sql, const std::string& what) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    // A query that yields no row raises as well. Only the first row's first column is read.
    if (rc != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    return sqlite3_column_int64(stmt.get(), 0);
}

void buildDatabase(const fs::path& file, const fs::path& schema, const std::vector<fs::path>& data,
                   const std::function<void(sqlite3*)>& last) {
    try {
        const Database db = openDatabase(file, true);
        // Every script runs inside one transaction, so a failing script leaves nothing committed.
        run(db.get(), "BEGIN", file.string());
        run(db.get(), readText(schema), schema.string());
        for (const auto& script : data) run(db.get(), readText(script), script.string());
        // `last` runs before COMMIT, so what it writes commits or fails together with the scripts.
        if (last) last(db.get());
        run(db.get(), "COMMIT", file.string());
    } catch (...) {
        // The file itself is its writer's to remove; what the engine made beside it is ours.
        std::error_code ec;
        // By the time the handler runs, the handle has already been closed, because `db` is
        // destroyed as the try block unwinds.
        fs::remove(fs::path(file.string() + "-journal"), ec);
        throw;
    }
}

Database schemaDatabase(const fs::path& schema) {
    // Kept in memory, so checking the schema creates no file.
    Database db = openDatabase(":memory:", true);
    run(db.get(), readText(schema), schema.string());
    return db;
}

County findCounty(const fs::path& schema, const fs::path& counties, const std::string& given) {
    const Database db = schemaDatabase(schema);
    run(db.get(), readText(counties), counties.string());
    sqlite3_stmt* raw = nullptr;
    // Both uses of ?1 take the one bound value, so "12" matches IdJudet 12, and a name matches
    // whatever its letter case.
    sqlite3_prepare_v2(db.get(),
                       "SELECT IdJudet, DenJudet FROM Nom_Judete WHERE DenJudet = ?1 COLLATE NOCASE "
                       "OR CAST(IdJudet AS TEXT) = ?1",
                       -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    sqlite3_bind_text(stmt.get(), 1, given.data(), static_cast<int>(given.size()), SQLITE_TRANSIENT);
    // When several rows match, the first one the engine returns is taken.
    if (sqlite3_step(stmt.get()) == SQLITE_ROW)
        return {sqlite3_column_int64(stmt.get(), 0), reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1))};
    std::string valid;
    // Each line of the error lists a county as "id name", ordered by id.
    for (const auto& name : columnOf(db.get(), "SELECT IdJudet || ' ' || DenJudet FROM Nom_Judete ORDER BY IdJudet"))
        valid += "\n  " + name;
    throw std::runtime_error("no county '" + given + "' in " + counties.string() + "; the counties are:" + valid);
}

}  // namespace mkdata
