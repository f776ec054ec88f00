// Data files loaded into a server database. A data file (data/sample.sql) writes its rows
// as the file engine stores them, money as a whole count of 1/10 000 of a leu; the server
// keeps money in lei, so each such count is written as the amount it stands for.
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado/error.h"
#include "ado/server.h"
#include "com/dispatch.h"
#include "server_engine.h"
#include "sql_tokens.h"

namespace ado::server {

namespace {

using detail::isWord;
using detail::Token;
using detail::TokenKind;

// Each table's columns in order (names folded as the server folds them), true for money.
using Columns = std::map<std::string, std::vector<std::pair<std::string, bool>>>;

std::string folded(std::string name) {
    if (name.size() >= 2 && (name.front() == '[' || name.front() == '"')) return name.substr(1, name.size() - 2);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

Columns columnsOf(pg_conn* session) {
    const std::unique_ptr<PGresult, decltype(&PQclear)>
        r(PQexec(session,
                 "SELECT table_name, column_name, data_type = 'numeric' FROM information_schema.columns "
                 "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position"),
          &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) raise(errc::Engine, PQerrorMessage(session));
    Columns out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out[PQgetvalue(r.get(), i, 0)].emplace_back(PQgetvalue(r.get(), i, 1), PQgetvalue(r.get(), i, 2)[0] == 't');
    return out;
}

// 1692464800 -> 169246.4800
std::string inLei(const std::string& units) {
    std::string digits = units;
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    digits.insert(digits.size() - 4, ".");
    return digits;
}

bool isWholeNumber(const Token& t) {
    return t.kind == TokenKind::Number && t.text.find_first_not_of("0123456789") == std::string::npos;
}

[[noreturn]] void refuse(const std::string& what) { raise(errc::BadSql, "The data file " + what); }

// Rewrites the money values of one INSERT statement, tokens [from, to), in place.
void moneyInLei(std::vector<Token>& tokens, size_t from, size_t to, const Columns& columns) {
    std::vector<size_t> at;  // the statement's tokens that are not blank
    for (size_t i = from; i < to; ++i)
        if (tokens[i].kind != TokenKind::Space) at.push_back(i);
    if (at.size() < 3 || !isWord(tokens[at[0]], "insert") || !isWord(tokens[at[1]], "into")) return;
    const auto table = columns.find(folded(tokens[at[2]].text));
    if (table == columns.end()) refuse("inserts into " + tokens[at[2]].text + ", which is no table of the database.");
    // The columns named, or all of them in order.
    std::vector<bool> money;
    size_t k = 3;
    const int depth = tokens[at[2]].depth;
    if (k < at.size() && tokens[at[k]].text == "(") {
        for (++k; k < at.size() && tokens[at[k]].text != ")"; ++k) {
            if (tokens[at[k]].text == ",") continue;
            const std::string name = folded(tokens[at[k]].text);
            const auto& all = table->second;
            const auto column = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.first == name; });
            if (column == all.end())
                refuse("names a column " + tokens[at[k]].text + " that " + tokens[at[2]].text + " has not.");
            money.push_back(column->second);
        }
        ++k;
    } else {
        for (const auto& column : table->second) money.push_back(column.second);
    }
    if (k >= at.size() || !isWord(tokens[at[k]], "values")) return;
    // Each row of values: the value of a money column, a whole number (a sign before it), in lei.
    size_t index = 0;
    for (++k; k < at.size(); ++k) {
        const Token& t = tokens[at[k]];
        if (t.depth == depth && t.text == "(") {
            index = 0;
            continue;
        }
        if (t.depth != depth + 1) continue;
        if (t.text == ",") {
            ++index;
            continue;
        }
        if (index >= money.size() || !money[index]) continue;
        if (t.kind == TokenKind::Symbol && t.text == "-") continue;
        if (isWord(t, "null")) continue;
        if (!isWholeNumber(t)) refuse("writes money as " + t.text + ", not as a whole count of 1/10 000 of a leu.");
        tokens[at[k]].text = inLei(t.text);
    }
}

}  // namespace

void loadData(std::string_view uri, std::string_view user, std::string_view password, std::string_view sqlText) {
    Columns columns;
    {
        const detail::ServerSession session = detail::openServerSession(uri, user, password, ConnectMode::ReadWrite);
        columns = columnsOf(session.get());
    }
    std::vector<Token> tokens = detail::tokenize(sqlText);
    size_t start = 0;
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size() && !(tokens[i].depth == 0 && tokens[i].text == ";")) continue;
        moneyInLei(tokens, start, i, columns);
        start = i + 1;
    }
    detail::runServerScript(uri, user, password, detail::join(tokens, 0, tokens.size()));
}

}  // namespace ado::server
