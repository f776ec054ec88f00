// The tests' private server: who may log in and how, and the databases a test gets.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "server.h"
#include "server_without_tls.h"

namespace {

using testserver::Transport;

// Connects to `uri` expecting a refusal and returns libpq's message for it. If the connection
// succeeds, it records a test failure and returns an empty string, so the caller's find() gives
// npos and its EXPECT_NE fails as well.
std::string refusal(const std::string& uri) {
    try {
        testserver::connect(uri);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "connected to " << uri;
    return {};
}

TEST(TestServer, SuperuserLogsInOverTheSocketAndOverTlsOnLoopbackAlone) {
    const auto& s = testserver::server();
    const auto local = testserver::connect(testserver::adminUri());
    EXPECT_EQ(testserver::value(local.get(), "SELECT current_user"), s.superuser);
    EXPECT_EQ(testserver::value(local.get(), "SELECT inet_server_addr()"), std::nullopt);  // a Unix socket
    EXPECT_EQ(testserver::value(local.get(), "SELECT rolsuper FROM pg_roles WHERE rolname = current_user"), "t");

    // The same superuser over TCP with sslmode=require: PQsslInUse reports 1, and the server sees
    // the loopback address instead of the NULL a socket gives.
    const auto tls = testserver::connect(testserver::uri("postgres", Transport::Tls, s.superuser, s.password));
    EXPECT_EQ(PQsslInUse(tls.get()), 1);
    EXPECT_EQ(testserver::value(tls.get(), "SELECT inet_server_addr()"), "127.0.0.1");

    const std::string port = std::to_string(s.port);
    // A plain TCP login with the right credentials is still refused, and the message names the
    // missing encryption.
    EXPECT_NE(refusal("postgresql://" + s.superuser + ":" + s.password + "@127.0.0.1:" + port +
                      "/postgres?sslmode=disable")
                  .find("no encryption"),
              std::string::npos);
    // A wrong password over the socket is refused by password authentication, so the socket is no
    // trusted local login.
    EXPECT_NE(refusal(testserver::uri("postgres", Transport::Socket, s.superuser, s.password + "x"))
                  .find("password authentication failed"),
              std::string::npos);
}

TEST(TestServer, AServerWithoutTlsRefusesAClientThatRequiresIt) {
    const testserver::ServerWithoutTls plain;
    // The expected message shows that the client asks for TLS and that this server offers none.
    EXPECT_NE(refusal(plain.uri("postgres")).find("server does not support SSL, but SSL was required"),
              std::string::npos);
    // A second attempt is refused too, and its message names the loopback address the client
    // tried.
    EXPECT_NE(refusal(plain.uri("postgres")).find("127.0.0.1"), std::string::npos);  // and again
}

TEST(TestServer, UrisNameTheSocketFolderOrLoopbackWithTlsRequired) {
    const auto& s = testserver::server();
    const std::string port = std::to_string(s.port);
    // The socket folder, an absolute path, is percent-encoded whole, so its slashes become %2F in
    // the host part.
    EXPECT_EQ(testserver::uri("db", Transport::Socket),
              "postgresql://" + testserver::uriEncode(s.socketFolder.string()) + ":" + port + "/db");
    EXPECT_EQ(testserver::uri("db", Transport::Tls), "postgresql://127.0.0.1:" + port + "/db?sslmode=require");
    // Letters, digits and "-._~" pass unchanged; each other byte becomes an uppercase hex escape:
    // space is %20, "/" is %2F and "%" itself is %25.
    EXPECT_EQ(testserver::uriEncode("a b/@:%~_.-Z"), "a%20b%2F%40%3A%25~_.-Z");
}

TEST(TestDatabase, IsEmptyUtf8WithCitextFoldingAsciiAlone) {
    const testserver::Database db = testserver::makeDatabase();
    EXPECT_EQ(db.value("SELECT current_database()"), db.name());
    EXPECT_EQ(db.value("SELECT pg_encoding_to_char(encoding) || ' ' || datcollate || ' ' || datctype "
                       "FROM pg_database WHERE datname = current_database()"),
              "UTF8 C C");
    // Counts tables, views and sequences outside the system schemas; a fresh database must hold
    // none.
    EXPECT_EQ(db.value("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')"
                       " AND c.relkind IN ('r', 'v', 'S')"),
              "0");
    EXPECT_EQ(db.value("SELECT count(*) FROM pg_extension WHERE extname = 'citext'"), "1");
    // Case is folded for ASCII letters alone, as SQLite's NOCASE does.
    EXPECT_EQ(db.value("SELECT 'Spital Ab'::citext = 'SPITAL aB'"), "t");
    // 'Ș' lies outside ASCII, so the fold leaves it alone and the two cases stay unequal.
    EXPECT_EQ(db.value("SELECT 'Ș'::citext = 'ș'"), "f");
    // Non-ASCII text comes back unchanged from the UTF-8 database.
    EXPECT_EQ(db.value("SELECT 'Ștefan'"), "Ștefan");
}

TEST(TestDatabase, LoginRolesLogInWithScramOverBothTransports) {
    const testserver::Database db = testserver::makeDatabase();
    // The at sign, space, semicolon, percent, slash and question mark would each break a URI if
    // uriAs did not percent-encode them.
    const std::string password = "p@ss word;%/?";
    const std::string role = db.makeLoginRole("Tester", password);
    EXPECT_EQ(role, db.roleName("Tester"));
    // The stored password begins with the SCRAM-SHA-256 prefix, so a verifier reached the server,
    // not the clear text.
    EXPECT_EQ(db.value("SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = '" + role + "'"), "SCRAM-SHA-256$");
    EXPECT_EQ(db.value("SELECT rolsuper::text || rolcreatedb::text || rolcreaterole::text FROM pg_roles "
                       "WHERE rolname = '" +
                       role + "'"),
              "falsefalsefalse");
    // Logs in over each transport; PQsslInUse is 1 only over TLS.
    for (const Transport t : {Transport::Socket, Transport::Tls}) {
        const auto c = testserver::connect(db.uriAs(role, password, t));
        EXPECT_EQ(testserver::value(c.get(), "SELECT current_user"), role);
        EXPECT_EQ(PQsslInUse(c.get()), t == Transport::Tls ? 1 : 0);
    }
    // uriAs defaults to the socket, so the wrong password is refused there.
    EXPECT_NE(refusal(db.uriAs(role, "wrong")).find("password authentication failed"), std::string::npos);
}

TEST(TestDatabase, IsDroppedWithItsRolesWhileConnectionsAreOpen) {
    std::string name, role, other;
    // Opened on the postgres database before the scope and kept after it, so it can check from
    // outside that the database and roles are gone.
    const auto admin = testserver::connect(testserver::adminUri());
    {
        const testserver::Database db = testserver::makeDatabase();
        name = db.name();
        role = db.makeLoginRole("user", "secret");
        // roleName only builds the name; the exec below creates the role, so a role the database
        // object did not make must also be dropped.
        other = db.roleName("group");  // made by the code under test
        db.exec("CREATE ROLE " + other + " NOLOGIN; GRANT " + other + " TO " + role +
                "; CREATE TABLE t(a int); GRANT ALL ON t TO " + other);
        // Declared after db, this connection is destroyed before db at the closing brace.
        const auto open = testserver::connect(db.uriAs(role, "secret"));
        EXPECT_EQ(testserver::value(open.get(), "SELECT count(*) FROM t"), "0");
        EXPECT_EQ(testserver::value(admin.get(), "SELECT count(*) FROM pg_database WHERE datname = '" + name + "'"),
                  "1");
    }
    EXPECT_EQ(testserver::value(admin.get(), "SELECT count(*) FROM pg_database WHERE datname = '" + name + "'"), "0");
    EXPECT_EQ(testserver::value(admin.get(),
                                "SELECT count(*) FROM pg_roles WHERE rolname IN ('" + role + "', '" + other + "')"),
              "0");
}

TEST(TestDatabase, EachOneIsDistinctWhenMadeAtOnce) {
    constexpr std::size_t count = 4;
    std::vector<std::string> names(count);
    std::vector<std::string> failures(count);
    {
        // Each jthread joins at the end of this block, so names and failures are complete before
        // the checks below.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                try {
                    const testserver::Database db = testserver::makeDatabase();
                    names[i] = db.name();
                    db.exec("CREATE TABLE mine(n int); INSERT INTO mine VALUES (" + std::to_string(i) + ")");
                    // The pause keeps all four databases alive together; a shared database would
                    // show another thread's row.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    if (db.value("SELECT string_agg(n::text, ',') FROM mine") != std::to_string(i))
                        failures[i] = "another test's rows in " + db.name();
                } catch (const std::exception& e) {
                    // Exceptions are caught inside the thread, because one escaping a jthread's
                    // function ends the process.
                    failures[i] = e.what();
                }
            });
    }
    for (const auto& f : failures) EXPECT_EQ(f, "");
    // Four distinct names: no two threads got the same database.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), count);
}

}  // namespace
