// A server database: the connect's causes, writers of several workstations, a lost
// session, read-only connections, money, names and text as the server keeps them.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "../support/error_of.h"
#include "../support/server_without_tls.h"
#include "server_fixture.h"

namespace {

using adotest::ServerDatabase;
using adotest::ServerPassword;
using namespace std::chrono_literals;

// Only the first line of an error's description, as ado::text::firstLine gives it, is compared
// with the layer's message texts, so further lines of detail do not fail the checks.
std::string firstLine(const com::Error& e) { return ado::text::firstLine(e.description()); }

// Binds a socket to port 0 on the loopback address so the kernel picks a free port, reads that
// port back, then closes the socket, leaving nothing listening there when a test connects to it.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname takes the buffer's size in and writes the actual size back, so it needs a
    // variable.
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    // sin_port is in network byte order; ntohs turns it into the plain number used in the URI.
    return ntohs(address.sin_port);
}

// Opens a new connection with the given URI and login and returns the com::Error that
// test::errorOf catches from the attempt.
com::Error connectError(const std::string& uri, const std::string& user, const std::string& password) {
    auto c = ado::Connection::create();
    return test::errorOf([&] { c->Open(ado::buildConnectionString(user, password, uri, ""), user, password); });
}

// Reads a named field as text, for the computed string columns below.
std::string text(ado::Recordset& rs, const char* name) { return rs.field(name).toString(); }

// Each way a connect can fail must give its own number or message: nothing listening, a wrong
// password or unknown role, a missing database, and a server without TLS.
TEST_F(ServerDatabase, AFailedConnectNamesItsCause) {
    // The port was closed again, so the connect reaches no one and must be reported as
    // unreachable, naming host and port.
    const int port = freePort();
    const com::Error unreachable =
        connectError("postgresql://127.0.0.1:" + std::to_string(port) + "/x", user, ServerPassword);
    EXPECT_EQ(firstLine(unreachable), ado::text::serverUnreachable("127.0.0.1:" + std::to_string(port)));

    // A wrong password and a role that does not exist both give NotAuthorised.
    const com::Error refused = connectError(db.uri(), user, "wrong");
    EXPECT_EQ(refused.number(), ado::errc::NotAuthorised);
    EXPECT_EQ(firstLine(refused), ado::text::refusedAccount());
    EXPECT_EQ(connectError(db.uri(), "nobody_" + db.name(), "x").number(), ado::errc::NotAuthorised);

    // Keeps the URI up to and including its last slash and changes only the database name, e.g.
    // ".../db1" becomes ".../missing_db1", so host, port and login stay valid.
    const std::string missingUri = db.uri().substr(0, db.uri().rfind('/') + 1) + "missing_" + db.name();
    const com::Error missing = connectError(missingUri, user, ServerPassword);
    // A missing database is reported as FileNotFound, with a message naming the database and the
    // server.
    EXPECT_EQ(missing.number(), ado::errc::FileNotFound);
    EXPECT_NE(firstLine(missing).find("Baza de date missing_" + db.name() + " nu exista pe serverul"),
              std::string::npos)
        << missing.description();

    // The support server without TLS listens on a port of its own; its refusal must be reported
    // with that port.
    const testserver::ServerWithoutTls plain;
    const com::Error tls = connectError(plain.uri(db.name()), user, ServerPassword);
    EXPECT_EQ(firstLine(tls), ado::text::serverRefusesTls("127.0.0.1:" + std::to_string(plain.port())));

    // Over TLS the same login works.
    auto c = ado::Connection::create();
    // Transport::Tls gives the database's URI that connects over TLS; a State() of 1 is an open
    // connection.
    c->Open(ado::buildConnectionString(user, ServerPassword, db.uri(testserver::Transport::Tls), ""), user,
            ServerPassword);
    EXPECT_EQ(c->State(), 1);
}

TEST_F(ServerDatabase, TheDataSourceShowsNoPasswordAndNoWorkgroupFileIsNeeded) {
    // Either scheme spelling is accepted in any case and with a port and query; a file path is not
    // a server database.
    EXPECT_TRUE(ado::isServerDatabase("postgresql://h/d"));
    EXPECT_TRUE(ado::isServerDatabase("POSTGRES://h:5/d?sslmode=require"));
    EXPECT_FALSE(ado::isServerDatabase("/data/Velmora.mdb"));
    auto c = ado::Connection::create();
    // The login is carried inside the URI only, with empty user and password in the connection
    // string.
    c->Open(ado::buildConnectionString("", "", db.uriAs(user, ServerPassword), ""));
    const std::string shown = c->Properties("Data Source");
    // The password is looked for in its URI-encoded form, as it stands in the URI; the shown
    // source must equal withoutPassword of that URI.
    EXPECT_EQ(shown.find(testserver::uriEncode(ServerPassword)), std::string::npos) << shown;
    EXPECT_EQ(shown, ado::withoutPassword(db.uriAs(user, ServerPassword)));
    // Both the password after the user's colon and a password= query parameter are dropped, while
    // other parameters such as sslmode stay.
    EXPECT_EQ(ado::withoutPassword("postgresql://u:p@h:1/d?sslmode=require&password=x"),
              "postgresql://u@h:1/d?sslmode=require");
}

// The reference data holds 42 counties, and Jet-style SQL (+ and & joining text, brackets, Cstr,
// DELETE a.*) must run on the server.
TEST_F(ServerDatabase, TheReferenceDataLoadedAndTheJetDialectRuns) {
    auto c = open();
    EXPECT_EQ(count("SELECT count(*) FROM nom_judete"), "42");
    c->Execute("INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES ('S1', 'Unu', 3)");
    c->Execute("INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) VALUES (1, 2, 7)");
    ado::Recordset rs;
    // As the checks show, & treats Null as empty text so Amp is "S1!", while + with Null gives
    // Null; the parameter 's1' finds the row stored as 'S1'.
    rs.Open(
        "Select a.IdSpital, a.CodSpital + '---' + a.DenSpital As Nume, a.CodSpital & Null & '!' AS Amp, "
        "a.CodSpital + '-' + Null AS Plus FROM Nom_Spitale a WHERE a.CodSpital = ?",
        c, {com::Variant("s1")});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.fieldName(0), "IdSpital");
    EXPECT_EQ(text(rs, "Nume"), "S1---Unu");
    EXPECT_EQ(text(rs, "Amp"), "S1!");
    EXPECT_TRUE(rs.field("Plus").isNull());
    rs.Close();
    // The join reaches section 2 from the reference data, and Cstr turns NrSectie 7 into text.
    rs.Open(
        "Select a.IdSectieFiltrat, b.CodSectie + '---' + b.SectieNume + '---' + Cstr(a.NrSectie) As Sectia "
        "From Lista_Sectii___Filtrat a Inner Join Lista_Sectii b On a.IdSectie=b.IdSectie Where a.IdSpital=1",
        c);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(text(rs, "Sectia"), "CH---Chirurgie generala---7");
    rs.Close();
    // Execute returns the number of rows affected, 1 here, for the Jet form DELETE a.* with an
    // alias.
    EXPECT_EQ(c->Execute("DELETE a.* FROM Nom_Spitale a WHERE a.CodSpital='S1'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM nom_spitale"), "0");
}

// After a row with id 40 is written explicitly, the next added row must get 41, so the id follows
// the largest id already written.
TEST_F(ServerDatabase, TheKeysetSaveGivesTheNewIdAndWritesBackAndDeletes) {
    auto c = open();
    c->Execute("INSERT INTO Nom_Spitale (IdSpital, CodSpital) VALUES (40, 'X')");  // as a data file does
    ado::Recordset rs;
    // IdSpital=0 matches no row, so the keyset opens empty and serves only for adding.
    rs.Open("Select a.IdSpital, a.CodSpital, a.DenSpital FROM Nom_Spitale a WHERE a.IdSpital=0", c,
            ado::CursorType::Keyset, ado::LockType::Optimistic);
    rs.AddNew();
    rs.Collect("CodSpital", com::Variant("NOU"));
    // The first Update must bring back the id the server assigned, so the second Update writes to
    // row 41 and Delete removes that row.
    rs.Update();
    EXPECT_EQ(rs.Collect("IdSpital").toLong(), 41);
    rs.Collect("DenSpital", com::Variant("Nou"));
    rs.Update();
    EXPECT_EQ(count("SELECT denspital FROM nom_spitale WHERE idspital = 41"), "Nou");
    rs.Delete(ado::Affect::Current);
    EXPECT_EQ(count("SELECT count(*) FROM nom_spitale WHERE idspital = 41"), "0");
}

// The second insert repeats the (IdPerioada, IdSpital) pair; the server's refusal must come back
// as errc::Engine with "duplicate values" in its description.
TEST_F(ServerDatabase, ADuplicateIsRefusedWithDuplicateValues) {
    auto c = open();
    c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (1, 1, 5)");
    const com::Error e =
        test::errorOf([&] { c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (1, 1, 6)"); });
    EXPECT_EQ(e.number(), ado::errc::Engine);
    EXPECT_NE(e.description().find("duplicate values"), std::string::npos) << e.description();
}

// The save of a sheet as the business library makes it: check for the period's row, then
// write it, in one transaction.
bool saveSheet(const com::ComPtr<ado::Connection>& c, std::chrono::milliseconds between = 0ms) {
    // The count and the insert share one transaction; the sleep between them widens the window in
    // which another workstation sees the same count of zero.
    c->BeginTrans();
    ado::Recordset rs;
    rs.Open("SELECT Count(*) As NrRec FROM Velmora_Spital a Where a.IdPerioada=2 And a.IdSpital=1", c);
    const bool free = rs.field("NrRec").toLong() == 0;
    rs.Close();
    std::this_thread::sleep_for(between);
    if (free) c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP, c22) VALUES (2, 1, 10, 20)");
    c->CommitTrans();
    return free;
}

// The second workstation starts 50 ms before the first and both wait 300 ms between check and
// write, so their transactions overlap; exactly one may find the period free, and the table ends
// with one row.
TEST_F(ServerDatabase, TwoWorkstationsSavingOneSheetAtOnceStoreItOnce) {
    auto first = open(), second = open();
    auto other = std::async(std::launch::async, [&] { return saveSheet(second, 300ms); });
    std::this_thread::sleep_for(50ms);
    const bool mine = saveSheet(first, 300ms);
    const bool theirs = other.get();
    EXPECT_NE(mine, theirs);  // exactly one found the period free
    // The sums come back as text with four decimals, as the money columns keep them.
    EXPECT_EQ(count("SELECT count(*) || ' ' || sum(tcp) || ' ' || sum(c22) FROM velmora_spital"), "1 10.0000 20.0000");
}

// While one connection holds a transaction, another's BeginTrans must fail with the inUse message
// within 8 seconds and leave its level at 0, so it can begin again once the first rolls back.
TEST_F(ServerDatabase, AWriterThatWaitsTooLongIsToldTheDatabaseIsBusy) {
    auto first = open(), second = open();
    first->BeginTrans();
    const auto started = std::chrono::steady_clock::now();
    const com::Error e = test::errorOf([&] { second->BeginTrans(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
    EXPECT_EQ(firstLine(e), ado::text::inUse());
    EXPECT_EQ(second->transactionLevel(), 0);
    first->RollbackTrans();
    second->BeginTrans();
    second->RollbackTrans();
}

TEST_F(ServerDatabase, ALostSessionRollsBackTellsTheUserAndTheNextStatementConnectsAgain) {
    auto c = open();
    ado::Recordset rs;
    // The session's backend pid lets the admin connection end exactly this session with
    // pg_terminate_backend.
    rs.Open("SELECT pg_backend_pid() AS Pid", c);
    const int32_t pid = rs.field("Pid").toLong();
    rs.Close();
    c->BeginTrans();
    c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (3, 1, 5)");
    db.exec("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    // The next statement on the ended session fails with a message that the server cannot be
    // contacted, naming its port.
    const com::Error lost =
        test::errorOf([&] { c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (4, 1, 5)"); });
    EXPECT_NE(firstLine(lost).find("nu poate fi contactat"), std::string::npos) << lost.description();
    EXPECT_NE(firstLine(lost).find(std::to_string(testserver::server().port)), std::string::npos);
    // RollbackTrans must not throw on the lost session; the count of 0 shows the insert of period
    // 3 was not kept.
    c->RollbackTrans();  // the server has rolled it back already
    EXPECT_EQ(count("SELECT count(*) FROM velmora_spital"), "0");
    // The next statement connects again by itself and, outside a transaction, its row stays.
    c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (5, 1, 5)");
    EXPECT_EQ(count("SELECT count(*) FROM velmora_spital"), "1");
}

// Besides a plain SELECT, every other attempt here is refused: a write by Execute, a second
// statement after a semicolon (BadSql), a call of pg_sleep or set_config, and a write inside a
// transaction; the last count shows no update reached the table.
TEST_F(ServerDatabase, AReadConnectionRunsOneQueryAndOnlyTheFunctionsAReportMayCall) {
    auto c = open(ado::ConnectMode::Read);
    ado::Recordset rs;
    rs.Open("SELECT Count(*) As N, Sum(a.IdJudet) As S FROM Nom_Judete a", c);
    EXPECT_EQ(rs.field("N").toLong(), 42);
    rs.Close();
    EXPECT_EQ(test::errorOf([&] { c->Execute("DELETE FROM Nom_Judete"); }).number(), ado::errc::NotAllowed);
    EXPECT_EQ(test::errorOf([&] { rs.Open("SELECT 1 AS A; DELETE FROM Nom_Judete", c); }).number(), ado::errc::BadSql);
    EXPECT_EQ(test::errorOf([&] { rs.Open("SELECT pg_sleep(0) AS A", c); }).number(), ado::errc::NotAllowed);
    EXPECT_EQ(test::errorOf([&] {
                  rs.Open("SELECT set_config('default_transaction_read_only', 'off', false) AS A", c);
              }).number(),
              ado::errc::NotAllowed);
    EXPECT_EQ(test::errorOf([&] {
                  c->BeginTrans();
                  c->Execute("UPDATE Nom_Judete SET DenJudet='x'");
              }).number(),
              ado::errc::NotAllowed);
    EXPECT_EQ(count("SELECT count(*) FROM nom_judete WHERE denjudet = 'x'"), "0");
}

// What a read connection runs is told by the statement's verb, after a WITH clause too, as on
// a data file: a write behind a WITH is the layer's refusal before the server sees it, and a
// WITH table with a list of its columns is read as on a data file.
TEST_F(ServerDatabase, AReadConnectionReadsAWithClauseAsOnADataFile) {
    // Each write behind a WITH must be refused with NotAllowed and a message containing "only
    // reads".
    auto c = open(ado::ConnectMode::Read);
    for (const char* sql : {"WITH x AS (SELECT 1 AS n) DELETE FROM Nom_Judete",
                            "WITH x AS (SELECT 1 AS n) UPDATE Nom_Judete SET DenJudet = 'x'",
                            "WITH x AS (SELECT 1 AS n) INSERT INTO Nom_Judete (DenJudet) VALUES ('x')"}) {
        const com::Error e = test::errorOf([&] { c->Execute(sql); });
        EXPECT_EQ(e.number(), ado::errc::NotAllowed) << sql << ": " << e.description();
        EXPECT_NE(e.description().find("only reads"), std::string::npos) << sql << ": " << e.description();
    }
    ado::Recordset rs;
    // A WITH before a SELECT, and a bare VALUES, are reads and run.
    rs.Open("WITH x AS (SELECT 2 AS n) SELECT n AS N FROM x", c);
    EXPECT_EQ(rs.field("N").toLong(), 2);
    rs.Close();
    rs.Open("VALUES (3)", c);
    EXPECT_EQ(rs.field(0).toLong(), 3);
    rs.Close();
    // A WITH table's list of columns is no call of a function; a call after it still is one.
    rs.Open("WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 3) SELECT Sum(n) AS N FROM d", c);
    // The recursive table yields 1, 2 and 3, so the sum is 6; d(n) is a list of columns, not a
    // call.
    EXPECT_EQ(rs.field("N").toLong(), 6);
    rs.Close();
    // A WITH with a column list inside a scalar subquery runs as well.
    rs.Open("SELECT (WITH e (m) AS (SELECT 4) SELECT m FROM e) AS M", c);
    EXPECT_EQ(rs.field("M").toLong(), 4);
    rs.Close();
    // pg_sleep after a WITH column list is still found and refused by name.
    const com::Error call =
        test::errorOf([&] { rs.Open("WITH d(n) AS (SELECT 1) SELECT pg_sleep(0) AS A FROM d", c); });
    EXPECT_EQ(call.number(), ado::errc::NotAllowed) << call.description();
    EXPECT_NE(call.description().find("may not call pg_sleep"), std::string::npos) << call.description();
    EXPECT_EQ(count("SELECT count(*) FROM nom_judete"), "42");
}

// Writes the largest currency value through a keyset, then reads it back, sums it and computes
// with it.
TEST_F(ServerDatabase, MoneyIsExactAndAnAmountBeyondTheRangeRaisesOverflow) {
    auto c = open();
    ado::Recordset rs;
    rs.Open("Select a.IdCost, a.IdPerioada, a.IdSpital, a.TCP FROM Velmora_Spital a WHERE a.IdCost=0", c,
            ado::CursorType::Keyset, ado::LockType::Optimistic);
    rs.AddNew();
    rs.Collect("IdPerioada", 1);
    rs.Collect("IdSpital", 1);
    rs.Collect("TCP", com::Currency::max());
    rs.Update();
    rs.Close();
    rs.Open(
        "Select a.TCP, Sum(a.TCP) AS S, a.TCP * 0 + 1.25 AS P, a.TCP / 4 AS D, Cstr(a.TCP - a.TCP + 2.5) AS T "
        "FROM Velmora_Spital a GROUP BY a.TCP",
        c);
    ASSERT_FALSE(rs.Eof());
    // The value and its sum come back exact; TCP * 0 + 1.25 stays money, 12500 units at four
    // decimals; division gives a Double and Cstr gives "2.5".
    EXPECT_EQ(rs.field("TCP"), com::Variant(com::Currency::max()));
    EXPECT_EQ(rs.field("S"), com::Variant(com::Currency::max()));
    EXPECT_EQ(rs.field("P"), com::Variant(com::Currency::fromUnits(12500)));
    EXPECT_EQ(rs.field("D").type(), com::VarType::Double);
    EXPECT_EQ(text(rs, "T"), "2.5");
    rs.Close();
    c->Execute("UPDATE Velmora_Spital SET TCP = 1.0001");
    c->Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP) VALUES (2, 1, 2), (3, 1, 3), (4, 1, NULL)");
    // The rows now hold 1.0001, 2, 3 and NULL; Avg skips the NULL, so 6.0001 / 3 = 2.00003 as
    // money is 20000 units, while Avg of periods 1 to 4 is the Double 2.5.
    rs.Open("Select Avg(a.TCP) AS M, Avg(a.IdPerioada) AS P FROM Velmora_Spital a", c);
    EXPECT_EQ(rs.field("M"), com::Variant(com::Currency::fromUnits(20000)));  // 6.0001 / 3, an amount
    EXPECT_EQ(rs.field("P"), com::Variant(2.5));
    rs.Close();
    // The server stores a value beyond the currency range; it is reading the field, not the
    // UPDATE, that raises Overflow.
    c->Execute("UPDATE Velmora_Spital SET TCP = 999999999999999.9999");
    rs.Open("Select a.TCP FROM Velmora_Spital a", c);
    const com::Error e = test::errorOf([&] { (void)rs.field("TCP"); });
    EXPECT_EQ(e.number(), com::errc::Overflow);
    EXPECT_EQ(e.description(), "Valoare prea mare.");
}

// The lowest currency value, one unit below zero (-0.0001), 12.5 as 125000 units and zero must all
// read exactly; c02_4 is never set and reads as Null.
TEST_F(ServerDatabase, MoneyIsReadExactlyAtTheRangesLowEndAndBelowZero) {
    auto c = open();
    c->Execute(
        "INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP, c02_1, c02_2, c02_3) "
        "VALUES (1, 1, -922337203685477.5808, -0.0001, 12.5, 0)");
    ado::Recordset rs;
    rs.Open("Select a.TCP, a.c02_1, a.c02_2, a.c02_3, a.c02_4 FROM Velmora_Spital a", c);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.field("TCP"), com::Variant(com::Currency::min()));
    EXPECT_EQ(rs.field("c02_1"), com::Variant(com::Currency::fromUnits(-1)));
    EXPECT_EQ(rs.field("c02_2"), com::Variant(com::Currency::fromUnits(125000)));
    EXPECT_EQ(rs.field("c02_3"), com::Variant(com::Currency::fromUnits(0)));
    EXPECT_TRUE(rs.field("c02_4").isNull());
}

// A session that opens sheet after sheet, each by a statement of its own, keeps on the
// server only the statements its connection keeps, those let go inside a transaction too;
// a statement let go is prepared again when it comes back.
TEST_F(ServerDatabase, StatementsBeyondTheConnectionsCacheAreLetGoOnTheServer) {
    auto c = open();
    // The trailing "id=id" makes every call's text different, so each is a new prepared statement;
    // the county id cycles through 1 to 42.
    auto judet = [&](int id) {
        ado::Recordset rs;
        rs.Open("Select a.IdJudet FROM Nom_Judete a WHERE a.IdJudet=" + std::to_string(id % 42 + 1) + " AND " +
                    std::to_string(id) + "=" + std::to_string(id),
                c);
        return rs.Eof() ? -1 : rs.field("IdJudet").toLong();
    };
    // 400 distinct statements inside a transaction and 10 after it must leave at most 260 in
    // pg_prepared_statements, so statements dropped from the cache were released on the server
    // even mid-transaction.
    c->BeginTrans();
    for (int id = 0; id < 400; ++id) ASSERT_EQ(judet(id), id % 42 + 1);
    c->CommitTrans();
    for (int id = 400; id < 410; ++id) ASSERT_EQ(judet(id), id % 42 + 1);
    ado::Recordset rs;
    rs.Open("Select count(*) AS N FROM pg_prepared_statements", c);
    EXPECT_LE(rs.field("N").toLong(), 260);
    rs.Close();
    // The first statements, released by now, must run again, prepared anew.
    for (int id = 0; id < 5; ++id) EXPECT_EQ(judet(id), id % 42 + 1);
}

// Named columns keep the case the statement spells, with [Cheie] losing its brackets; for * the
// names follow the schema's spelling rather than the server's lower case.
TEST_F(ServerDatabase, ColumnsAreNamedAsTheStatementOrTheSchemaSpellsThem) {
    auto c = open();
    ado::Recordset rs;
    rs.Open(
        "Select a.idjudet, a.DENJUDET, Count(*) As NrRec, [IdJudet] AS [Cheie] FROM Nom_Judete a "
        "GROUP BY a.IdJudet, a.DenJudet",
        c);
    EXPECT_EQ(rs.fieldName(0), "idjudet");
    EXPECT_EQ(rs.fieldName(1), "DENJUDET");
    EXPECT_EQ(rs.fieldName(2), "NrRec");
    EXPECT_EQ(rs.fieldName(3), "Cheie");
    rs.Close();
    rs.Open("SELECT * FROM Nom_Perioade", c);
    EXPECT_EQ(rs.fieldName(0), "IdPerioada");
    EXPECT_EQ(rs.fieldName(2), "DataStart");
    EXPECT_EQ(rs.field("DataStart"), com::Variant(com::Date::fromIso("2024-01-01")));
}

// The two tables' names sort differently: DenJudet ignores case, "A" and "a" being equal with
// IdJudet breaking the tie, and = 'A' counts both; DenRaport sorts as A,_,a,b, yet its LIKE 'A'
// still matches both.
TEST_F(ServerDatabase, TextThatSortsWithoutCaseOnSqliteSortsAndComparesSoOnTheServer) {
    auto c = open();
    c->Execute("DELETE FROM Nom_Judete");
    c->Execute("DELETE FROM Rapoarte");
    int id = 0;
    for (const char* name : {"b", "A", "a", "_"}) {
        ++id;
        c->Execute("INSERT INTO Nom_Judete (IdJudet, DenJudet) VALUES (" + std::to_string(id) + ", '" + name + "')");
        c->Execute("INSERT INTO Rapoarte (IdRaport, DenRaport) VALUES (" + std::to_string(id) + ", '" + name + "')");
    }
    ado::Recordset rs;
    rs.Open("Select a.DenJudet From Nom_Judete a Order By a.DenJudet, a.IdJudet", c);
    // With an empty column delimiter and "," between rows, each row ends with a comma.
    EXPECT_EQ(rs.GetString(ado::StringFormat::Clip, -1, "", ","), "_,A,a,b,");
    rs.Close();
    rs.Open("Select a.DenRaport From Rapoarte a Order By a.DenRaport", c);
    EXPECT_EQ(rs.GetString(ado::StringFormat::Clip, -1, "", ","), "A,_,a,b,");
    rs.Close();
    rs.Open("Select Count(*) As N From Nom_Judete a Where a.DenJudet = 'A'", c);
    EXPECT_EQ(rs.field("N").toLong(), 2);
    rs.Close();
    rs.Open("Select Count(*) As N From Rapoarte a Where a.DenRaport Like 'A'", c);  // as SQLite's LIKE
    EXPECT_EQ(rs.field("N").toLong(), 2);
}

TEST_F(ServerDatabase, ARunningQueryIsCancelledOnTheServerWithinASecond) {
    auto c = open();
    ado::Recordset rs;
    // After 300 ms another thread interrupts the connection; the 20-second sleep must end on the
    // server as Cancelled within 1.3 seconds.
    auto stopper = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        c->interrupt();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(test::errorOf([&] { rs.Open("SELECT pg_sleep(20) AS A", c); }).number(), ado::errc::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1300ms);
    stopper.get();

    bool asked = false;
    // A progress check that returns false also cancels the query; asked shows it was called while
    // the query ran.
    c->setProgressCheck([&] {
        asked = true;
        return false;
    });
    EXPECT_EQ(test::errorOf([&] { rs.Open("SELECT pg_sleep(20) AS A", c); }).number(), ado::errc::Cancelled);
    EXPECT_TRUE(asked);
    // Once the check is cleared, the same connection runs queries again.
    c->setProgressCheck({});
    rs.Open("SELECT 1 AS A", c);
    EXPECT_EQ(rs.field("A").toLong(), 1);
}

}  // namespace
