#pragma once
// A server database of the tests' server made ready for the program: the tables of
// data/schema.sql made by the data layer, a login role that may read and write them, and
// the rows of a database file copied into it.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rawdb.h"

#include "ado/server.h"
#include "server.h"
#include "text_file.h"

namespace testserver {

// Makes the login role roleName(base) that may read and write the rows of the tables made
// already; returns its name.
inline std::string makeProgramLogin(const Database& database, std::string_view base, const std::string& password) {
    const std::string user = database.makeLoginRole(base, password);
    database.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + user +
                  "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + user);
    return user;
}

// Makes the schema in `database` and the login role roleName(base); returns its name.
inline std::string makeProgramDatabase(const Database& database, std::string_view base, const std::string& password,
                                       const std::filesystem::path& schema) {
    ado::server::createSchema(database.adminUri(), "", "", test::readText(schema));
    return makeProgramLogin(database, base, password);
}

namespace detail {

// A value of the file as the server takes it: money from its count of 1/10 000, text quoted.
inline std::string literal(sqlite3_stmt* row, int column, std::string_view declared) {
    const int type = sqlite3_column_type(row, column);
    if (type == SQLITE_NULL) return "NULL";
    if (declared == "CURRENCY") {
        const int64_t units = sqlite3_column_int64(row, column);
        const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
        char text[40];
        std::snprintf(text, sizeof text, "%s%llu.%04llu", units < 0 ? "-" : "",
                      static_cast<unsigned long long>(magnitude / 10000),
                      static_cast<unsigned long long>(magnitude % 10000));
        return text;
    }
    const std::string value = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    if (declared == "INTEGER") return value;
    std::string quoted = "'";
    for (const char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace detail

// Copies every row of the file's tables into the server database (made from the same schema).
inline void copyRows(const std::filesystem::path& file, const testserver::Database& server) {
    auto db = rawdb::openRaw(file, SQLITE_OPEN_READONLY);
    std::vector<std::string> tables;
    {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'",
                           -1, &raw, nullptr);
        while (sqlite3_step(raw) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        sqlite3_finalize(raw);
    }
    for (const std::string& table : tables) {
        std::vector<std::string> declared;
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db.get(), ("SELECT type FROM pragma_table_info('" + table + "') ORDER BY cid").c_str(), -1,
                           &raw, nullptr);
        while (sqlite3_step(raw) == SQLITE_ROW)
            declared.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        sqlite3_finalize(raw);
        sqlite3_prepare_v2(db.get(), ("SELECT * FROM " + table).c_str(), -1, &raw, nullptr);
        std::string inserts;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            std::string values;
            for (int c = 0; c < static_cast<int>(declared.size()); ++c)
                values += (c ? ", " : "") + detail::literal(raw, c, declared[static_cast<size_t>(c)]);
            inserts += "INSERT INTO " + table + " VALUES (" + values + ");\n";
        }
        sqlite3_finalize(raw);
        if (!inserts.empty()) server.exec(inserts);
    }
}

}  // namespace testserver
