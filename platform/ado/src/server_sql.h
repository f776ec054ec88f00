#pragma once
// Internal: the Jet dialect written out for the PostgreSQL server.
//   ?                          -> $1, $2, ... in order
//   a + b  (text in the chain) -> cstr(a) || cstr(b)      (Null stays Null, as Jet's `+`)
//   a & b                      -> coalesce(cstr(a),'') || coalesce(cstr(b),'')  (Null as '')
//   DELETE a.* FROM T a ...    -> DELETE FROM T AS a ...
//   [Name], "Name"             -> Name  (the server folds it as it folds the tables' names)
//   LIKE                       -> ILIKE (compares as SQLite's LIKE: without regard to case)
//   IfNull(a, b)               -> coalesce(a, b)
//   Avg(a)                     -> jetavg(a)  (the schema's: money for money, else a double)
//   a / b                      -> a / 1::float8 / b  (a double, as Jet divides)
// cstr is the schema's function (money without trailing zeros, numbers in their plain form).
// The server folds unquoted names to lower case: `spellings` keeps each name as the
// statement writes it, so that result columns reach callers spelled as on SQLite.
#include <string>
#include <string_view>
#include <unordered_map>

#include "statement.h"

namespace ado::detail {

struct ServerSql {
    std::string sql;
    int parameters = 0;
    // Lower-case name -> the statement's own spelling (the first one written).
    std::unordered_map<std::string, std::string> spellings;
};

// Raises 3709 for a text the tokenizer cannot read or one holding more than one statement;
// with `readOnly`, 3219 for a statement that is not a query and for a function that a
// reading statement may not call (read_guard.h's list), before anything reaches the server.
ServerSql writeServerSql(std::string_view jetSql, bool readOnly);

// ASCII lower case, as the server folds an unquoted name.
std::string foldName(std::string_view name);

}  // namespace ado::detail
