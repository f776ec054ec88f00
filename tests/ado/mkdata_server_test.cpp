// mkdata on a server database of the tests' private server: create with its roles and rights,
// the accounts and periods while the program is connected, and the refusals.
#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "../support/error_of.h"
#include "../support/server.h"
#include "ado/ado.h"
#include "mkdata_helpers.h"
#include "server_database.h"

namespace {

using mkdatatest::failureOf;
using mkdatatest::passwordOf;
using testserver::Transport;

// The SQLSTATE of a refused statement.
std::string refusal(PGconn* c, const std::string& sql) {
    const testserver::Result r = testserver::query(c, sql);
    // Any status other than a fatal error reads as "accepted", whether the statement changed rows
    // or returned them, so each refusal check below compares one text against an SQLSTATE.
    if (PQresultStatus(r.get()) != PGRES_FATAL_ERROR) return "accepted";
    return PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
}

// PostgreSQL's SQLSTATE for a statement the role lacks the privilege for; every refusal the tests
// expect is this one.
constexpr const char* InsufficientPrivilege = "42501";

// Each test gets its own testserver::Database, so roles and tables made by one test do not meet
// another's; db is declared before place, so it exists when SetUp reads its URI.
class MkdataServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The administrator's connection as libpq's defaults give it: the socket folder of
        // the URI, the user and password of the environment (peer authentication on a server).
        ::setenv("PGUSER", testserver::server().superuser.c_str(), 1);
        ::setenv("PGPASSWORD", testserver::server().password.c_str(), 1);
        // The place every mkdata command of a test is given; it is taken from db's default socket
        // URI.
        place = {db.uri(), ""};
        // The account names come from db.roleName, and the tests compare against these derived
        // names rather than the plain words.
        ana = db.roleName("ana");
        ion = db.roleName("ion");
    }

    // The hook is handed through to makeServerDatabase unchanged; the refusal test shows that a
    // hook that throws undoes the whole creation.
    mkdata::NewHospital create(const std::vector<std::string>& accounts, const std::function<void()>& hook = {}) {
        mkdata::ServerDatabaseRequest r;
        r.place = place;
        r.hospitalCode = "SJU";
        r.hospitalName = "Spitalul Judetean";
        r.county = "Cluj";
        r.accounts = accounts;
        r.data = VELMORA_DATA_DIR;
        return mkdata::makeServerDatabase(r, passwordOf, hook);
    }

    // Logs in through the data layer with the password given, so a test can try a wrong or changed
    // password; the socket is the default, TLS is asked for where a workstation is imitated.
    com::ComPtr<ado::Connection> login(const std::string& user, const std::string& password,
                                       Transport transport = Transport::Socket) const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString(user, password, db.uri(transport), ""), user, password);
        return c;
    }

    // An empty answer from db.value reads as the text NULL, so a query over no rows (string_agg of
    // an empty group, say) compares as "NULL" instead of failing.
    std::string value(const std::string& sql) const { return db.value(sql).value_or("NULL"); }
    // The group role that create is expected to make and put every account in.
    std::string group() const { return db.name() + "_staff"; }
    // The login roles in the group, in order.
    std::string members() const {
        return value(
            "SELECT string_agg(r.rolname, ',' ORDER BY r.rolname) FROM pg_auth_members m "
            "JOIN pg_roles r ON r.oid = m.member WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = '" +
            group() + "')");
    }
    // What the database holds besides the extension the tests' server installs.
    std::string ownTables() const {
        return value("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')");
    }

    testserver::Database db;
    mkdata::ServerPlace place;
    std::string ana, ion;
};

TEST_F(MkdataServer, CreateMakesTheDatabaseWhoseAccountsReadAndWriteRowsButChangeNoTable) {
    const auto made = create({ana, ion});
    EXPECT_EQ(value("SELECT IdJudet FROM Nom_Judete WHERE DenJudet = 'Cluj'"), std::to_string(made.idJudet));
    EXPECT_EQ(value("SELECT CodSpital || '/' || DenSpital || '/' || IdJudet FROM Nom_Spitale WHERE IdSpital = " +
                    std::to_string(made.idSpital)),
              "SJU/Spitalul Judetean/" + std::to_string(made.idJudet));
    EXPECT_NE(value("SELECT count(*) FROM Nom_Perioade"), "0");
    EXPECT_NE(value("SELECT count(*) FROM Rapoarte"), "0");
    // members() sorts by role name, hence the smaller name first whichever order the accounts were
    // given in.
    EXPECT_EQ(members(), std::min(ana, ion) + "," + std::max(ana, ion));
    // No role made has a right of its own beyond logging in, and only the accounts log in.
    EXPECT_EQ(value("SELECT string_agg(rolname || ':' || rolcanlogin, ',' ORDER BY rolname) FROM pg_roles WHERE "
                    "rolname IN ('" +
                    ana + "', '" + ion + "', '" + group() +
                    "') AND NOT (rolsuper OR rolcreatedb OR "
                    "rolcreaterole OR rolreplication OR rolbypassrls)"),
              value("SELECT string_agg(x, ',' ORDER BY x) FROM unnest(ARRAY['" + ana + ":true', '" + ion + ":true', '" +
                    group() + ":false']) x"));
    // Both passwords are stored as SCRAM-SHA-256 hashes, not as plain text.
    EXPECT_EQ(value("SELECT count(*) FROM pg_authid WHERE rolname IN ('" + ana + "', '" + ion +
                    "') AND rolpassword LIKE 'SCRAM-SHA-256$%'"),
              "2");

    for (const auto& account : {ana, ion}) {
        SCOPED_TRACE(account);
        // Through the data layer, over TLS as a workstation connects: read, add, change, delete.
        auto c = login(account, passwordOf(account), Transport::Tls);
        ado::Recordset rs;
        // A keyset on a filter that matches no row gives an empty set to add to; after Update the
        // id column holds the id the server assigned.
        rs.Open("SELECT IdSpital, CodSpital, DenSpital FROM Nom_Spitale WHERE IdSpital = 0", c, ado::CursorType::Keyset,
                ado::LockType::Optimistic);
        rs.AddNew();
        rs.Collect("CodSpital", com::Variant("NOU"));
        rs.Update();
        const int64_t id = rs.Collect("IdSpital").toLong();
        EXPECT_GT(id, made.idSpital);
        rs.Close();
        // Execute answers the count of rows changed, so 1 shows the new row was both found and
        // changed.
        EXPECT_EQ(c->Execute("UPDATE Nom_Spitale SET DenSpital = 'Nou' WHERE IdSpital = " + std::to_string(id)), 1);
        EXPECT_EQ(value("SELECT DenSpital FROM Nom_Spitale WHERE IdSpital = " + std::to_string(id)), "Nou");
        EXPECT_EQ(c->Execute("DELETE FROM Nom_Spitale WHERE IdSpital = " + std::to_string(id)), 1);

        // No change to a table, no table of its own, not even a temporary one.
        const auto raw = testserver::connect(db.uriAs(account, passwordOf(account)));
        EXPECT_EQ(refusal(raw.get(), "CREATE TABLE Extra (a int)"), InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "CREATE TEMP TABLE Extra (a int)"), InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "DROP TABLE Nom_Judete"), InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "ALTER TABLE Nom_Judete ADD COLUMN x int"), InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "TRUNCATE Nom_Judete"), InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS 'SELECT 1'"),
                  InsufficientPrivilege);
        EXPECT_EQ(refusal(raw.get(), "CREATE ROLE x"), InsufficientPrivilege);
    }
    // A login role of the server outside the group may not even connect.
    const std::string other = db.makeLoginRole("other", "pw-other");
    // Having a login role is not enough: create took the right to connect to this database away
    // from roles outside the group.
    EXPECT_NE(failureOf([&] { testserver::connect(db.uriAs(other, "pw-other")); }).find("permission denied"),
              std::string::npos);
    EXPECT_EQ(ownTables(), "10");
}

TEST_F(MkdataServer, CreateRefusesADatabaseThatIsNotEmptyOrARoleThatExistsAndUndoesAFailure) {
    db.exec("CREATE TABLE notes (a int)");
    EXPECT_NE(failureOf([&] { create({ana}); }).find("not empty (it holds public.notes)"), std::string::npos);
    // The refused create left the table it found and made nothing beside it.
    EXPECT_EQ(ownTables(), "1");
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname IN ('" + ana + "', '" + group() + "')"), "0");
    db.exec("DROP TABLE notes");

    const std::string taken = db.makeLoginRole("taken", "pw");
    // The existing role's name with its first letter in capitals when it starts with "t"; the
    // refusal still names the role as it exists, so the clash is found despite the different case.
    const std::string upper = taken.substr(0, 1) == "t" ? "T" + taken.substr(1) : taken;
    EXPECT_NE(failureOf([&] { create({ana, upper}); }).find("has a role " + taken + " already"), std::string::npos);
    EXPECT_EQ(ownTables(), "0");

    // A failure at the end of the one transaction leaves nothing made.
    EXPECT_EQ(failureOf([&] { create({ana}, [] { throw std::runtime_error("stopped"); }); }), "stopped");
    EXPECT_EQ(ownTables(), "0");
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname IN ('" + ana + "', '" + group() + "')"), "0");
    // The right to connect that a finished create takes from public is still public's after the
    // undone one.
    EXPECT_EQ(value("SELECT has_database_privilege('public', current_database(), 'CONNECT')"), "t");
    // And then it can be made.
    create({ana});
    EXPECT_EQ(members(), ana);
}

TEST_F(MkdataServer, AccountsArePutAndRemovedWhileTheProgramIsConnectedNeverTheLast) {
    create({ana});
    // Held open through every account command below, to show none of them needs the program
    // closed.
    auto running = login(ana, passwordOf(ana));

    mkdata::addServerAccount(place, ion, passwordOf);
    // State 1 is an open connection: the added account logs in with the password passwordOf gives.
    EXPECT_EQ(login(ion, passwordOf(ion))->State(), 1);
    EXPECT_NE(failureOf([&] { mkdata::addServerAccount(place, ion, passwordOf); }).find("has a role " + ion),
              std::string::npos);

    mkdata::changeServerPassword(place, ion, [](const std::string&) { return std::string("nou-secret"); });
    // After the change, the old password is refused as not authorised rather than with some other
    // error.
    EXPECT_EQ(test::errorOf([&] { login(ion, passwordOf(ion)); }).number(), ado::errc::NotAuthorised);
    EXPECT_EQ(login(ion, "nou-secret")->State(), 1);

    // Only the group's accounts are the commands' to change.
    const std::string outsider = db.makeLoginRole("outsider", "pw");
    EXPECT_NE(failureOf([&] { mkdata::removeServerAccount(place, outsider); }).find("no account " + outsider),
              std::string::npos);
    // A server role outside the group, such as the superuser, is refused the same way as an
    // outsider.
    EXPECT_NE(failureOf([&] { mkdata::changeServerPassword(place, "postgres", passwordOf); }).find("no account"),
              std::string::npos);

    mkdata::removeServerAccount(place, ion);
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname = '" + ion + "'"), "0");
    // Removing ion left ana alone, so removing ana is refused and the group keeps its one member.
    EXPECT_NE(failureOf([&] { mkdata::removeServerAccount(place, ana); }).find(ana + " is the last account"),
              std::string::npos);
    EXPECT_EQ(members(), ana);
    EXPECT_NE(failureOf([&] { mkdata::addServerAccount(place, "", passwordOf); }).find("needs a name"),
              std::string::npos);

    // The program's connection went on working throughout.
    EXPECT_EQ(running->Execute("UPDATE Nom_Spitale SET DenSpital = 'Tot aici'"), 1);
}

TEST_F(MkdataServer, PeriodsOfAYearAreAddedOnceWhileTheProgramIsConnected) {
    create({ana});
    auto running = login(ana, passwordOf(ana));
    const std::string before = value("SELECT max(IdPerioada) FROM Nom_Perioade");
    mkdata::addServerPeriods(place, 2071);
    EXPECT_EQ(value("SELECT count(*) FROM Nom_Perioade WHERE extract(year FROM DataStart) = 2071"), "12");
    // The year's months take the ids after the previous highest in order; with a highest of 100,
    // January 2071 is 101 and February 102, ending on the 28th since 2071 is no leap year.
    EXPECT_EQ(value("SELECT DenPerioada || ' ' || DataStart || ' ' || DataEnd FROM Nom_Perioade WHERE IdPerioada = " +
                    std::to_string(std::stoi(before) + 2)),
              "Februarie 2071 2071-02-01 00:00:00 2071-02-28 00:00:00");
    // A second call for the same year is refused and adds nothing, as the unchanged count of 12
    // shows.
    EXPECT_NE(failureOf([&] { mkdata::addServerPeriods(place, 2071); }).find("the periods of 2071 are there already"),
              std::string::npos);
    EXPECT_EQ(value("SELECT count(*) FROM Nom_Perioade WHERE extract(year FROM DataStart) = 2071"), "12");
}

// Runs a shell command; answers its exit status and what it wrote to both outputs.
std::pair<int, std::string> shell(const std::string& command) {
    // Standard error is joined to standard output so a failure's message is in the text returned.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    // Reads until end of file, in blocks of up to 4096 bytes.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    // The exit status when the command ended normally, -1 when a signal ended it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The command line: create as the administrator of --admin, the passwords from standard input.
TEST_F(MkdataServer, TheCommandLineTakesAUriAndAnAdministratorsUriWithoutItsPassword) {
    const std::string mkdata = std::string("'") + MKDATA_PATH + "'";
    // The administrator's URI with an empty password; the password then comes from PGPASSWORD,
    // which SetUp set.
    const std::string admin = testserver::uri(db.name(), Transport::Socket, testserver::server().superuser, "");
    const std::string uri = db.uri(Transport::Tls);
    // printf feeds the two passwords, one per line, for the accounts in the order given; env -u
    // PGUSER drops PGUSER, so the administrator's user has to come from --admin.
    const auto [created, printed] =
        shell("printf 'pw-a\\npw-i\\n' | env -u PGUSER " + mkdata + " create '" + uri + "' --admin '" + admin +
              "' --code SJU --name 'Spitalul Judetean' --county Cluj --account " + ana + " --account " + ion);
    ASSERT_EQ(created, 0) << printed;
    // Nom_Spitale holds only the one hospital create made, so these single-row queries give the
    // ids printed.
    EXPECT_EQ(printed, "IdJudet " + value("SELECT IdJudet FROM Nom_Spitale") + "\nIdSpital " +
                           value("SELECT IdSpital FROM Nom_Spitale") + "\n");
    EXPECT_EQ(members(), std::min(ana, ion) + "," + std::max(ana, ion));
    EXPECT_EQ(login(ion, "pw-i")->State(), 1);

    const std::string withPassword =
        testserver::uri(db.name(), Transport::Socket, testserver::server().superuser, "secret");
    // A password inside --admin is refused with exit status 1, before any period is added.
    const auto [refused, why] = shell(mkdata + " add-periods '" + uri + "' 2072 --admin '" + withPassword + "'");
    EXPECT_EQ(refused, 1);
    EXPECT_NE(why.find("--admin: the URI holds a password"), std::string::npos) << why;
    EXPECT_EQ(value("SELECT count(*) FROM Nom_Perioade WHERE extract(year FROM DataStart) = 2072"), "0");
    const auto [wrong, usage] = shell(mkdata + " add-account '" + uri + "' x --group staff");
    // Exit status 2 is a usage error: an option of the data folder's given with a server URI.
    EXPECT_EQ(wrong, 2);
    EXPECT_NE(usage.find("--group is for a data folder"), std::string::npos) << usage;
}

}  // namespace
