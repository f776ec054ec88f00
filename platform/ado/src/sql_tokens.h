#pragma once
// Internal: a tokenizer for Jet and SQLite statements, enough to find operators, keywords,
// literals and parentheses at their nesting level.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ado::detail {

enum class TokenKind { Word, Number, String, Bracketed, Symbol, Space };

struct Token {
    TokenKind kind;
    std::string text;
    int depth = 0;  // parentheses open before the token
};

// What the layer reads of a statement at most: a longer text, or parentheses (or, in the money
// typer, expressions) nested deeper, are refused before they are read further, so that no
// statement can exhaust the stack or the time of the program.
inline constexpr size_t MaxStatementBytes = 256 * 1024;
inline constexpr int MaxNesting = 2000;
// Raises 3709: the statement is beyond those limits.
[[noreturn]] void refuseBeyondLimits();

// Raises 3709 for an unterminated literal, unbalanced parentheses or a text beyond the limits.
std::vector<Token> tokenize(std::string_view sql);

// For each token, the index of the parenthesis that closes (for a "(") or opens (for a ")")
// it; tokens.size() for any other token. The tokens must come from tokenize (balanced).
std::vector<size_t> matchParentheses(const std::vector<Token>& tokens);

bool isWord(const Token& t, std::string_view word);  // a word, compared without regard to case

// The index of the next token that is not blank, from `i` on (tokens.size() when none).
size_t skipSpace(const std::vector<Token>& tokens, size_t i);

std::string join(const std::vector<Token>& tokens, size_t from, size_t to);

// Writes one operand of a concatenation: its text, whether it stands beside `&` (Null is ''),
// whether it is a name, literal or call (needs no grouping), whether it is a text literal.
using OperandWriter = std::function<std::string(const std::string& text, bool ampersand, bool simple, bool literal)>;
// Rewrites every `&`, and every `+` chain holding text (a literal, Cstr, Chr or Format), into
// `||` chains of the operands as `write` writes them. Raises 3709 for an operator without
// its operand.
std::string rewriteConcatenation(const std::vector<Token>& tokens, const OperandWriter& write);

// DELETE a.* FROM T a ...  ->  DELETE FROM T AS a ...;  DELETE * FROM T  ->  DELETE FROM T.
std::vector<Token> rewriteDelete(std::vector<Token> tokens);

}  // namespace ado::detail
