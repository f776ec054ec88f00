#pragma once
// Internal: Jet's typing of a select list's expressions over money columns.
//
// Money is stored as integer counts of 1/10 000, so SQLite's own arithmetic on it is only
// right where the units cancel out. The select list of a statement is typed the way Jet
// types it (column kinds from the tables' declared types) and rewritten where the units
// matter:
//   Sum, Max, Min, Avg over money          -> money
//   money + money, money - money           -> money
//   money +/- integer                      -> money (the integer scaled to units)
//   money * integer                        -> money;  money * money -> money (MoneyMul)
//   money +/-/* double                     -> double
//   a / b                                  -> double, always (Jet's `/`)
//   Cstr(money), money in a `||` chain     -> the money's text (CstrMoney)
//   Round(money[, n])                      -> money, half to even (MoneyRound)
//   IfNull/Coalesce(money, number ...)     -> money (the numbers scaled to units)
//   CASE ... THEN money ... ELSE number    -> money (likewise)
//   (SELECT one money item ...)            -> money (the subquery typed in turn)
//   a column of a derived table            -> the kind of its item in the subquery
//     (FROM (SELECT Sum(TCP) AS S ...) w: w.S is money)
//   money compared with a number           -> the number in units (=, <>, <, >, BETWEEN, IN),
//                                             in the select list, WHERE and HAVING of every
//                                             SELECT of a UNION, EXCEPT or INTERSECT
//   a "?" compared with or added to money   -> an amount: renamed MoneyParameterPrefix + N,
//                                             bound as money whatever the value's type
//   money * ?, money / ?, ? * money         -> the "?" a Double (NumberParameterPrefix)
//   IIf(c, a, b)                           -> as CASE WHEN c THEN a ELSE b END
//   Sum/Max/Min/Avg/Total(money) OVER (...), first_value, last_value, nth_value, lag, lead
//                                          -> money (an aggregate's FILTER typed as a condition)
//   row_number, rank, dense_rank, ntile    -> integer; percent_rank, cume_dist -> double
// An item the typer cannot type that holds a money column would show units as amounts: it is
// marked (untypedMoney) and the connection refuses it unless the caller types that column
// as money itself. A comparison with a side the typer cannot type that holds a money column,
// or a condition it cannot read over money, is refused (refusedColumn); elsewhere, an
// unknown construct is left as written and read by its stored class.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ado/values.h"
#include "sqlite_util.h"

namespace ado::detail {

// The name prefixes of placeholders beside money (see above), and the kind each is bound as.
inline constexpr std::string_view MoneyParameterPrefix = ":money_";
inline constexpr std::string_view NumberParameterPrefix = ":number_";
inline ColumnKind placeholderKind(const char* name) {
    const std::string_view n = name ? name : "";
    return n.starts_with(MoneyParameterPrefix)    ? ColumnKind::Currency
           : n.starts_with(NumberParameterPrefix) ? ColumnKind::Real
                                                  : ColumnKind::Untyped;
}

struct TypedSelect {
    TypedSelect() = default;
    explicit TypedSelect(std::string text) : sql(std::move(text)) {}

    std::string sql;                        // the statement with its select list rewritten
    std::vector<ColumnKind> items;          // the kind of each select-list item (Untyped when unknown)
    std::vector<bool> stars;                // which items are `*` or `t.*`
    std::vector<std::string> names;         // the name each item yields (its alias or column; "" unknown)
    bool certain = true;                    // false when a name could not be looked up this time
    std::string refusedColumn;              // the money column of a comparison that cannot be typed
    std::vector<std::string> untypedMoney;  // per item: the money column under it when untyped
    std::vector<std::string> itemMoney;     // per item: the money column it is computed from ("" none)
    std::vector<char> bareItems;            // per item: a Null or a "?", of no kind of its own
    bool rewrote = false;                   // whether sql differs from the text typed
    // The names (outside qualifiers, functions and aliases) in parts of the statement the
    // typer did not type, each column once: a money column among them is refused.
    struct Reference {
        std::string written;  // as written ("a.TCP")
        std::string column;   // the column, in lower case ("tcp")
    };
    std::vector<Reference> unreached;

    // The kinds of a prepared statement's `count` result columns, Untyped where a star's
    // columns stand or the items cannot be matched to the columns. A column of money the
    // typer could not type is money: read (when its caller takes it) as the stored count.
    std::vector<ColumnKind> columnKinds(int count) const;
    // Likewise, the untypedMoney of each result column ("" where none or unknown).
    std::vector<std::string> columnMoney(int count) const;
};

// Types and rewrites a statement (SQLite dialect, after the Jet translation): of a SELECT
// (and of each SELECT of a compound, of a WITH clause's tables, of its derived tables and
// subqueries) the select list, the ON, WHERE and HAVING conditions and the GROUP BY and
// ORDER BY terms; of an UPDATE or DELETE the SET and WHERE. Any other statement, or one
// without a money expression, comes back as it was with no items. Raises 3709 only for a
// statement beyond the limits (sql_tokens.h).
TypedSelect typeSelectList(sqlite3* db, const std::string& sql);

// A statement typed and prepared.
struct TypedStatement {
    StmtHandle stmt;
    TypedSelect typed;
};

// Types the statement (the Jet translation) and prepares it, and refuses it (3464) when it
// reads a money column the typer has not typed: SQLite's authorizer names every column the
// statement reads, and each money column among them must be one of the names the typer
// reached. `untypedShapes` holds the shapes (literalShape) of statements known to need no
// typing; one found to be such is added. A connection that only reads (`readOnly`) refuses
// (3219) a statement that is no SELECT before the engine reads it, and keeps its guard
// deciding what the statement may do.
TypedStatement prepareTyped(sqlite3* db, const std::string& sql, std::unordered_set<std::string>& untypedShapes,
                            bool readOnly);

// Whether the typer leaves a statement as it is depends on its names and structure, not on
// the values of its number literals: the statement with each number literal as "#" is the
// key under which a connection remembers statements that need no typing (those that differ
// only by an id are typed once).
std::string literalShape(std::string_view sql);

// Registers CstrMoney, MoneyMul and MoneyRound on a connection.
int registerMoneyFunctions(sqlite3* db);

}  // namespace ado::detail
