#pragma once
// Server databases: a "Data Source" that is a PostgreSQL URI
// (postgresql://HOST[:PORT]/DBNAME[?sslmode=...], or postgres://) names a database on a
// server, reached with the login's user and password; anything else names a database file.
#include <string>
#include <string_view>

#include "ado/ado_export.h"

namespace ado {

VELMORA_ADO_EXPORT bool isServerDatabase(std::string_view dataSource);

// The URI with any password it holds taken out (as the connection's "Data Source" shows it).
VELMORA_ADO_EXPORT std::string withoutPassword(std::string_view uri);

namespace server {

// The statement the layer sends the server for a Jet text (placeholders $1, $2, ...).
// Raises 3709 as a Recordset's Open does for a text it cannot read.
VELMORA_ADO_EXPORT std::string statementText(std::string_view jetSql);

// The server's statements for the tables and indexes of `schemaText` (the text of
// data/schema.sql, in SQLite's dialect): money numeric(19,4), dates timestamp, integer
// keys identity columns that follow the highest key inserted, text that sorts without
// regard to case citext and other text in byte order, each column's spelling kept, and the
// functions the layer's statements call (cstr). Raises 3709 for a text it cannot read.
VELMORA_ADO_EXPORT std::string schemaStatements(std::string_view schemaText);

// Makes the tables of `schemaText` in the empty server database `uri`, as the login `user`
// (who must be allowed to create them, and the citext extension), in one transaction.
// Raises as Connection::Open does for a failed connect, the engine's error otherwise.
VELMORA_ADO_EXPORT void createSchema(std::string_view uri, std::string_view user, std::string_view password,
                                     std::string_view schemaText);

// Runs a data file (plain INSERT statements, as data/judete.sql) in one transaction.
VELMORA_ADO_EXPORT void loadData(std::string_view uri, std::string_view user, std::string_view password,
                                 std::string_view sqlText);

}  // namespace server

}  // namespace ado
