// Reports on a server database: the sample reports read the same cells as from the file that
// holds the same rows, a report only reads, one statement a query, and is stopped on the server.
#include <gtest/gtest.h>

#include <chrono>

#include "ado/server.h"
#include "data.h"
#include "definition.h"
#include "server_schema.h"
#include "support.h"

namespace {

namespace errc = reports::errc;
namespace fs = std::filesystem;

// Rows without end.
constexpr const char* kEndlessRows =
    "WITH RECURSIVE n AS (SELECT 1 AS x UNION ALL SELECT x + 1 FROM n) SELECT x AS X FROM n";

// Built on the sample data with a PostgreSQL database beside it that every test in the suite
// shares, so each test reads the same rows through a file log-on and a server log-on.
class ServerReports : public rtest::OnSampleData<true> {
protected:
    // The order matters: the base setup must run first so that data_ exists before its rows are
    // copied, and the server schema comes from the same schema.sql as the file database, so
    // copyRows finds matching tables.
    static void SetUpTestSuite() {
        rtest::OnSampleData<true>::SetUpTestSuite();
        server_ = std::make_unique<testserver::Database>();
        user_ = testserver::makeProgramDatabase(*server_, "reader", rtest::kPassword,
                                                fs::path(VELMORA_SOURCE_DIR) / "data" / "schema.sql");
        testserver::copyRows(data_->database(), *server_);
    }
    // Undone in reverse order: the server database goes before the base suite releases data_.
    static void TearDownTestSuite() {
        server_.reset();
        rtest::OnSampleData<true>::TearDownTestSuite();
    }
    static reports::LogOn onFile() { return {data_->database(), data_->workgroup(), rtest::kUser, rtest::kPassword}; }
    // No workgroup on the server; the user is the one makeProgramDatabase returned, and the
    // password can be overridden to test a refused login.
    static reports::LogOn onServer(const std::string& password = rtest::kPassword) {
        return {server_->uri(), {}, user_, password};
    }
    // A report of the test's own whose only query is `sql`.
    static std::shared_ptr<reports::Definition> definition(const std::string& sql) {
        // Each call writes the same proba.vrpt in the shared folder, so a later call overwrites
        // the file an earlier one wrote.
        return reports::loadDefinition(rtest::writeReport(data_->folder(), "proba.vrpt",
                                                          "<report version=\"1\"><query><![CDATA[" + sql +
                                                              "]]></query><detail height=\"240\"/></report>"));
    }
    // Static and shared by every test in the suite; set only in SetUpTestSuite.
    static inline std::unique_ptr<testserver::Database> server_;
    static inline std::string user_;
};

// Each cell as its type and text.
std::vector<std::string> cellsOf(const reports::Table& table) {
    // Column names come first, then each cell as its numeric type code and its text, so the
    // comparison fails when the engines differ in type (an integer against a real) as well as in
    // text; a null cell is "Null" whatever its type.
    std::vector<std::string> cells;
    for (const auto& column : table.columns) cells.push_back("column " + column);
    for (const com::Variant& v : table.cells)
        cells.push_back(std::to_string(static_cast<int>(v.type())) + ":" + (v.isNull() ? "Null" : v.toString()));
    return cells;
}

// Each of the five sample reports is read with three choices, -1, 2 and 13, for every non-date
// parameter; "@Data inceput" gets 2000-01-01 and any other date gets 2100-12-31, and file and
// server tables are compared one by one.
TEST_F(ServerReports, TheSampleReportsReadTheSameCellsOnSQLiteAndPostgreSQL) {
    for (const char* name : {"CostSpital", "CostSectii", "Centralizator", "ControlSpitalSectii", "Personal"}) {
        const auto report = reports::loadDefinition(rtest::sampleReport(std::string(name) + ".vrpt"));
        size_t rows = 0;
        for (const int32_t chosen : {-1, 2, 13}) {
            std::vector<com::Variant> values;
            for (const auto& p : report->parameters) {
                if (p.type == reports::ParameterType::Date)
                    values.emplace_back(
                        com::Date::fromIso(p.name == "@Data inceput" ? "2000-01-01 00:00:00" : "2100-12-31 00:00:00"));
                else values.emplace_back(chosen);
            }
            const auto file = reports::readData(*report, onFile(), values);
            const auto server = reports::readData(*report, onServer(), values);
            // Asserted rather than expected so that server[t] below never indexes past its end.
            ASSERT_EQ(server.size(), file.size());
            for (size_t t = 0; t < file.size(); ++t) {
                rows += file[t].rowCount;
                EXPECT_EQ(cellsOf(server[t]), cellsOf(file[t])) << name << " " << file[t].name << " " << chosen;
            }
        }
        EXPECT_GT(rows, 0U) << name;  // figures were compared, not only empty tables
    }
}

// Two plain writes and two batches that begin with a valid SELECT and then delete: each must fail
// with QueryFailed, and the table must afterwards hold the same count and no name set to 'x', so a
// write that ran and was then reported as an error is caught too.
TEST_F(ServerReports, AReportOnlyReadsOneStatementAQueryOnPostgreSQL) {
    const auto before = server_->value("SELECT count(*) FROM Nom_Judete");
    for (const char* sql : {"DELETE FROM Nom_Judete", "UPDATE Nom_Judete SET DenJudet = 'x'",
                            "SELECT IdJudet FROM Nom_Judete; DELETE FROM Nom_Judete",
                            "SELECT IdJudet FROM Nom_Judete WHERE IdJudet IN (SELECT 1); DELETE FROM Nom_Judete"}) {
        const com::Error e = rtest::raised([&] { reports::readData(*definition(sql), onServer(), {}); });
        EXPECT_EQ(e.number(), errc::QueryFailed) << sql;
    }
    EXPECT_EQ(server_->value("SELECT count(*) FROM Nom_Judete"), before);
    EXPECT_EQ(server_->value("SELECT count(*) FROM Nom_Judete WHERE DenJudet = 'x'"), "0");
}

TEST_F(ServerReports, ALoginRefusedReadsNothingOnPostgreSQL) {
    const com::Error e =
        rtest::raised([&] { reports::readData(*definition("SELECT IdJudet FROM Nom_Judete"), onServer("wrong"), {}); });
    // Only the error number and the login text are checked; nothing is read from the server.
    EXPECT_EQ(e.number(), errc::QueryFailed);
    EXPECT_NE(e.description().find("Utilizatorul sau parola nu sunt corecte."), std::string::npos) << e.description();
}

// rows(bound) counts from 1 to bound, so "1000001" is one row over the limit, and kEndlessRows can
// only end by the limit or by the watch.
TEST_F(ServerReports, AResultOfMoreThanAMillionRowsIsRefusedOnPostgreSQL) {
    const auto rows = [](const char* bound) {
        return definition(std::string("WITH RECURSIVE n AS (SELECT 1 AS x UNION ALL SELECT x + 1 FROM n WHERE x < ") +
                          bound + ") SELECT x AS X FROM n");
    };
    // Each stopped after 20 s, were the limit not to hold.
    const auto bounded = [] {
        // A fresh check for each read, its start taken when bounded() is called, so each read gets
        // its own 20 s.
        return [started = std::chrono::steady_clock::now()] {
            return std::chrono::steady_clock::now() - started < std::chrono::seconds(20);
        };
    };
    for (const auto& over : {rows("1000001"), definition(kEndlessRows)}) {
        const com::Error e = rtest::raised([&] { reports::readDataWatched(*over, onServer(), {}, bounded()); });
        EXPECT_EQ(e.number(), errc::QueryFailed) << e.description();
        EXPECT_EQ(e.description(),
                  "Raportul are prea multe randuri pentru a fi afisat. Restrangeti parametrii raportului.");
    }
    // A million rows exactly are read.
    const auto million = reports::readDataWatched(*rows("1000000"), onServer(), {}, bounded());
    ASSERT_EQ(million.size(), 1u);
    EXPECT_EQ(million[0].rowCount, 1'000'000u);
}

// The check says go on for the first 300 ms and stop on every later call, and stopped keeps the
// time of the last refusal; the read must end as Cancelled within a second of it, with no query of
// the user left active in pg_stat_activity.
TEST_F(ServerReports, AReportStoppedIsCancelledOnTheServerOnPostgreSQL) {
    // Billions of combinations: the query would run for long minutes.
    const auto endless = definition(
        "SELECT Count(*) AS N FROM Nom_Perioade a, Nom_Perioade b, Nom_Perioade c, Nom_Perioade d, Nom_Judete e");
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    Clock::time_point stopped{};
    const com::Error e = rtest::raised([&] {
        reports::readDataWatched(*endless, onServer(), {}, [&] {
            if (Clock::now() - started < std::chrono::milliseconds(300)) return true;
            stopped = Clock::now();
            return false;
        });
    });
    EXPECT_EQ(e.number(), errc::Cancelled) << e.description();
    ASSERT_NE(stopped, Clock::time_point{});
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopped).count(), 1.0);
    // Nothing of it runs on the server any more.
    EXPECT_EQ(server_->value("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + user_ +
                             "' AND state = 'active'"),
              "0");
}

TEST_F(ServerReports, AValueLongerThanAReportCanShowIsRefusedOnPostgreSQL) {
    // A hospital name of two million characters, as anyone who may write the database could
    // store: the sample hospital report refuses it; one of a million is read.
    const auto hospital = reports::loadDefinition(rtest::sampleReport("CostSpital.vrpt"));
    std::vector<com::Variant> all;
    for (const auto& p : hospital->parameters) {
        // Every parameter must be non-date so that -1 can stand for all of them.
        ASSERT_NE(p.type, reports::ParameterType::Date);
        all.emplace_back(int32_t{-1});
    }
    // The original name is kept so it can be written back once both reads are done.
    const std::string name = server_->value("SELECT DenSpital FROM Nom_Spitale WHERE IdSpital = 1").value();
    const auto named = [&](const std::string& text) {
        server_->exec("UPDATE Nom_Spitale SET DenSpital = " + text + " WHERE IdSpital = 1");
    };
    named("repeat('x', 2000000)");
    const com::Error e = rtest::raised([&] { reports::readData(*hospital, onServer(), all); });
    // A name of exactly 1 000 000 characters must be read whole: the longest non-null cell across
    // all tables is expected to be that long.
    named("repeat('x', 1000000)");
    size_t longest = 0;
    for (const auto& table : reports::readData(*hospital, onServer(), all))
        for (const com::Variant& cell : table.cells)
            if (!cell.isNull()) longest = std::max(longest, cell.toString().size());
    // Written back before the expectations, so a failed check does not leave the long name for the
    // other tests in the suite.
    named("'" + name + "'");
    EXPECT_EQ(e.number(), errc::QueryFailed);
    EXPECT_NE(e.description().find("citeste o valoare mai lunga de 1 MB, pe care un raport nu o poate arata."),
              std::string::npos)
        << e.description();
    EXPECT_EQ(longest, 1'000'000u);
}

}  // namespace
