#pragma once
// Internal: the state the money typer keeps while it types one statement, shared by the
// typing of a statement's levels (money_sql.cpp) and of one SELECT (money_select.cpp).
#include <sqlite3.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "money_expression.h"
#include "money_sql.h"
#include "statement_shape.h"

namespace ado::detail {

// A table the statement reads by a name: a derived table "(SELECT ...) w" or a table of
// the WITH clause; its columns have the kinds of its items.
struct Derived {
    size_t open = 0, close = 0;  // the parentheses of a derived table (0, 0 for a WITH table)
    std::string alias;
    TypedSelect typed;
};

// The statement being typed: its tokens, which of them the typer has typed, and the tables of
// the WITH clause in force.
struct Typing {
    sqlite3* db;
    const SqlText& s;
    const std::vector<Token>& t;
    std::vector<char> reached;  // tokens of expressions typed (or left to the engine rightly)
    std::string with;           // the WITH clause, put before every probe of names
    std::vector<Derived> tables;

    // Marks [from, to) typed, but for the subqueries in it: each is typed (and marked) on its own.
    void mark(size_t from, size_t to);
    void mark(const std::vector<Span>& spans) {
        for (const Span& span : spans) mark(span.from, span.to);
    }
    size_t next(size_t i, size_t to) const { return s.next(i, to); }
};

// A piece of the statement's text replaced by its typed form.
struct Replacement {
    size_t from, to;
    std::string text;
};

// The tokens [from, to) with the pieces in place of what they replace.
std::string rebuilt(const Typing& c, size_t from, size_t to, std::vector<Replacement>& pieces);

// The names in an expression that are not functions: "a.TCP", "TCP", "[Name]", each once.
// Those of a subquery are its own (resolved when it is typed).
void collectNames(const Typing& c, size_t from, size_t to, std::vector<std::string>& out,
                  std::unordered_set<std::string>& seen);

// Types the statement in [from, to) (WITH, a compound, UPDATE or DELETE); `outer` gives the
// kinds of the names it takes from a statement around it; `resultColumns`: its items are the
// statement's own columns (a caller may read one the typer cannot type as money itself).
TypedSelect typeStatement(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns = false);

// One SELECT (no compound): its select list, the conditions of its FROM (ON), WHERE and
// HAVING, its GROUP BY and ORDER BY terms, and its derived tables. `wantKinds`: its plain
// names are typed too; `scale`: items of a compound's column that is money, to be given in
// units; `name`: items to keep their name when scaled (the compound's first SELECT).
TypedSelect typeSimple(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns, bool wantKinds,
                       const std::vector<char>* scale = nullptr, bool name = false);

// The declared kinds of the names, as `fromClause` (after the WITH clause `with`) resolves
// them; a name that is no column there has no entry. `certain` turns false when a probe
// failed for another reason than a name it cannot resolve.
std::map<std::string, ColumnKind> resolveNames(sqlite3* db, const std::vector<std::string>& names,
                                               const std::string& with, const std::string& fromClause, bool& certain);

}  // namespace ado::detail
