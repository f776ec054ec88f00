/*
 * Gives each SQL word a bitmask of roles in one sorted constant table and answers, for a token,
 * whether it plays a role. plays folds a word to lower case in a fixed buffer and binary-searches
 * the table. isKeyword, isName and isBoundaryWord all rest on plays. isBoundarySymbol covers the
 * comma, the comparisons and the semicolon by their exact text.
 */
#include "sql_keywords.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "statement.h"

namespace ado::detail {

namespace {

struct Keyword {
    std::string_view word;  // lower case
    std::uint16_t roles;
};

// These operators let roles combine into the 16-bit masks the table stores; only() gives the mask
// of a single role.
constexpr std::uint16_t operator|(Role a, Role b) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr std::uint16_t operator|(std::uint16_t a, Role b) {
    return static_cast<std::uint16_t>(a | static_cast<std::uint16_t>(b));
}
constexpr std::uint16_t only(Role a) { return static_cast<std::uint16_t>(a); }

// One-letter aliases of the roles keep each row of the table on one short line.
constexpr Role R = Role::Reserved, E = Role::EndsOperand, S = Role::Syntax, V = Role::Verb, J = Role::Join,
               C = Role::Compound, F = Role::EndsFrom, T = Role::TermEnd, U = Role::EndsUnread;

// Sorted by word, for a binary search.
constexpr std::array keywords{
    Keyword{"all", R | E | S},
    Keyword{"and", R | E | S | U},
    Keyword{"any", only(S)},
    Keyword{"as", R | E | S},
    Keyword{"asc", E | T},
    Keyword{"between", R | E | S},
    Keyword{"by", E | S},
    Keyword{"case", R | E | S},
    Keyword{"cast", only(S)},
    Keyword{"collate", R | T},
    Keyword{"cross", only(J)},
    Keyword{"delete", only(V)},
    Keyword{"desc", E | T},
    Keyword{"distinct", R | E | S},
    Keyword{"else", R | E | S | U},
    Keyword{"end", R | E | S | U},
    Keyword{"escape", only(R)},
    Keyword{"except", S | C},
    Keyword{"exists", R | S},
    Keyword{"filter", only(S)},
    Keyword{"from", R | E | S},
    Keyword{"full", only(J)},
    Keyword{"group", R | E | S | F},
    Keyword{"having", R | E | S | F},
    Keyword{"in", R | E | S},
    Keyword{"inner", E | J},
    Keyword{"insert", only(V)},
    Keyword{"intersect", S | C},
    Keyword{"into", E | S},
    Keyword{"is", R | E | S},
    Keyword{"join", E | S | J},
    Keyword{"lateral", only(S)},
    Keyword{"left", E | J},
    Keyword{"like", R | E | S},
    Keyword{"limit", S | F},
    Keyword{"natural", only(J)},
    Keyword{"not", R | E | S},
    Keyword{"null", only(R)},
    Keyword{"nulls", only(T)},
    Keyword{"offset", only(S)},
    Keyword{"on", R | E | S},
    Keyword{"or", R | E | S | U},
    Keyword{"order", R | E | S | F},
    Keyword{"outer", only(E)},
    Keyword{"over", only(S)},
    Keyword{"recursive", only(S)},
    Keyword{"replace", only(V)},
    Keyword{"right", E | J},
    Keyword{"select", R | E | S | V},
    Keyword{"set", E | S},
    Keyword{"some", only(S)},
    Keyword{"table", only(S)},
    Keyword{"then", R | E | S | U},
    Keyword{"union", R | E | S | C},
    Keyword{"update", only(V)},
    Keyword{"using", only(S)},
    Keyword{"values", E | S | V},
    Keyword{"when", R | E | S | U},
    Keyword{"where", R | E | S | F},
    Keyword{"window", only(F)},
    Keyword{"with", only(S)},
};
// plays relies on this order for lower_bound, so an entry added out of order fails the build
// rather than going unfound.
static_assert(std::is_sorted(keywords.begin(), keywords.end(),
                             [](const Keyword& a, const Keyword& b) { return a.word < b.word; }));

// No word in the table is longer than this, so plays refuses a longer token before folding it and
// the fixed buffer can never overflow.
constexpr size_t Longest = 9;  // "intersect", "recursive"

}  // namespace

bool plays(const Token& t, Role role) {
    // Only a bare word can play a role: a [bracketed] token, a string or a number never does, so
    // [select] reads as a name.
    if (t.kind != TokenKind::Word || t.text.size() > Longest) return false;
    std::array<char, Longest> folded{};
    // Folding into a stack buffer needs no allocation: "Select" becomes "select" and is then
    // compared with the table.
    for (size_t i = 0; i < t.text.size(); ++i) folded[i] = static_cast<char>(foldAscii(t.text[i]));
    const std::string_view word(folded.data(), t.text.size());
    const auto it = std::lower_bound(keywords.begin(), keywords.end(), word,
                                     [](const Keyword& k, std::string_view w) { return k.word < w; });
    // lower_bound lands on the first entry not less than the word, so equality is checked:
    // "groups" lands on "having" and plays nothing. The mask decides the role, so "asc" is not
    // Reserved and isName still takes it.
    return it != keywords.end() && it->word == word && (it->roles & static_cast<std::uint16_t>(role)) != 0;
}

// A bracketed token is a name even when its text is a keyword.
bool isName(const Token& t) { return (t.kind == TokenKind::Word && !isKeyword(t)) || t.kind == TokenKind::Bracketed; }

bool isBoundarySymbol(const Token& t) {
    if (t.kind != TokenKind::Symbol) return false;
    // Matched by exact text, so "!=" counts as well as "<>".
    static constexpr std::array symbols{",", "=", "<>", "<", ">", "<=", ">=", "!=", ";"};
    return std::find(symbols.begin(), symbols.end(), std::string_view(t.text)) != symbols.end();
}

}  // namespace ado::detail
