/*
 * Reads the tests' server from the file the fixture wrote, builds libpq URIs for it, and wraps
 * libpq connecting, statements and results in functions that throw std::runtime_error on failure.
 * server() parses the file once per process, so every URI uses the same socket folder, port and
 * credentials. Database creates a uniquely named database through a short-lived superuser
 * connection, then keeps its own superuser connection to it for exec, value and makeLoginRole. Its
 * destructor closes that connection first, drops the database by force, and then drops every role
 * whose name carries its suffix or begins with its name.
 */
#include "server.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <cstring>

namespace testserver {

namespace {

// Parses "key=value" lines. Lines without "=" and unknown keys are skipped, a later duplicate key
// overwrites an earlier one, and std::stoi throws on a port that is not a number.
Server readServer() {
    const std::filesystem::path file = VELMORA_TEST_SERVER_FILE;
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("no test server: " + file.string() +
                                 " is missing (run the test through ctest, or start the server with "
                                 "tests/server/pgserver.sh start " +
                                 file.parent_path().string() + ")");
    Server s;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "folder") s.socketFolder = value;
        else if (key == "port") s.port = std::stoi(value);
        else if (key == "user") s.superuser = value;
        else if (key == "password") s.password = value;
    }
    // All four entries must be present and the port positive; otherwise the file does not describe
    // a usable server.
    if (s.socketFolder.empty() || s.port <= 0 || s.superuser.empty() || s.password.empty())
        throw std::runtime_error("no test server: " + file.string() + " does not name a running server");
    return s;
}

// PQescapeIdentifier double-quotes the name, so a mixed-case role such as "Tester_…" keeps its
// case. Its buffer is copied into the returned string before PQfreemem releases it.
std::string quoted(PGconn* connection, const std::string& identifier) {
    const std::unique_ptr<char, decltype(&PQfreemem)> q(PQescapeIdentifier(connection, identifier.data(),
                                                                           identifier.size()),
                                                        &PQfreemem);
    if (!q) throw std::runtime_error(PQerrorMessage(connection));
    return q.get();
}

// Unique among the processes of one run and across runs: the process, a counter, chance.
std::string uniqueSuffix() {
    // The counter is shared by all threads and the generator is per thread. For example, pid 4660,
    // counter 2 and random bits 0xbeef give "1234_2_beef"; the 40-byte buffer fits the longest
    // case of 8+8+4 hex digits.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char text[40];
    std::snprintf(text, sizeof text, "%x_%x_%04x", static_cast<unsigned>(::getpid()), counter++,
                  static_cast<unsigned>(random() & 0xffff));
    return text;
}

}  // namespace

const Server& server() {
    // A function-local static is initialised once, even across threads; if readServer throws, the
    // next call tries again.
    static const Server s = readServer();
    return s;
}

std::string uriEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // The byte is made unsigned before isalnum, and so that c >> 4 and c & 15 each give 0 to
        // 15. Each byte of a UTF-8 character becomes its own escape.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string uri(const std::string& database, Transport transport, const std::string& user,
                const std::string& password) {
    const Server& s = server();
    std::string text = "postgresql://";
    // Credentials are added only for a non-empty user; an empty password then gives "user:@".
    if (!user.empty()) text += uriEncode(user) + ":" + uriEncode(password) + "@";
    text += transport == Transport::Socket ? uriEncode(s.socketFolder.string()) : std::string("127.0.0.1");
    text += ":" + std::to_string(s.port) + "/" + uriEncode(database);
    if (transport == Transport::Tls) text += "?sslmode=require";
    return text;
}

std::string adminUri(const std::string& database) {
    return uri(database, Transport::Socket, server().superuser, server().password);
}

Connection connect(const std::string& uri) {
    const char* keys[] = {"dbname", "connect_timeout", nullptr};
    const char* values[] = {uri.c_str(), "10", nullptr};
    // The whole URI goes in as dbname with expand_dbname set to 1, so libpq parses it. A 10-second
    // connect_timeout is passed beside it.
    Connection c(PQconnectdbParams(keys, values, 1), &PQfinish);
    if (!c) throw std::runtime_error("libpq could not allocate a connection");
    // On a refused connection, the Connection's deleter still finishes the PGconn as the exception
    // leaves.
    if (PQstatus(c.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
}

Result query(PGconn* connection, const std::string& sql) {
    Result r(PQexec(connection, sql.c_str()), &PQclear);
    // Throws only when PQexec returns no result at all; a result with an error status is returned
    // as it is.
    if (!r) throw std::runtime_error(PQerrorMessage(connection));
    return r;
}

void exec(PGconn* connection, const std::string& sql) {
    const Result r = query(connection, sql);
    const ExecStatusType status = PQresultStatus(r.get());
    // With several statements, PQexec returns the last one's result, so that is the status checked
    // here.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
}

std::optional<std::string> value(PGconn* connection, const std::string& sql) {
    const Result r = query(connection, sql);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
    // A query with no rows and a NULL first column both give nullopt.
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
}

// Members are initialised in declaration order, so suffix_ is ready before name_ uses it. The name
// holds only lowercase hex digits and underscores, so it needs no quoting.
Database::Database() : suffix_(uniqueSuffix()), name_("velmora_test_" + suffix_), admin_(nullptr, &PQfinish) {
    {
        const Connection c = connect(testserver::adminUri());
        // Run from the postgres database on a connection that closes at the brace, before
        // connecting to the new database. template0 allows a locale that differs from the default.
        testserver::exec(c.get(), "CREATE DATABASE " + name_ +
                                      " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    admin_ = connect(adminUri());
    testserver::exec(admin_.get(), "CREATE EXTENSION IF NOT EXISTS citext");
}

Database::~Database() {
    // The object's own connection must close first, or it would be one of the sessions the drop
    // has to end.
    admin_.reset();
    try {
        const Connection c = connect(testserver::adminUri());
        // WITH (FORCE) ends any sessions still open to the database.
        testserver::exec(c.get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        // Roles named after the database ("<database>_...") go with it too.
        const Result roles =
            query(c.get(), "SELECT rolname FROM pg_roles WHERE right(rolname, " + std::to_string(suffix_.size() + 1) +
                               ") = '_" + suffix_ + "' OR starts_with(rolname, '" + name_ + "_')");
        for (int i = 0; i < PQntuples(roles.get()); ++i)
            testserver::exec(c.get(), "DROP ROLE " + quoted(c.get(), PQgetvalue(roles.get(), i, 0)));
    } catch (const std::exception& e) {
        // A destructor must not throw, so the failure is recorded against the running test
        // instead.
        ADD_FAILURE() << "the test database " << name_ << " could not be dropped: " << e.what();
    }
}

std::string Database::uri(Transport transport) const { return testserver::uri(name_, transport); }

std::string Database::uriAs(const std::string& user, const std::string& password, Transport transport) const {
    return testserver::uri(name_, transport, user, password);
}

std::string Database::adminUri() const { return testserver::adminUri(name_); }

std::string Database::roleName(std::string_view base) const { return std::string(base) + "_" + suffix_; }

std::string Database::makeLoginRole(std::string_view base, const std::string& password) const {
    const std::string role = roleName(base);
    // The SCRAM verifier is computed on the client through the admin connection, then escaped as
    // an SQL literal for CREATE ROLE.
    const std::unique_ptr<char, decltype(&PQfreemem)> verifier(PQencryptPasswordConn(admin_.get(), password.c_str(),
                                                                                     role.c_str(), "scram-sha-256"),
                                                               &PQfreemem);
    if (!verifier) throw std::runtime_error(PQerrorMessage(admin_.get()));
    const std::unique_ptr<char, decltype(&PQfreemem)> literal(PQescapeLiteral(admin_.get(), verifier.get(),
                                                                              std::strlen(verifier.get())),
                                                              &PQfreemem);
    if (!literal) throw std::runtime_error(PQerrorMessage(admin_.get()));
    exec("CREATE ROLE " + quoted(admin_.get(), role) + " LOGIN PASSWORD " + literal.get());
    return role;
}

void Database::exec(const std::string& sql) const { testserver::exec(admin_.get(), sql); }

std::optional<std::string> Database::value(const std::string& sql) const {
    return testserver::value(admin_.get(), sql);
}

std::jthread endSessionOnceItWaitsForALock(const std::string& adminUri, const std::string& user) {
    return std::jthread([adminUri, user] {
        auto watcher = connect(adminUri);
        // Polls every 10 ms, at most 500 times (about 5 s). It ends the first waiting backend
        // found and stops; if none appears, the thread simply finishes.
        for (int i = 0; i < 500; ++i) {
            const auto pid = value(watcher.get(), "SELECT pid FROM pg_stat_activity WHERE usename='" + user +
                                                      "' AND wait_event_type='Lock'");
            if (pid) {
                // The pid comes from the server as digits and is placed straight into the call.
                exec(watcher.get(), "SELECT pg_terminate_backend(" + *pid + ")");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

}  // namespace testserver
