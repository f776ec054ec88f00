#pragma once
// The tests' private PostgreSQL server, reached through libpq.
//
// The CTest fixture "pgserver" (tests/server/) starts it before the first test that requires it
// and stops it after the last: a throwaway cluster in /tmp/velmora-pg.XXXXXX, a Unix socket in
// that folder, TLS alone on a free port of 127.0.0.1 (a plain TCP login is refused), logins by
// password (SCRAM-SHA-256), UTF-8 with the C locale. The fixture records the server in
// <build>/pgserver/server.env; `server()` reads it. A test that needs the server either has a
// name ending in "PostgreSQL" in a target discovered by velmora_discover_engine_tests (see
// tests/engines.cmake and engines.h), or carries FIXTURES_REQUIRED pgserver itself.
// To run such a test binary by hand: tests/server/pgserver.sh start <build>/pgserver (and stop).
//
// The server is shared by every test of the run, running in parallel: each test makes its own
// database with makeDatabase() and its own login roles through it; never stop the server
// (to lose a connection, end its backend with pg_terminate_backend from the admin connection).
//
//   testserver::Database db = testserver::makeDatabase();          // empty, UTF-8, with citext
//   const std::string user = db.makeLoginRole("tester", "secret");  // "tester_<suffix>"
//   db.exec("CREATE TABLE t(a int); GRANT ALL ON t TO " + user);     // as the superuser
//   const std::string where = db.uri();          // postgresql://%2Ftmp%2Fvelmora-pg.X:PORT/DB
//   auto c = testserver::connect(db.uriAs(user, "secret", testserver::Transport::Tls));
//   EXPECT_EQ(testserver::value(c.get(), "SELECT count(*) FROM t"), "0");
//   // at the end of the scope the database and the roles made through it are dropped
#include <libpq-fe.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <string_view>

namespace testserver {

// The running server as the fixture recorded it.
struct Server {
    std::filesystem::path socketFolder;
    int port = 0;
    std::string superuser;
    std::string password;
};

// Read from the fixture's file on first use; throws std::runtime_error naming the file when
// the fixture has not started a server.
const Server& server();

// How a client reaches the server: the Unix socket, or TCP to 127.0.0.1 with TLS required.
enum class Transport { Socket, Tls };

// A libpq URI for `database`, without credentials when `user` is empty (as a program's
// configuration holds it) and with them, percent-encoded, otherwise:
//   Socket: postgresql://[user:password@]%2Ftmp%2Fvelmora-pg.X:PORT/DATABASE
//   Tls:    postgresql://[user:password@]127.0.0.1:PORT/DATABASE?sslmode=require
std::string uri(const std::string& database, Transport transport, const std::string& user = {},
                const std::string& password = {});
// The superuser's URI over the socket.
std::string adminUri(const std::string& database = "postgres");
// Percent-encodes everything but the unreserved characters (RFC 3986).
std::string uriEncode(std::string_view text);

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Connects (10 s at most); throws std::runtime_error with libpq's message when refused.
Connection connect(const std::string& uri);
// Runs one or more statements; throws std::runtime_error with the server's message.
void exec(PGconn* connection, const std::string& sql);
// The first column of the first row as text; nullopt without a row or for NULL.
std::optional<std::string> value(PGconn* connection, const std::string& sql);
// The statement's result, whatever its status (for a test that expects a refusal).
Result query(PGconn* connection, const std::string& sql);
// Watches, from a thread of its own (5 s at most), for a session of `user` waiting for a lock and
// ends it as the server would end a lost connection; join the thread after the waiting call.
std::jthread endSessionOnceItWaitsForALock(const std::string& adminUri, const std::string& user);

// A fresh, empty database of the test's own (UTF-8, C collation and character classes, the
// citext extension installed), dropped with the login roles made through it when the object
// goes, the connections still open to it ended.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& name() const { return name_; }
    // What a program would be configured with (no credentials).
    std::string uri(Transport transport = Transport::Socket) const;
    std::string uriAs(const std::string& user, const std::string& password,
                      Transport transport = Transport::Socket) const;
    // The superuser on this database, over the socket.
    std::string adminUri() const;

    // Role names are the whole server's: `base` made unique to this database ("base_<suffix>").
    // Roles named so, or named after the database ("<name()>_..."), by this object or by the
    // code under test, are dropped with the database.
    std::string roleName(std::string_view base) const;
    // Creates the login role roleName(base) with a SCRAM-SHA-256 verifier of `password`
    // (computed by the client: the password never travels in clear); returns its name.
    std::string makeLoginRole(std::string_view base, const std::string& password) const;

    // Statements and queries as the superuser on this database.
    void exec(const std::string& sql) const;
    std::optional<std::string> value(const std::string& sql) const;
    PGconn* admin() const { return admin_.get(); }

private:
    std::string suffix_;
    std::string name_;
    Connection admin_;
};

// A new database (the object can be neither copied nor moved: keep it where it is made).
inline Database makeDatabase() { return Database(); }

}  // namespace testserver
