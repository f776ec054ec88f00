// A backup file put back into a server database: every row of every table replaced in one
// transaction, while no workstation is connected.
#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backup.h"
#include "com/currency.h"
#include "com/error.h"
#include "database.h"
#include "database_place.h"
#include "folder.h"
#include "private_folder.h"
#include "values.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepared(sqlite3* db, const std::string& sql, const std::string& what) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    return {raw, &sqlite3_finalize};
}

std::string text(sqlite3_stmt* stmt, int column) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// A name as the server keeps an unquoted one.
std::string folded(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

struct Column {
    std::string name;
    bool money = false;
    bool key = false;
};

struct Table {
    std::string name;
    std::vector<Column> columns;
};

// The tables and columns of the program's schema, as the backup was checked against them.
std::vector<Table> tablesOf(const fs::path& schema) {
    const Database model = schemaDatabase(schema);
    std::vector<Table> tables;
    const Statement list = prepared(model.get(),
                                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                    "ORDER BY name",
                                    schema.string());
    while (sqlite3_step(list.get()) == SQLITE_ROW) tables.push_back({text(list.get(), 0), {}});
    for (Table& t : tables) {
        const Statement info =
            prepared(model.get(), "SELECT name, type, pk FROM pragma_table_info('" + t.name + "')", schema.string());
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            t.columns.push_back({text(info.get(), 0), folded(text(info.get(), 1)) == "currency",
                                 sqlite3_column_int(info.get(), 2) != 0});
    }
    return tables;
}

// A value in COPY's text form.
void appendCopyValue(std::string& line, const std::string& value) {
    for (const char c : value) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// Sends the rows the statement `rows` reads, in COPY's text form, as a copy in progress takes them.
void sendRows(const AdminSession& s, sqlite3_stmt* rows, const Table& t, const std::string& what) {
    std::string chunk;
    const auto send = [&] {
        if (PQputCopyData(s.get(), chunk.data(), static_cast<int>(chunk.size())) != 1)
            s.fail("the table " + t.name, nullptr);
        chunk.clear();
    };
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        for (size_t i = 0; i < t.columns.size(); ++i) {
            if (i > 0) chunk += '\t';
            const int column = static_cast<int>(i);
            const int type = sqlite3_column_type(rows, column);
            if (type == SQLITE_NULL) {
                chunk += "\\N";
            } else if (t.columns[i].money) {
                // Money is kept as a whole number of ten-thousandths.
                if (type != SQLITE_INTEGER)
                    throw std::runtime_error(what + ": the column " + t.columns[i].name + " holds " +
                                             shown(text(rows, column)) + ", which is no amount of money");
                chunk += com::Currency::fromUnits(sqlite3_column_int64(rows, column)).toString(".");
            } else {
                appendCopyValue(chunk, text(rows, column));
            }
        }
        chunk += '\n';
        if (chunk.size() > (1 << 16)) send();
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(what + ": " + sqlite3_errmsg(sqlite3_db_handle(rows)));
    if (!chunk.empty()) send();
}

// Copies every row of `t` in the backup file to the server.
void copyRows(const AdminSession& s, sqlite3* file, const Table& t, const std::string& shownAs) {
    std::string names;
    for (const Column& c : t.columns) names += (names.empty() ? "" : ", ") + c.name;
    const std::string what = shownAs + ": the table " + t.name;
    const Statement statement = prepared(file, "SELECT " + names + " FROM " + t.name, what);
    {
        const PgResult started(PQexec(s.get(), ("COPY " + t.name + " (" + names + ") FROM STDIN").c_str()), &PQclear);
        if (PQresultStatus(started.get()) != PGRES_COPY_IN) s.fail("the table " + t.name, started.get());
    }
    try {
        sendRows(s, statement.get(), t, what);
    } catch (...) {
        // The copy is abandoned, so that the transaction can be rolled back.
        PQputCopyEnd(s.get(), "the restore stopped");
        while (PGresult* result = PQgetResult(s.get())) PQclear(result);
        throw;
    }
    if (PQputCopyEnd(s.get(), nullptr) != 1) s.fail("the table " + t.name, nullptr);
    const PgResult ended(PQgetResult(s.get()), &PQclear);
    if (PQresultStatus(ended.get()) != PGRES_COMMAND_OK) s.fail("the table " + t.name, ended.get());
    while (PGresult* more = PQgetResult(s.get())) PQclear(more);
}

// The connections of the group's accounts to the database other than this session's,
// "name (address)" each; empty when there is none.
std::string programConnections(const AdminSession& s, const std::string& group) {
    return s
        .value(
            "SELECT string_agg(DISTINCT a.usename || ' (' || coalesce(host(a.client_addr), 'local') || ')', ', ') "
            "FROM pg_stat_activity a WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
            "AND a.usesysid IN (SELECT m.member FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
            "WHERE g.rolname = $1)",
            {group})
        .value_or("");
}

void refuseConnections(const AdminSession& s, const std::string& group) {
    if (const std::string open = programConnections(s, group); !open.empty())
        throw std::runtime_error("server database " + s.database() + ": in use by " + open +
                                 "; close the program on every workstation and try again");
}

std::string tableList(const std::vector<Table>& tables) {
    std::string list;
    for (const Table& t : tables) list += (list.empty() ? "" : ", ") + t.name;
    return list;
}

}  // namespace

void restoreServerDatabase(const ServerPlace& place, const fs::path& backup, const fs::path& schema,
                           const RestoreMoment& now, std::ostream& out) {
    const PrivateFolder work;
    const fs::path candidate = work / "restore.mdb";
    takeBackup(backup, candidate, schema);
    const std::vector<Table> tables = tablesOf(schema);
    const fs::path keptIn = backup.parent_path().empty() ? fs::path(".") : backup.parent_path();
    const Folder kept = Folder::open(keptIn);

    const AdminSession s(place);
    const std::string group = groupRoleOf(s.database());
    if (!s.value("SELECT 1 FROM pg_roles WHERE rolname = $1", {group}))
        throw std::runtime_error("server database " + s.database() + ": no group role " + group +
                                 " (a database made by mkdata create has it)");
    refuseConnections(s, group);
    AdminTransaction transaction(s);
    // From here no one writes (a workstation that connects now waits), and the copy kept
    // below may still read every table.
    s.exec("LOCK TABLE " + tableList(tables) + " IN EXCLUSIVE MODE",
           "in use (a connection holds its tables); close the program on every workstation and try again");
    refuseConnections(s, group);

    const std::string keptName = com::beforeRestoreFileName(now.day, now.hour, now.minute, now.second);
    try {
        copyOut(DatabasePlace{{}, {}, place}, work / keptName);
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const com::Error*>(&e);
        throw std::runtime_error((error ? error->description() : std::string(e.what())) +
                                 "\nThe database was not replaced: its rows could not be kept first.");
    }
    kept.replaceFile(keptName, Descriptor::reading(work / keptName), filesRightsIn(kept));
    out << "Kept the database's rows as " << (kept.path() / keptName).string() << '\n';

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(candidate.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database file(raw, &sqlite3_close);
    if (opened != SQLITE_OK) throw std::runtime_error(backup.string() + ": cannot open it: " + sqlite3_errmsg(raw));
    // RESTART IDENTITY gives the sequences new storage in this transaction, so that their
    // moves below (setval is never undone by itself) go with it when it is rolled back.
    s.exec("LOCK TABLE " + tableList(tables) + " IN ACCESS EXCLUSIVE MODE; TRUNCATE " + tableList(tables) +
               " RESTART IDENTITY",
           "cannot empty its tables");
    for (const Table& t : tables) {
        copyRows(s, file.get(), t, backup.string());
        for (const Column& c : t.columns)
            if (c.key)
                s.exec("SELECT setval(pg_get_serial_sequence('" + folded(t.name) + "', '" + folded(c.name) +
                           "'), coalesce((SELECT max(" + c.name + ") FROM " + t.name + "), 0) + 1, false)",
                       "the next id of " + t.name);
    }
    transaction.commit();
    out << "Restored server database " << s.database() << " from " << backup.string() << '\n';
}

}  // namespace mkdata
