/*
 * Copies every row of a server database into a new embedded file. writeServerCopy opens a
 * read-only server session and the target file, runs the layer's schema text on the file, and then
 * reads back the tables and columns that schema made. It then copies the tables one after another
 * inside one repeatable-read, read-only server transaction and one file transaction. Each value is
 * converted by the type the file declares for its column. The file's errors leave as CopyFailure,
 * and the server's are raised through checked.
 */
#include "server_copy.h"

#include <libpq-fe.h>

#include <vector>

#include "ado/error.h"
#include "com/currency.h"
#include "schema_text.h"
#include "server_engine.h"
#include "sqlite_util.h"

namespace ado::detail {

namespace {

// Lets a unique_ptr free a libpq result with PQclear on every path, including when an exception
// leaves copyTable.
struct ResultClearer {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// How a column's value is stored in the file, by the type the schema declares.
enum class Stored { Integer, Money, Date, Text };

// Compares without regard to case, so "currency" and "CURRENCY" both give Money; any other
// declared type, an empty one included, is copied as text.
Stored storedAs(std::string_view declared) {
    if (com::equalsIgnoreCase(declared, "INTEGER")) return Stored::Integer;
    if (com::equalsIgnoreCase(declared, "CURRENCY")) return Stored::Money;
    if (com::equalsIgnoreCase(declared, "DATETIME")) return Stored::Date;
    return Stored::Text;
}

// columns and stored run in parallel: stored[i] is how columns[i] is written, and both keep the
// order of the file's table.
struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<Stored> stored;
};

// Reads the message and the system errno from the file's connection, so it must be called right
// after the failing SQLite call, before another call replaces them.
[[noreturn]] void refusedByFile(sqlite3* db, int code) {
    throw CopyFailure{code, sqlite3_system_errno(db), sqlite3_errmsg(db)};
}

// sqlite3_exec runs each statement of the text in turn, which is how the whole multi-statement
// schema runs in one call.
void run(sqlite3* db, const char* sql) {
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) refusedByFile(db, rc);
}

// The tables of the schema made in the file, with their columns in order.
std::vector<Table> tablesOf(sqlite3* db) {
    std::vector<Table> tables;
    // Ordering by rowid gives the tables in the order the schema created them. The LIKE leaves out
    // SQLite's own tables, such as the one AUTOINCREMENT keeps.
    auto list =
        prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid");
    while (sqlite3_step(list.get()) == SQLITE_ROW)
        tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)), {}, {}});
    for (Table& t : tables) {
        auto info = prepare(db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
        // SQLITE_TRANSIENT makes SQLite copy the name, so the binding does not depend on t.name
        // staying put.
        sqlite3_bind_text(info.get(), 1, t.name.c_str(), static_cast<int>(t.name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            t.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
            t.stored.push_back(storedAs(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1))));
        }
    }
    return tables;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    // A separator goes before a part only once out holds text, so {"a", "b"} with ", " gives "a,
    // b".
    for (const std::string& p : parts) out += (out.empty() ? "" : std::string(separator)) + p;
    return out;
}

// Raises what the server answered, unless the result is `expected`.
Result checked(PGconn* session, PGresult* raw, ExecStatusType expected, const std::string& server) {
    // Taking ownership first frees the result whichever way the function leaves. A lost connection
    // is reported as the server being unreachable rather than as a statement error.
    Result r(raw);
    if (r && PQresultStatus(r.get()) == expected) return r;
    if (PQstatus(session) != CONNECTION_OK)
        raise(errc::Engine, text::withDetail(text::serverUnreachable(server), PQerrorMessage(session)));
    // A null result, as PQexec gives when it runs out of memory, has no fields, so the
    // connection's own message is used then.
    const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    raise(errc::Engine, primary ? primary : PQerrorMessage(session));
}

// One server value as the file stores it.
void bindStored(sqlite3_stmt* insert, int index, const char* value, Stored stored) {
    const std::string_view text(value);
    switch (stored) {
    // std::stoll throws std::invalid_argument or std::out_of_range for text that is not a whole
    // number within 64 bits.
    case Stored::Integer: sqlite3_bind_int64(insert, index, std::stoll(std::string(text))); return;
    // Money is bound as Currency's count of units, so the server's numeric text such as "12.5000"
    // becomes an integer column value.
    case Stored::Money: sqlite3_bind_int64(insert, index, com::Currency::parse(text).units()); return;
    case Stored::Date: {
        // Always with the time, as the file's dates are.
        std::string date(text.substr(0, 19));
        if (date.size() == 10) date += " 00:00:00";
        sqlite3_bind_text(insert, index, date.c_str(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
        return;
    }
    // The length is passed so SQLite need not scan for the end, and the value is copied because it
    // belongs to the server's result.
    case Stored::Text: sqlite3_bind_text(insert, index, value, static_cast<int>(text.size()), SQLITE_TRANSIENT); return;
    }
}

void copyTable(PGconn* session, const std::string& server, sqlite3* db, const Table& t) {
    // Unquoted names: the server folds them as it folded them when it made the table.
    Result rows =
        checked(session,
                PQexec(session, ("SELECT " + joined(t.columns, ", ") + " FROM " + t.name + " ORDER BY 1").c_str()),
                PGRES_TUPLES_OK, server);
    std::vector<std::string> marks(t.columns.size(), "?");
    // The insert names the columns in the same order as the SELECT, so server column c goes to
    // parameter c + 1.
    auto insert = prepare(db, "INSERT INTO " + t.name + " (" + joined(t.columns, ", ") + ") VALUES (" +
                                  joined(marks, ", ") + ")");
    const int count = PQntuples(rows.get());
    const int width = static_cast<int>(t.columns.size());
    for (int row = 0; row < count; ++row) {
        for (int c = 0; c < width; ++c) {
            // SQLite numbers parameters from 1, while libpq numbers columns from 0.
            if (PQgetisnull(rows.get(), row, c)) sqlite3_bind_null(insert.get(), c + 1);
            else bindStored(insert.get(), c + 1, PQgetvalue(rows.get(), row, c), t.stored[static_cast<size_t>(c)]);
        }
        if (const int rc = sqlite3_step(insert.get()); rc != SQLITE_DONE) refusedByFile(db, rc);
        // Resetting lets the one prepared insert serve every row. Bindings survive a reset, but
        // each row binds every column again, so no value from an earlier row carries over.
        sqlite3_reset(insert.get());
    }
}

}  // namespace

void writeServerCopy(const ServerSource& source, const std::filesystem::path& target) {
    ServerSession session = openServerSession(source.uri, source.user, source.password, ConnectMode::Read);
    const char* host = PQhost(session.get());
    const char* port = PQport(session.get());
    // A name for the server's messages; 5432 stands in when the session reports no port.
    const std::string server = std::string(host ? host : "") + ":" + (port && *port ? port : "5432");

    DbHandle db;
    try {
        db = openDatabase(target, OpenMode::Create);
    } catch (const com::Error&) {
        // Whatever com::Error the opening raises becomes SQLITE_CANTOPEN with no errno, so a
        // caller sees only CopyFailure for file problems.
        throw CopyFailure{SQLITE_CANTOPEN, 0, "the copy could not be opened"};
    }
    // The schema must run before tablesOf, which lists what it created.
    run(db.get(), std::string(schemaText()).c_str());
    const std::vector<Table> tables = tablesOf(db.get());

    // Every table is read in the one snapshot the first read takes.
    checked(session.get(), PQexec(session.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), PGRES_COMMAND_OK,
            server);
    // The rows go into the file in a single transaction, committed only after every table has been
    // copied.
    run(db.get(), "BEGIN");
    for (const Table& t : tables) copyTable(session.get(), server, db.get(), t);
    run(db.get(), "COMMIT");
    // The server transaction is committed only after the file's commit has succeeded.
    checked(session.get(), PQexec(session.get(), "COMMIT"), PGRES_COMMAND_OK, server);
}

}  // namespace ado::detail
