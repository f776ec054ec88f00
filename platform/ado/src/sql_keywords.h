#pragma once
// Internal: the words of SQL that the layer reads a statement by, each with the roles it
// plays. One table serves the dialect's translation for each engine, the reading of a
// statement's shape and the money typer.
#include <cstdint>

#include "sql_tokens.h"

namespace ado::detail {

// A word's roles; a word may play several.
enum class Role : std::uint16_t {
    Reserved = 1U << 0,     // never a name of a column, table or function
    EndsOperand = 1U << 1,  // ends an operand of `+` or `&`: an operator of lower precedence or a clause word
    Syntax = 1U << 2,       // before a "(", SQL's own syntax rather than a call of a function
    Verb = 1U << 3,         // the verb of the statement a WITH clause is for
    Join = 1U << 4,         // begins a join in a FROM clause (and so ends an ON condition)
    Compound = 1U << 5,     // joins the SELECTs of a compound statement
    EndsFrom = 1U << 6,     // ends a SELECT's FROM clause: one of its later clauses begins
    TermEnd = 1U << 7,      // ends a GROUP BY or ORDER BY term: its order, nulls or collation
    EndsUnread = 1U << 8,   // ends a condition the money typer cannot read: AND, OR and CASE's words
};

// Whether the token is a word that plays the role (compared without regard to case).
bool plays(const Token& t, Role role);

// A word SQL reserves for itself, and a name (a word that is none, or a [bracketed] one).
inline bool isKeyword(const Token& t) { return plays(t, Role::Reserved); }
bool isName(const Token& t);

// Whether a token ends an operand of `+` or `&`: an operator of lower precedence, a clause
// keyword, a comma or a comparison.
inline bool isBoundaryWord(const Token& t) { return plays(t, Role::EndsOperand); }
bool isBoundarySymbol(const Token& t);

}  // namespace ado::detail
