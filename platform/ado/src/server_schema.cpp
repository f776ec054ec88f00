// The schema's text (SQLite's dialect) written out for the server, and the helpers of
// server databases.
#include <cctype>

#include "ado/error.h"
#include "ado/server.h"
#include "ado/values.h"
#include "com/dispatch.h"
#include "server_engine.h"
#include "server_sql.h"
#include "sql_tokens.h"

namespace ado {

bool isServerDatabase(std::string_view dataSource) {
    for (const std::string_view scheme : {"postgresql://", "postgres://"})
        if (dataSource.size() >= scheme.size() && com::equalsIgnoreCase(dataSource.substr(0, scheme.size()), scheme))
            return true;
    return false;
}

std::string withoutPassword(std::string_view uri) {
    std::string out(uri);
    // postgresql://user:password@host/...
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        const size_t at = out.find('@', start);
        const size_t slash = out.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
        }
    }
    // ...?password=...&...
    const size_t query = out.find('?');
    if (query == std::string::npos) return out;
    std::string kept;
    size_t pos = query + 1;
    while (pos <= out.size()) {
        size_t end = out.find('&', pos);
        if (end == std::string::npos) end = out.size();
        const std::string part = out.substr(pos, end - pos);
        if (!part.empty() && !(part.size() >= 9 && com::equalsIgnoreCase(part.substr(0, 9), "password=")))
            kept += (kept.empty() ? "" : "&") + part;
        pos = end + 1;
    }
    return out.substr(0, query) + (kept.empty() ? "" : "?" + kept);
}

namespace server {

namespace {

using detail::isWord;
using detail::Token;
using detail::TokenKind;

// The functions the layer's statements call on the server (cstr; jetavg, Avg typed as Jet
// types it: an average of money is money, of any other number a double; jetround, Round as
// the file engine rounds: money, an exact number, a half to the even digit, a double a half
// away from zero), and the trigger that keeps an
// identity key ahead of the highest key a statement inserted itself (as a data file does).
constexpr std::string_view Functions = R"sql(CREATE EXTENSION IF NOT EXISTS citext;
CREATE FUNCTION cstr(numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT trim_scale($1)::text$$;
CREATE FUNCTION cstr(bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT $1::text$$;
CREATE FUNCTION cstr(integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT $1::text$$;
CREATE FUNCTION cstr(double precision) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT $1::text$$;
CREATE FUNCTION cstr(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$SELECT $1$$;
CREATE FUNCTION cstr(timestamp) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT to_char($1, 'YYYY-MM-DD HH24:MI:SS')$$;
CREATE FUNCTION jetround(numeric, integer DEFAULT 0) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF $2 < 0 THEN
        RAISE EXCEPTION 'Numarul de zecimale al functiei Round nu poate fi negativ.';
    END IF;
    -- A half goes to the even digit.
    IF (abs($1) * power(10::numeric, $2)) % 1 = 0.5 AND trunc(abs($1) * power(10::numeric, $2)) % 2 = 0 THEN
        RETURN trunc($1, $2);
    END IF;
    RETURN round($1, $2);
END
$$;
CREATE FUNCTION jetround(double precision, integer DEFAULT 0) RETURNS double precision LANGUAGE sql IMMUTABLE
    PARALLEL SAFE AS $$SELECT round($1::numeric, $2)::float8$$;
CREATE FUNCTION jetavg_step(numeric[], numeric) RETURNS numeric[] LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $2 IS NULL THEN $1 ELSE ARRAY[$1[1] + $2, $1[2] + 1] END$$;
CREATE FUNCTION jetavg_final(numeric[]) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$SELECT CASE WHEN $1[2] = 0 THEN NULL ELSE round($1[1] / $1[2], 4) END$$;
CREATE AGGREGATE jetavg(numeric) (SFUNC = jetavg_step, STYPE = numeric[], FINALFUNC = jetavg_final,
    INITCOND = '{0,0}');
CREATE AGGREGATE jetavg(double precision) (SFUNC = float8_accum, STYPE = float8[], FINALFUNC = float8_avg,
    INITCOND = '{0,0,0}');
CREATE FUNCTION key_follows_inserts() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    top bigint;
    current bigint;
    sequence text := pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), TG_ARGV[0]);
BEGIN
    EXECUTE format('SELECT max(%I) FROM inserted', TG_ARGV[0]) INTO top;
    SELECT last_value INTO current FROM pg_sequences WHERE format('%I.%I', schemaname, sequencename) = sequence;
    IF top IS NOT NULL AND top > coalesce(current, 0) THEN
        PERFORM setval(sequence, top);
    END IF;
    RETURN NULL;
END
$$;
)sql";

std::string quotedLiteral(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// The words of one column definition, blanks dropped.
std::vector<const Token*> words(const std::vector<Token>& tokens, size_t from, size_t to) {
    std::vector<const Token*> out;
    for (size_t i = from; i < to; ++i)
        if (tokens[i].kind != TokenKind::Space) out.push_back(&tokens[i]);
    return out;
}

struct Column {
    std::string definition, name;
    bool key = false;
};

Column column(const std::vector<const Token*>& w) {
    Column c;
    c.name = w.front()->text;
    std::string type;
    bool nocase = false;
    for (size_t i = 1; i < w.size(); ++i) {
        if (isWord(*w[i], "primary")) c.key = true;
        else if (isWord(*w[i], "nocase")) nocase = true;
        else if (i == 1) type = w[i]->text;
    }
    const ColumnKind kind = columnKindOf(type);
    std::string serverType;
    switch (kind) {
    case ColumnKind::Integer: serverType = "integer"; break;
    case ColumnKind::Currency: serverType = "numeric(19,4)"; break;
    case ColumnKind::Date: serverType = "timestamp(0)"; break;
    case ColumnKind::Real: serverType = "double precision"; break;
    case ColumnKind::Text:
    case ColumnKind::Untyped: serverType = nocase ? "citext COLLATE \"C\"" : "text COLLATE \"C\""; break;
    }
    c.definition = c.name + " " + serverType;
    if (c.key) {
        c.definition = c.name + " integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    }
    return c;
}

std::string createTable(const std::vector<Token>& tokens, size_t nameAt) {
    const std::string table = tokens[nameAt].text;
    size_t open = nameAt + 1;
    while (open < tokens.size() && tokens[open].text != "(") ++open;
    if (open >= tokens.size()) raise(errc::BadSql, "The table " + table + " has no columns.");
    std::string out = "CREATE TABLE " + table + " (";
    std::string comments;
    std::string key;
    size_t start = open + 1;
    bool first = true;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        const bool end = tokens[i].depth == 0 && tokens[i].text == ")";
        if (!end && !(tokens[i].depth == 1 && tokens[i].text == ",")) continue;
        const auto w = words(tokens, start, i);
        if (!w.empty()) {
            const Column c = column(w);
            out += (first ? "\n    " : ",\n    ") + c.definition;
            first = false;
            comments += "COMMENT ON COLUMN " + table + "." + c.name + " IS " + quotedLiteral(c.name) + ";\n";
            if (c.key) key = detail::foldName(c.name);
        }
        start = i + 1;
        if (end) break;
    }
    out += "\n);\n" + comments;
    if (!key.empty())
        out += "CREATE TRIGGER " + table + "_key_follows AFTER INSERT ON " + table +
               " REFERENCING NEW TABLE AS inserted FOR EACH STATEMENT EXECUTE FUNCTION key_follows_inserts(" +
               quotedLiteral(key) + ");\n";
    return out;
}

}  // namespace

std::string schemaStatements(std::string_view schemaText) {
    const auto tokens = detail::tokenize(schemaText);
    std::string out(Functions);
    size_t start = 0;
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size() && !(tokens[i].depth == 0 && tokens[i].text == ";")) continue;
        const std::vector<Token> statement(tokens.begin() + static_cast<long>(start),
                                           tokens.begin() + static_cast<long>(i));
        start = i + 1;
        const auto w = words(statement, 0, statement.size());
        if (w.empty()) continue;
        if (w.size() > 2 && isWord(*w[0], "create") && isWord(*w[1], "table")) {
            size_t nameAt = 0;
            while (&statement[nameAt] != w[2]) ++nameAt;
            out += createTable(statement, nameAt);
        } else {
            out += detail::join(statement, 0, statement.size()) + ";\n";  // an index, as written
        }
    }
    return out;
}

std::string statementText(std::string_view jetSql) { return detail::writeServerSql(jetSql, false).sql; }

void createSchema(std::string_view uri, std::string_view user, std::string_view password, std::string_view schemaText) {
    detail::runServerScript(uri, user, password, schemaStatements(schemaText));
}

}  // namespace server

}  // namespace ado
