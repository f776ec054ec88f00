#include "server_sql.h"

#include <cctype>

#include "ado/error.h"
#include "com/dispatch.h"
#include "read_guard.h"
#include "sql_keywords.h"
#include "sql_tokens.h"
#include "statement_shape.h"

namespace ado::detail {

std::string foldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(foldAscii(c));
    return folded;
}

namespace {

bool isPlainName(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The name inside [brackets] or "quotes".
std::string unquote(const std::string& text) {
    if (text.front() == '[') return text.substr(1, text.size() - 2);
    std::string name;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        name += text[i];
        if (text[i] == '"') ++i;  // "" stands for one quote
    }
    return name;
}

std::string quotedName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// The names of the statement's WITH tables, at any level: the list of columns after one is
// no call's arguments.
std::vector<char> withTableNames(const std::vector<Token>& tokens) {
    std::vector<char> names(tokens.size(), 0);
    const SqlText text(tokens);
    for (size_t i = 0; i < tokens.size(); ++i)
        if (isWord(tokens[i], "with"))
            for (const auto& table : readWith(text, i, tokens.size()).tables) names[table.name] = 1;
    return names;
}

void refuseUnsafe(const std::vector<Token>& tokens, std::string_view jetSql) {
    if (!isQuery(tokens))
        raise(errc::NotAllowed, "The statement was refused: the connection only reads (" + std::string(jetSql) + ").");
    const std::vector<char> tables = withTableNames(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word || plays(tokens[i], Role::Syntax) || tables[i]) continue;
        const size_t next = skipSpace(tokens, i + 1);
        if (next < tokens.size() && tokens[next].text == "(" && !readerMayCall(tokens[i].text))
            raise(errc::NotAllowed, "The statement was refused: a report may not call " + tokens[i].text + " (" +
                                        std::string(jetSql) + ").");
    }
}

}  // namespace

ServerSql writeServerSql(std::string_view jetSql, bool readOnly) {
    std::vector<Token> tokens = rewriteDelete(tokenize(jetSql));
    // One statement a text: a second one would run unseen.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Symbol || tokens[i].text != ";") continue;
        if (skipSpace(tokens, i + 1) < tokens.size())
            raise(errc::BadSql, "Characters found after the end of the SQL statement: " + std::string(jetSql));
        tokens.resize(i);
        break;
    }
    if (readOnly) refuseUnsafe(tokens, jetSql);
    ServerSql result;
    auto spell = [&](const std::string& name) { result.spellings.try_emplace(foldName(name), name); };
    for (Token& t : tokens) {
        if (t.kind == TokenKind::Symbol && t.text == "?") {
            t = {TokenKind::Word, "$" + std::to_string(++result.parameters), t.depth};
        } else if (t.kind == TokenKind::Symbol && t.text == "/") {
            // Jet's `/` divides as doubles: the left side becomes one first (`/` and `*` bind
            // alike, from the left, so nothing else moves).
            t.text = "/ 1::float8 /";
        } else if (t.kind == TokenKind::Bracketed) {
            const std::string name = unquote(t.text);
            spell(name);
            t.text = isPlainName(name) ? name : quotedName(name);
        } else if (t.kind == TokenKind::Word) {
            if (isWord(t, "like")) t.text = "ILIKE";
            else if (isWord(t, "ifnull")) t.text = "coalesce";
            else if (isWord(t, "avg")) t.text = "jetavg";
            else if (isWord(t, "round")) t.text = "jetround";
            else spell(t.text);
        }
    }
    // The server: `&` takes Null as '', every other operand shows as Jet shows it (cstr).
    result.sql = rewriteConcatenation(tokens, [](const std::string& text, bool ampersand, bool, bool literal) {
        return ampersand ? "coalesce(cstr(" + text + "),'')" : literal ? text : "cstr(" + text + ")";
    });
    return result;
}

}  // namespace ado::detail
