/*
 * Translates Jet SQL text into SQL that SQLite accepts. tokenize splits the statement into tokens,
 * each tagged with its parenthesis depth, and rejects oversize or over-nested text and unbalanced
 * quotes, brackets or parentheses. rewriteDelete reshapes DELETE statements. rewriteConcatenation
 * then turns every `&`, and each `+` chain that holds text, into `||`, letting an OperandWriter
 * decide how each operand is written. translateJetSql chains these steps and keeps the results in
 * a cache keyed by the input text.
 */
#include "ado/jetsql.h"

#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ado/error.h"
#include "com/dispatch.h"
#include "sql_keywords.h"
#include "sql_tokens.h"
#include "statement_shape.h"

namespace ado::detail {

// Always throws BadSql. The size limit is shown in whole kilobytes, rounded down by the integer
// division.
void refuseBeyondLimits() {
    raise(errc::BadSql, "Interogarea depaseste limitele admise (cel mult " + std::to_string(MaxStatementBytes / 1024) +
                            " KB de text si " + std::to_string(MaxNesting) + " de niveluri imbricate).");
}

// A "(" token takes the depth before it opens, and a ")" takes the depth after it closes, so both
// parentheses of a pair sit at the level around them. For example, in "f(a)" the tokens f, ( and )
// have depth 0, and a has depth 1.
std::vector<Token> tokenize(std::string_view sql) {
    if (sql.size() > MaxStatementBytes) refuseBeyondLimits();
    std::vector<Token> out;
    out.reserve(sql.size() / 3 + 8);
    int depth = 0;
    size_t i = 0;
    const size_t n = sql.size();
    // Bytes with the high bit set count as word characters, so UTF-8 letters in a name stay inside
    // one Word token.
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    while (i < n) {
        const char c = sql[i];
        const size_t start = i;
        TokenKind kind;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            kind = TokenKind::Space;
        } else if (sql.substr(i, 2) == "--" || sql.substr(i, 2) == "/*") {
            // A comment counts as a blank: no quote or parenthesis in it is read.
            const bool line = c == '-';
            // A line comment stops before its newline, which then forms its own blank token. An
            // unclosed comment runs to the end of the text.
            const size_t close = sql.find(line ? "\n" : "*/", i + 2);
            i = close == std::string_view::npos ? n : close + (line ? 0 : 2);
            kind = TokenKind::Space;
        } else if (c == '\'' || c == '"') {
            ++i;
            for (;;) {
                if (i >= n) raise(errc::BadSql, "The statement has an unterminated text literal: " + std::string(sql));
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == '\'' ? TokenKind::String : TokenKind::Bracketed;
        } else if (c == '[') {
            // A [name] ends at the first ']' and has no escape for it.
            const size_t close = sql.find(']', i);
            if (close == std::string_view::npos)
                raise(errc::BadSql, "The statement has an unterminated [name]: " + std::string(sql));
            i = close + 1;
            kind = TokenKind::Bracketed;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])) &&
                    (out.empty() || (out.back().kind != TokenKind::Word && out.back().kind != TokenKind::Bracketed &&
                                     out.back().text != ")")))) {  // ".5"
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            // Letters and dots after the first digit stay in the same token, so 1e5 and 1.25 are
            // one Number each. A leading '.' starts a number only when the previous token is not a
            // name or ")", so the '.' in "T.5" stays a qualifier.
            kind = TokenKind::Number;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i])) ++i;
            kind = TokenKind::Word;
        } else {
            ++i;
            // Only <>, <=, >=, || and != are joined into two-character symbols. Every other symbol
            // is one character, so "==" gives two Symbol tokens.
            if (i < n && ((c == '<' && (sql[i] == '>' || sql[i] == '=')) || (c == '>' && sql[i] == '=') ||
                          (c == '|' && sql[i] == '|') || (c == '!' && sql[i] == '=')))
                ++i;
            kind = TokenKind::Symbol;
        }
        Token t{kind, std::string(sql.substr(start, i - start)), depth};
        // The limit is checked on each "(", so over-deep nesting fails at the first level too
        // many. A ")" with no open "(" fails at once rather than at the end.
        if (kind == TokenKind::Symbol && t.text == "(" && ++depth > MaxNesting) refuseBeyondLimits();
        if (kind == TokenKind::Symbol && t.text == ")") {
            if (--depth < 0) raise(errc::BadSql, "The statement has an unbalanced ')': " + std::string(sql));
            t.depth = depth;
        }
        out.push_back(std::move(t));
    }
    if (depth != 0) raise(errc::BadSql, "The statement has an unclosed '(': " + std::string(sql));
    return out;
}

// Each paired parenthesis holds its partner's index. Every other token, and any unpaired
// parenthesis, holds tokens.size().
std::vector<size_t> matchParentheses(const std::vector<Token>& tokens) {
    std::vector<size_t> match(tokens.size(), tokens.size());
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Symbol) continue;
        if (tokens[i].text == "(") {
            open.push_back(i);
        } else if (tokens[i].text == ")" && !open.empty()) {
            match[i] = open.back();
            match[open.back()] = i;
            open.pop_back();
        }
    }
    return match;
}

bool isWord(const Token& t, std::string_view word) {
    return t.kind == TokenKind::Word && com::equalsIgnoreCase(t.text, word);
}

size_t skipSpace(const std::vector<Token>& tokens, size_t i) {
    while (i < tokens.size() && tokens[i].kind == TokenKind::Space) ++i;
    return i;
}

// The range is clamped to tokens.size(), so an end past the last token simply joins what exists.
std::string join(const std::vector<Token>& tokens, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < tokens.size(); ++i) s += tokens[i].text;
    return s;
}

namespace {

// A run of tokens, some of them the original statement's, some made by the rewriting.
using TokenRefs = std::vector<const Token*>;

std::string joinRefs(const TokenRefs& tokens, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < tokens.size(); ++i) s += tokens[i]->text;
    return s;
}

struct Operand {
    size_t from, to;  // token range, blanks trimmed
};

// One operand is "simple" when it needs no parentheses around it after rewriting:
// a literal, a (qualified) name or a function call.
bool isSimple(const TokenRefs& tokens, const Operand& op) {
    // Only tokens at the operand's own level are judged, so the blanks inside a call such as f(a +
    // b) do not count. A blank, any other symbol, or a "(" that does not follow a name makes the
    // operand not simple. For example, (a) is not simple.
    const int depth = tokens[op.from]->depth;
    bool lastWasName = false;
    for (size_t i = op.from; i < op.to; ++i) {
        const Token& t = *tokens[i];
        if (t.depth > depth || (t.text == ")" && t.depth == depth)) continue;
        if (t.kind == TokenKind::Symbol && t.text == "(") {
            if (!lastWasName) return false;
            continue;
        }
        if (t.kind == TokenKind::Symbol && t.text == ".") {
            lastWasName = false;
            continue;
        }
        if (t.kind == TokenKind::Space) return false;
        if (t.kind == TokenKind::Symbol) return false;
        lastWasName = true;
    }
    return true;
}

bool isTextOperand(const TokenRefs& tokens, const Operand& op) {
    const size_t first = op.from;
    // An operand counts as text when it is a single string literal, or when it starts with the
    // word cstr, chr or format in any letter case.
    if (tokens[first]->kind == TokenKind::String && op.to == first + 1) return true;
    return isWord(*tokens[first], "cstr") || isWord(*tokens[first], "chr") || isWord(*tokens[first], "format");
}

// Rewrites `+` chains holding text, and every `&`, of one segment [from, to) into `||`.
void rewriteSegment(const TokenRefs& tokens, size_t from, size_t to, int depth, const OperandWriter& write,
                    std::string& out) {
    std::vector<Operand> operands;
    std::vector<std::string> ops;
    size_t start = from;
    bool prevIsOperand = false;
    for (size_t i = from; i < to; ++i) {
        const Token& t = *tokens[i];
        if (t.kind == TokenKind::Space || t.depth != depth) {
            if (t.depth != depth) prevIsOperand = true;
            continue;
        }
        // A "+" or "&" that follows a symbol other than ")" is unary and stays inside its operand.
        // For example, in "a & +b" only the "&" splits.
        const bool binary = t.kind == TokenKind::Symbol && (t.text == "+" || t.text == "&") && prevIsOperand;
        if (binary) {
            operands.push_back({start, i});
            ops.push_back(t.text);
            start = i + 1;
            prevIsOperand = false;
        } else {
            prevIsOperand = !(t.kind == TokenKind::Symbol && t.text != ")");
        }
    }
    operands.push_back({start, to});
    bool concatenate = false;
    for (auto& op : operands) {
        while (op.from < op.to && tokens[op.from]->kind == TokenKind::Space) ++op.from;
        while (op.to > op.from && tokens[op.to - 1]->kind == TokenKind::Space) --op.to;
        // An empty operand, as in "a +" or "& b", is an error only when the segment has an
        // operator.
        if (op.from == op.to && !ops.empty())
            raise(errc::BadSql, "An operator lacks its operand in: " + joinRefs(tokens, 0, tokens.size()));
        if (op.from < op.to && isTextOperand(tokens, op)) concatenate = true;
    }
    for (const auto& o : ops)
        if (o == "&") concatenate = true;
    // A chain of "+" with no text operand and no "&", such as "1 + 2", is copied unchanged.
    if (!concatenate || ops.empty()) {
        out += joinRefs(tokens, from, to);
        return;
    }
    // Keep the blanks around the segment as written.
    out += joinRefs(tokens, from, operands.front().from);
    for (size_t k = 0; k < operands.size(); ++k) {
        const Operand& op = operands[k];
        // An operand is written with the ampersand flag when the operator on either side of it is
        // "&". For example, in a & b + 'c' both a and b get the flag, but 'c' does not.
        const bool ampersand = (k > 0 && ops[k - 1] == "&") || (k < ops.size() && ops[k] == "&");
        const bool literal = tokens[op.from]->kind == TokenKind::String && op.to == op.from + 1;
        out += write(joinRefs(tokens, op.from, op.to), ampersand, isSimple(tokens, op), literal);
        if (k < ops.size()) out += " || ";
    }
    out += joinRefs(tokens, operands.back().to, to);
}

}  // namespace

// Rewrites `+`/`&` at every nesting level: segments are runs of tokens between boundaries
// at one level, an inner parenthesised group standing in its segment as one token (its own
// rewrite). One pass over the tokens, with a stack of the levels open, so that neither the
// time nor the stack grows with the nesting beyond the text's own length.
std::string rewriteConcatenation(const std::vector<Token>& tokens, const OperandWriter& write) {
    // One entry per open parenthesis level, holding that level's output and its pending segment.
    // groups owns the tokens made for finished inner groups, which segment points into, and it is
    // cleared only after the segment has been rewritten.
    struct Level {
        int depth;
        std::string out;
        TokenRefs segment;
        std::vector<std::unique_ptr<Token>> groups;  // the inner groups' rewrites the segment points to
        void flush(const OperandWriter& write) {
            if (!segment.empty()) rewriteSegment(segment, 0, segment.size(), depth, write, out);
            segment.clear();
            groups.clear();
        }
    };
    std::vector<Level> levels;
    levels.reserve(static_cast<size_t>(MaxNesting) + 2);
    // Level 0 is the text outside any parenthesis. The reserve covers the deepest nesting that
    // tokenize allows.
    levels.push_back({0, {}, {}, {}});
    // Rewrites the innermost level's last segment and hands its whole output to the enclosing
    // level as one Bracketed token. Its depth is deeper than the parent's, so the parent treats
    // the whole group as part of one operand.
    const auto close = [&] {
        Level inner = std::move(levels.back());
        levels.pop_back();
        inner.flush(write);
        Level& outer = levels.back();
        outer.groups.push_back(std::make_unique<Token>(Token{TokenKind::Bracketed, std::move(inner.out), inner.depth}));
        outer.segment.push_back(outer.groups.back().get());
    };
    for (const Token& t : tokens) {
        while (t.depth > levels.back().depth) levels.push_back({levels.back().depth + 1, {}, {}, {}});
        while (t.depth < levels.back().depth) close();
        Level& level = levels.back();
        // A boundary token ends the current segment: the tokens before it are rewritten, and the
        // boundary itself is copied as written, so no operator chain reaches across it.
        if (isBoundaryWord(t) || isBoundarySymbol(t)) {
            level.flush(write);
            level.out += t.text;
        } else {
            level.segment.push_back(&t);
        }
    }
    while (levels.size() > 1) close();
    levels.back().flush(write);
    return std::move(levels.back().out);
}

// DELETE a.* FROM T a ...  ->  DELETE FROM T AS a ...;  DELETE * FROM T  ->  DELETE FROM T.
std::vector<Token> rewriteDelete(std::vector<Token> tokens) {
    // A statement whose first non-blank token is not DELETE, or in which readWrite finds no FROM
    // or table within range, is returned unchanged.
    const size_t verb = skipSpace(tokens, 0);
    if (verb >= tokens.size() || !isWord(tokens[verb], "delete")) return tokens;
    const WriteShape shape = readWrite(tokens, verb, tokens.size());
    if (shape.from >= tokens.size() || shape.table >= tokens.size()) return tokens;
    auto append = [&](size_t from, size_t to, std::vector<Token>& out) {
        out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(from),
                   tokens.begin() + static_cast<std::ptrdiff_t>(to));
    };
    std::vector<Token> out;
    // Everything between the verb and FROM, such as "a.*" or "*", is dropped by jumping from the
    // verb straight to shape.from.
    append(0, verb + 1, out);
    out.push_back({TokenKind::Space, " ", 0});
    append(shape.from, shape.table + 1, out);
    // A zero alias index means no alias was found. Otherwise the tokens between the table and the
    // alias are replaced by the inserted " AS " tokens, which are given depth 0.
    if (shape.alias != 0) {
        out.push_back({TokenKind::Space, " ", 0});
        out.push_back({TokenKind::Word, "AS", 0});
        out.push_back({TokenKind::Space, " ", 0});
        append(shape.alias, tokens.size(), out);
    } else {
        append(shape.table + 1, tokens.size(), out);
    }
    return out;
}

}  // namespace ado::detail

namespace ado {

// The lock is released while a statement is translated, so two threads may translate the same text
// at the same time; emplace then keeps the first result stored. When translation throws, nothing
// is cached.
std::string translateJetSql(std::string_view jetSql) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = cache.find(std::string(jetSql)); it != cache.end()) return it->second;
    }
    auto tokens = detail::rewriteDelete(detail::tokenize(jetSql));
    // SQLite: `&` takes Null as '', an operand that is more than a name or literal is grouped.
    std::string translated =
        detail::rewriteConcatenation(tokens, [](const std::string& text, bool ampersand, bool simple, bool) {
            // For example, Name & ' ' & Surname becomes ifnull(Name,'') || ifnull(' ','') ||
            // ifnull(Surname,''), while Qty + ' kg' becomes Qty || ' kg'.
            return ampersand ? "ifnull(" + text + ",'')" : simple ? text : "(" + text + ")";
        });
    const std::lock_guard lock(mutex);
    // Once the cache holds more than 4096 entries, it is emptied entirely before the new entry is
    // added.
    if (cache.size() > 4096) cache.clear();
    cache.emplace(std::string(jetSql), translated);
    return translated;
}

}  // namespace ado
