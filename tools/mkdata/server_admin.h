#pragma once
// The administrator's connection to a server database (a postgresql:// URI), through libpq:
// the server's own administrator over the local socket (run as the server's "postgres" system
// user, whom the server knows by the socket), or the login of an administrator's URI. Every
// failure raises naming the database and the server's words.
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mkdata {

// A server database as the commands name it.
struct ServerPlace {
    std::string uri;    // as the workstations name it: postgresql://HOST[:PORT]/DB[?...]
    std::string admin;  // the administrator's URI (--admin); empty: the local socket
};

// The parts of `uri` that the administrator's connection keeps; raises for a URI that libpq
// cannot read or that names no database.
struct ServerName {
    std::string database;
    std::string host;  // as the URI names it; empty for none
    std::string port;  // empty for the default
};
ServerName serverNameOf(const std::string& uri);

// The connection string of the administrator's connection to `place`'s database: the
// database, port and (when the URI names one) socket folder of the URI over the local
// socket, as the system user running mkdata; or, with an administrator's URI, its server,
// login and settings with the database of `place`'s URI. Raises for an administrator's URI
// that holds a password (seen by every user of the machine while mkdata runs).
std::string adminConnectionString(const ServerPlace& place);

// The group role that the program's accounts of the database `database` are members of.
std::string groupRoleOf(const std::string& database);

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

class AdminSession {
public:
    // Connects as adminConnectionString says, waiting 10 s at most; a refusal raises naming
    // the database and libpq's reason, with what the administrator's connection needs.
    explicit AdminSession(const ServerPlace& place);

    PGconn* get() const { return conn_.get(); }
    const std::string& database() const { return database_; }

    // Runs statements (no parameters); raises with the server's message, prefixed by `what`.
    void exec(const std::string& sql, const std::string& what = {}) const;
    // Runs one statement with text parameters; answers its rows (raises as exec).
    PgResult query(const std::string& sql, const std::vector<std::optional<std::string>>& params = {},
                   const std::string& what = {}) const;
    // The first column of the first row, nullopt without a row or for NULL.
    std::optional<std::string> value(const std::string& sql, const std::vector<std::optional<std::string>>& params = {},
                                     const std::string& what = {}) const;

    // The identifier quoted for a statement.
    std::string identifier(const std::string& name) const;
    // The SCRAM-SHA-256 verifier of `password` for the role `role`, computed here, so that
    // no statement's text (nor the server's log) ever holds the password itself.
    std::string verifierLiteral(const std::string& role, const std::string& password) const;

    // Raises `message` then the server's reason.
    [[noreturn]] void fail(const std::string& what, const PGresult* result) const;

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
    std::string database_;
};

// A transaction of the session, rolled back unless committed.
class AdminTransaction {
public:
    explicit AdminTransaction(const AdminSession& session);
    ~AdminTransaction();
    AdminTransaction(const AdminTransaction&) = delete;
    AdminTransaction& operator=(const AdminTransaction&) = delete;
    void commit();

private:
    const AdminSession& session_;
    bool open_ = true;
};

}  // namespace mkdata
