#pragma once
// Internal: the shape of a tokenized statement (Jet's dialect or SQLite's): its verb, the
// tables of its WITH clause, the SELECTs of a compound, a SELECT's items with their aliases,
// its FROM clause (tables, derived tables, ON conditions), WHERE, HAVING, GROUP BY and ORDER
// BY, and a write's table, assignments and condition. Each reader reads one level of the
// statement and steps over the parentheses within it (a subquery is a level of its own, read
// when its caller asks), so that reading every level of a statement takes time linear in its
// length; none of them recurses.
#include <cstddef>
#include <string>
#include <vector>

#include "sql_keywords.h"
#include "sql_tokens.h"

namespace ado::detail {

struct Span {
    size_t from = 0, to = 0;  // tokens [from, to)
};

// The tokens of a statement with each parenthesis paired.
struct SqlText {
    explicit SqlText(const std::vector<Token>& tokens) : t(tokens), match(matchParentheses(tokens)) {}

    const std::vector<Token>& t;
    std::vector<size_t> match;

    // Whether the token opens a subquery: "(" then SELECT, WITH or VALUES.
    bool opensSubquery(size_t i, size_t to) const;
    // The next token that is not blank, from `i` on (`to` when none before it).
    size_t next(size_t i, size_t to) const;
    // The token after the one at `i` on its level: past the group when it opens one.
    size_t step(size_t i) const;
    // The verb of the statement a WITH clause at `with` is for: the first SELECT, VALUES or
    // writing verb on the clause's level (its tables' statements stand in parentheses);
    // `to` when the level ends without one.
    size_t verbAfter(size_t with, size_t to) const;
};

// A name without its [brackets] or "quotes".
std::string unquoted(const std::string& name);

// Whether the statement is a read: a SELECT or VALUES, alone or after a WITH clause.
bool isQuery(const std::vector<Token>& t);

// WITH [RECURSIVE] name [(columns)] AS [NOT] [MATERIALIZED] (statement), ... verb ...
struct WithShape {
    struct Table {
        size_t name;                  // the table's name
        std::vector<size_t> columns;  // the names of its column list, if it has one
        size_t open;                  // the "(" of its statement
        Span head;                    // from its name to that "("
    };
    std::vector<Table> tables;  // those read before anything that is none
    size_t verb;                // the statement after the clause (`to` when none)
};
WithShape readWith(const SqlText& s, size_t with, size_t to);

// The SELECTs of a compound statement in [from, to), each with the UNION [ALL], EXCEPT or
// INTERSECT after it: [select.to, joinTo).
struct CompoundPart {
    Span select;
    size_t joinTo;
};
std::vector<CompoundPart> readCompound(const SqlText& s, size_t from, size_t to);

// One SELECT (no compound).
struct SelectShape {
    struct Item {
        Span expression;         // blanks trimmed, without its alias
        size_t end;              // the end of the item, its alias included
        std::string name;        // the name it yields: its alias, or a plain name's column ("" unknown)
        bool star = false;       // `*` or `t.*`
        bool plainName = false;  // a name, or a qualified one
        bool aliased = false;    // named with AS
    };
    // What the FROM clause reads from, in its order: a derived table (`open` < `close`, its
    // parentheses) or a name there that is no qualified column's (`table`, at `name`), each
    // with the alias it goes by.
    struct Source {
        size_t open = 0, close = 0;
        size_t name = 0;
        std::string table;
        std::string alias;
        bool derived() const { return open != close; }
    };

    bool readable = false;  // a SELECT whose items are all there
    size_t select = 0;      // the SELECT word
    std::vector<Item> items;
    Span from;  // the FROM clause, from its word (empty when none)
    std::vector<Source> sources;
    std::vector<Span> conditions;  // ON, then WHERE and HAVING
    std::vector<Span> terms;       // GROUP BY and ORDER BY terms, less their order, nulls and collation
    std::vector<Span> syntax;      // the SELECT's own words and commas (BY, USING (...), ASC, ...)
};
SelectShape readSelect(const SqlText& s, size_t from, size_t to);

// UPDATE [OR ...] T [AS a] SET x = e, ... [WHERE c] and DELETE [* | a.*] FROM T [a] [WHERE c],
// up to a RETURNING, ORDER BY or LIMIT.
struct WriteShape {
    bool readable = false;
    bool update = false;
    size_t verb = 0;
    size_t star = 0;   // DELETE: the first token of `*` or `a.*` (0 when none)
    size_t from = 0;   // DELETE: the FROM word
    size_t table = 0;  // the table's name
    size_t alias = 0;  // DELETE: the word after the table, when it is no clause's (0 when none)
    size_t set = 0;    // UPDATE: the SET word
    size_t where = 0;  // the WHERE word (`end` when none)
    size_t end = 0;
    std::vector<Span> assignments;
    Span condition;  // after WHERE (empty when none)
};
WriteShape readWrite(const std::vector<Token>& t, size_t verb, size_t to);

}  // namespace ado::detail
