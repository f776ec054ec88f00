/*
 * Turns a server URI into its database, host and port, and opens an administrator's connection to
 * that database. adminConnectionString uses the local socket unless --admin names a login, and it
 * always points at the target database. AdminSession connects with that string, sets its session
 * options, and runs statements, raising the server's message on any failure. AdminTransaction
 * begins when it is constructed and rolls back when it is destroyed, unless commit was called.
 */
#include "server_admin.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace mkdata {

namespace {

// The options libpq reads from `uri`; raises for one it cannot read.
std::map<std::string, std::string> optionsOf(const std::string& uri, const std::string& shownAs) {
    char* error = nullptr;
    // On failure libpq returns null and may set error, which must be freed with PQfreemem. Only
    // the first line of that error goes into the message.
    PQconninfoOption* raw = PQconninfoParse(uri.c_str(), &error);
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(raw, &PQconninfoFree);
    if (!options) {
        const std::string why = error ? error : "out of memory";
        PQfreemem(error);
        throw std::runtime_error(shownAs + ": not a server URI libpq can read: " + why.substr(0, why.find('\n')));
    }
    std::map<std::string, std::string> found;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        if (o->val && *o->val) found[o->keyword] = o->val;
    return found;
}

// A value of a connection string, quoted as libpq reads it.
std::string quotedValue(const std::string& value) {
    // Puts a backslash before each quote and each backslash, then wraps the value in quotes, so a
    // value with spaces or quotes stays one value. For example, it's becomes 'it\'s'.
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// The longest name of a role or database: longer ones are cut short by the server.
constexpr size_t LongestName = 63;
// A database's group role is its name plus this six-byte suffix, so the database name may be at
// most 63 - 6 = 57 bytes.
constexpr const char* GroupSuffix = "_staff";

}  // namespace

ServerName serverNameOf(const std::string& uri) {
    auto options = optionsOf(uri, uri);
    // operator[] gives an empty string for an option the URI leaves out, so host and port may be
    // empty.
    ServerName name{options["dbname"], options["host"], options["port"]};
    if (name.database.empty()) throw std::runtime_error(uri + ": names no database (postgresql://HOST/DATABASE)");
    // Checked here so the name from groupRoleOf is never cut short by the server: a 58-byte name
    // plus _staff would come to 64 bytes.
    if (name.database.size() + std::strlen(GroupSuffix) > LongestName)
        throw std::runtime_error(uri + ": the database's name is too long (at most " +
                                 std::to_string(LongestName - std::strlen(GroupSuffix)) + " bytes)");
    return name;
}

std::string groupRoleOf(const std::string& database) { return database + GroupSuffix; }

std::string adminConnectionString(const ServerPlace& place) {
    const ServerName target = serverNameOf(place.uri);
    std::map<std::string, std::string> options;
    if (place.admin.empty()) {
        // The local socket: a socket folder that the URI names, else libpq's own.
        if (!target.host.empty() && target.host.front() == '/') options["host"] = target.host;
        if (!target.port.empty()) options["port"] = target.port;
    } else {
        options = optionsOf(place.admin, "--admin " + place.admin);
        // The check comes after parsing, so it catches a password given in any form libpq reads,
        // whether URI or keyword string.
        if (options.count("password"))
            throw std::runtime_error(
                "--admin: the URI holds a password, which every user of this machine could "
                "read while mkdata runs; keep it in ~/.pgpass (libpq's password file) instead");
    }
    // If the admin URI names its own database, that name is replaced by the target's.
    options["dbname"] = target.database;
    std::string text;
    // The map keeps its keys sorted, so the string reads, e.g., dbname='sales' port='5433'.
    for (const auto& [key, value] : options) text += (text.empty() ? "" : " ") + key + "=" + quotedValue(value);
    return text;
}

AdminSession::AdminSession(const ServerPlace& place) : conn_(nullptr, &PQfinish) {
    database_ = serverNameOf(place.uri).database;
    const std::string conninfo = adminConnectionString(place);
    const char* keys[] = {"dbname", "connect_timeout", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), "10", "UTF8", "mkdata", nullptr};
    // With expand_dbname set to 1, libpq reads the dbname value as the whole connection string
    // built above. The other keys add a 10-second connect timeout, UTF8 encoding and the
    // application name.
    conn_.reset(PQconnectdbParams(keys, values, 1));
    // PQconnectdbParams returns null only when it cannot allocate the connection object.
    if (!conn_) throw std::runtime_error("out of memory");
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        std::string why = PQerrorMessage(conn_.get());
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw std::runtime_error(
            "server database " + database_ + ": cannot connect as its administrator: " + why +
            (place.admin.empty() ? "\nRun mkdata on the server as its postgres user (sudo -u postgres mkdata ...), "
                                   "or name an administrator's login with --admin URI."
                                 : ""));
    }
    // Applied once for the whole session: notices below warning are hidden, a lock wait longer
    // than five seconds fails, and dates come back in ISO order.
    exec("SET client_min_messages = warning; SET lock_timeout = '5s'; SET DateStyle = ISO, YMD");
}

// Always throws. It prefers the result's primary message; without a result, or without that field,
// it falls back to the connection's last error.
void AdminSession::fail(const std::string& what, const PGresult* result) const {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string why = primary ? primary : PQerrorMessage(conn_.get());
    while (!why.empty() && why.back() == '\n') why.pop_back();
    throw std::runtime_error("server database " + database_ + ": " + (what.empty() ? "" : what + ": ") + why);
}

void AdminSession::exec(const std::string& sql, const std::string& what) const {
    // PQexec accepts several statements separated by semicolons, as the constructor uses. A null
    // result counts as a fatal error.
    const PgResult r(PQexec(conn_.get(), sql.c_str()), &PQclear);
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(what, r.get());
}

PgResult AdminSession::query(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                             const std::string& what) const {
    std::vector<const char*> values;
    // A nullopt parameter is sent as SQL NULL. All values are sent as text, and the server infers
    // their types.
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    PgResult r(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0),
               &PQclear);
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(what, r.get());
    return r;
}

std::optional<std::string> AdminSession::value(const std::string& sql,
                                               const std::vector<std::optional<std::string>>& params,
                                               const std::string& what) const {
    const PgResult r = query(sql, params, what);
    // Takes the first column of the first row; no rows and a NULL value both give nullopt.
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
}

std::string AdminSession::identifier(const std::string& name) const {
    // PQescapeIdentifier wraps the name in double quotes so it can be placed into SQL as a name.
    const std::unique_ptr<char, decltype(&PQfreemem)> quoted(PQescapeIdentifier(conn_.get(), name.data(), name.size()),
                                                             &PQfreemem);
    if (!quoted) fail("the name " + name, nullptr);
    return quoted.get();
}

std::string AdminSession::verifierLiteral(const std::string& role, const std::string& password) const {
    // The SCRAM-SHA-256 verifier is computed here from the password and the role, so the plain
    // password is never sent to the server. The verifier is then escaped as an SQL string literal.
    const std::unique_ptr<char, decltype(&PQfreemem)> verifier(PQencryptPasswordConn(conn_.get(), password.c_str(),
                                                                                     role.c_str(), "scram-sha-256"),
                                                               &PQfreemem);
    if (!verifier) fail("the password of " + role, nullptr);
    const std::unique_ptr<char, decltype(&PQfreemem)> literal(PQescapeLiteral(conn_.get(), verifier.get(),
                                                                              std::strlen(verifier.get())),
                                                              &PQfreemem);
    if (!literal) fail("the password of " + role, nullptr);
    return literal.get();
}

// BEGIN runs in the constructor. The transaction keeps a reference to the session, so the session
// must outlive it.
AdminTransaction::AdminTransaction(const AdminSession& session) : session_(session) { session_.exec("BEGIN"); }

AdminTransaction::~AdminTransaction() {
    // The ROLLBACK result is only freed, so a failed rollback raises nothing from the destructor.
    if (open_) PQclear(PQexec(session_.get(), "ROLLBACK"));
}

void AdminTransaction::commit() {
    // The flag is cleared first, so if COMMIT fails and throws, the destructor does not send a
    // ROLLBACK after it.
    open_ = false;
    session_.exec("COMMIT");
}

}  // namespace mkdata
