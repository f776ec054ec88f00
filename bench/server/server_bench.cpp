// The data layer and the business library on a PostgreSQL server, each against raw libpq
// running the same statements on the same server in the same run: the same texts as the
// layer writes them for the server, prepared once where the layer keeps them prepared, the
// same transaction statements around a save, every column of every row read into a value.
//
// The server is the tests' private one (tests/server/pgserver.sh), reached over its Unix
// socket: bench/run-server-bench.sh starts it, runs this program and stops it. The database
// is made by the data layer from data/schema.sql and holds 12 periods of 1,000 hospital
// sheets (12,000).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/compaction.h"
#include "ado/server.h"
#include "com/server.h"
#include "costs/amount_catalogue.h"
#include "costs/cost_statements.h"
#include "server.h"
#include "temp_folder.h"
#include "typelib/Velmora_Business.h"
#include "typelib/business/CostSheets.h"
#include "typelib/business/Spital.h"

namespace {

namespace fs = std::filesystem;
using namespace Velmora_Business;

constexpr int Periods = 12;
// Bench loads 12 × 1,000 = 12,000 sheets. Hospital n holds exactly one sheet in each period.
constexpr int Hospitals = 1000;
// The key of the lock a writer's transaction takes on the server (the layer's own).
constexpr const char* WriterLock = "SELECT pg_advisory_xact_lock(1447382093)";

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- raw libpq --------------------------------------------------------------------------

using Result = testserver::Result;

// Wrapping the result with PQclear frees it on every path, including the throw. A null result
// counts as a fatal error, reported with the connection's message. Any status besides COMMAND_OK
// and TUPLES_OK throws.
Result checked(PGconn* c, PGresult* r) {
    Result result(r, &PQclear);
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    return result;
}

// Parameter types are left for the server to infer. A name can be prepared only once per session,
// and each raw benchmark gets a fresh session from raw(), so the names are reused across
// benchmarks.
void prepare(PGconn* c, const std::string& name, const std::string& sql) {
    checked(c, PQprepare(c, name.c_str(), sql.c_str(), 0, nullptr));
}

// Every parameter is sent as text and the result is asked for as text (format 0). The pointers
// stay valid only while `values` lives, which covers the call.
Result runPrepared(PGconn* c, const std::string& name, const std::vector<std::string>& values) {
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const auto& v : values) pointers.push_back(v.c_str());
    return checked(c, PQexecPrepared(c, name.c_str(), static_cast<int>(pointers.size()), pointers.data(), nullptr,
                                     nullptr, 0));
}

// from_chars leaves v unchanged when parsing fails, so an empty or non-numeric text gives 0.
int64_t integerOf(const char* text, int length) {
    int64_t v = 0;
    std::from_chars(text, text + length, v);
    return v;
}

// A numeric(19,4) text as its count of 1/10 000.
int64_t unitsOf(const char* text, int length) {
    // Digits are taken up to the point, then at most four decimals, and the rest is padded with
    // zeros. "-12.3" gives 12, then 123, then 123000 after three paddings, negated to -123000.
    // Decimals past the fourth are dropped, and the digits are not checked.
    const char* end = text + length;
    const bool negative = *text == '-';
    if (negative) ++text;
    int64_t units = 0;
    const char* p = text;
    for (; p < end && *p != '.'; ++p) units = units * 10 + (*p - '0');
    int decimals = 0;
    if (p < end)
        for (++p; p < end && decimals < 4; ++p, ++decimals) units = units * 10 + (*p - '0');
    for (; decimals < 4; ++decimals) units *= 10;
    return negative ? -units : units;
}

std::string moneyText(int64_t units) {
    // The whole part is cut toward zero. 10000 + |part| always has five digits, so dropping the
    // leading 1 leaves four zero-padded decimals. 123456 gives "12.3456", and 5 gives "0.0005".
    const int64_t whole = units / 10000, part = units % 10000;
    char fraction[8];
    std::to_chars(fraction, fraction + sizeof fraction, 10000 + (part < 0 ? -part : part));
    return std::to_string(whole) + "." + std::string(fraction + 1, 4);
}

// One row of a sheet as a raw client keeps it.
struct RawSheet {
    int32_t idCost = 0, idPerioada = 0, idSpital = 0;
    std::string perioada;
    // An amount is meaningful only where its nulls entry is false. Otherwise it keeps its zero.
    std::array<int64_t, AmountCount> amounts{};
    std::array<bool, AmountCount> nulls{};
};

// Rows of (IdCost, IdPerioada, [Perioada,] IdSpital, the amounts) read into values.
std::vector<RawSheet> readSheets(const PGresult* r, bool withPeriodName) {
    // Rows are sized up front and filled in place. The amounts start at column 3, or at column 4
    // when the period name sits at column 2, and the hospital is always the column just before
    // them.
    std::vector<RawSheet> rows(static_cast<size_t>(PQntuples(r)));
    const int first = withPeriodName ? 4 : 3;
    for (int i = 0; i < PQntuples(r); ++i) {
        RawSheet& row = rows[static_cast<size_t>(i)];
        auto integer = [&](int c) {
            return static_cast<int32_t>(integerOf(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
        };
        row.idCost = integer(0);
        row.idPerioada = integer(1);
        // Copied by length, so the text need not rely on its terminator.
        if (withPeriodName) row.perioada.assign(PQgetvalue(r, i, 2), static_cast<size_t>(PQgetlength(r, i, 2)));
        row.idSpital = integer(first - 1);
        for (size_t a = 0; a < AmountCount; ++a) {
            const int c = first + static_cast<int>(a);
            row.nulls[a] = PQgetisnull(r, i, c);
            if (!row.nulls[a]) row.amounts[a] = unitsOf(PQgetvalue(r, i, c), PQgetlength(r, i, c));
        }
    }
    return rows;
}

// --- the database -------------------------------------------------------------------------

// The server database of the run, its tables made by the data layer, its sheets loaded; a
// registry with the business library, whose shared connection is open on it.
class Bench {
public:
    // The data layer creates the tables, and a raw connection fills them. Nom_Perioade gets 24
    // periods, sent as one text, and Nom_Spitale gets 1,000 hospitals. Velmora_Spital gets 12 ×
    // 1,000 sheets in period and hospital order. ANALYZE gives the planner statistics before any
    // timing. Only then is the library registered and connected, with an empty workgroup.
    Bench() {
        const testserver::Server& s = testserver::server();
        user = s.superuser;
        password = s.password;
        ado::server::createSchema(database_.uri(), user, password, readFile(fs::path(VELMORA_DATA_DIR) / "schema.sql"));
        testserver::Connection c = raw();
        std::string insert;
        for (int p = 1; p <= 24; ++p)
            insert += "INSERT INTO Nom_Perioade VALUES (" + std::to_string(p) + ", 'Perioada " + std::to_string(p) +
                      "', date '2024-01-01' + interval '" + std::to_string(p - 1) +
                      " months', date '2024-01-01' + interval '" + std::to_string(p) + " months' - interval '1 day');";
        testserver::exec(c.get(), insert);
        testserver::exec(c.get(),
                         "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) SELECT h, 'H' || h, "
                         "'Spitalul ' || h, 1 FROM generate_series(1, " +
                             std::to_string(Hospitals) + ") h");
        std::string amounts, values;
        for (size_t i = 0; i < AmountCount; ++i) {
            amounts += ", " + std::string(amountCatalogue[i].name);
            // Amount i of period p and hospital h is (p * 1000 + h) * 100 + i + 0.25. For p 1, h 2
            // and i 3 that is 100203.25.
            values += ", (p * 1000 + h) * 100 + " + std::to_string(i) + ".25";
        }
        testserver::exec(c.get(), "INSERT INTO Velmora_Spital (IdPerioada, IdSpital" + amounts + ") SELECT p, h" +
                                      values + " FROM generate_series(1, " + std::to_string(Periods) +
                                      ") p CROSS JOIN generate_series(1, " + std::to_string(Hospitals) +
                                      ") h ORDER BY p, h");
        testserver::exec(c.get(), "ANALYZE");
        // The registry lives under this Bench's temp folder, and the variable is set before the
        // library is registered.
        setenv("VELMORA_REGISTRY", (folder_.path() / "registry").c_str(), 1);
        com::registerLibrary(VELMORA_BUSINESS_LIBRARY);
        conection_ = com::createInstance<_Conection>(CLSID_Conection);
        conection_->Connect(uri(), "", user, password, folder_.path().string(), 2);
    }
    ~Bench() { conection_->Disconnect(); }

    std::string uri() const { return database_.uri(); }
    const fs::path& folder() const { return folder_.path(); }
    // Each call opens a new session, so prepared statement names never collide between benchmarks.
    testserver::Connection raw() const { return testserver::connect(database_.uriAs(user, password)); }
    // A new layer connection each call, with the same credentials as the raw one.
    com::ComPtr<ado::Connection> layer() const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString(user, password, uri(), ""), user, password);
        return c;
    }

    std::string user, password;

private:
    testserver::Database database_;
    test::TempFolder folder_{"server-bench"};
    // Declared last, so it is released first. The destructor has already disconnected it by then.
    com::ComPtr<_Conection> conection_;
};

// Made by the first benchmark that needs it, gone before the program ends (while the
// business library is still loaded).
std::unique_ptr<Bench>& benchHolder() {
    // main resets it after Shutdown.
    static std::unique_ptr<Bench> b;
    return b;
}

Bench& bench() {
    // Built by whichever benchmark calls first, which, in registration order, is the library
    // backup.
    if (!benchHolder()) benchHolder() = std::make_unique<Bench>();
    return *benchHolder();
}

// The statements of a hospital sheet's save, as the layer writes them: its one-table read
// of the sheet with the row's key, the insert handing back the key, the update by key, and
// the read of the row written.
struct SaveStatements {
    std::string keysetRead, insert, update, reread;

    explicit SaveStatements(int32_t idCost) {
        const std::string& save = saveStatement(SheetKind::Hospital);  // "Select a.IdCost, ... WHERE a.IdCost="
        // The save text starts with "Select " (7 characters). The slice up to " FROM " is its
        // column list, so "Select a.IdCost, a.X FROM ..." gives "a.IdCost, a.X".
        const std::string list = save.substr(7, save.find(" FROM ") - 7);
        keysetRead = ado::server::statementText(
            "SELECT " + list + ", a.idcost FROM Velmora_Spital a WHERE a.IdCost=" + std::to_string(idCost));
        // The texts use ? marks and go through statementText like the layer's. The parameters run
        // period, hospital, then the amounts in catalogue order. The update takes the key as its
        // last parameter.
        std::string names = "\"IdPerioada\",\"IdSpital\"", marks = "?,?", sets = "\"IdPerioada\"=?,\"IdSpital\"=?";
        for (const AmountInfo& a : amountCatalogue) {
            names += ",\"" + std::string(a.name) + "\"";
            marks += ",?";
            sets += ",\"" + std::string(a.name) + "\"=?";
        }
        insert = ado::server::statementText("INSERT INTO Velmora_Spital (" + names + ") VALUES (" + marks +
                                            ") RETURNING idcost");
        update = ado::server::statementText("UPDATE Velmora_Spital SET " + sets + " WHERE idcost=?");
        reread = ado::server::statementText("SELECT " + list + ", a.idcost FROM Velmora_Spital AS a WHERE a.idcost=?");
    }
};

// The same units fillAmounts gives the library, written as numeric text, so both sides store equal
// amounts. Seed 3 and i = 2 give 23 units, "0.0023".
std::vector<std::string> sheetValues(int32_t period, int32_t hospital, int64_t seed) {
    std::vector<std::string> values{std::to_string(period), std::to_string(hospital)};
    for (size_t i = 0; i < AmountCount; ++i) values.push_back(moneyText(seed * 7 + static_cast<int64_t>(i)));
    return values;
}

void fillAmounts(_CostSpital& sheet, int64_t seed) {
    // Fills every catalogue amount in order, each computed the same way sheetValues computes it.
    for (size_t i = 0; i < AmountCount; ++i)
        sheet.put_Amount(std::string(amountCatalogue[i].name),
                         com::Currency::fromUnits(seed * 7 + static_cast<int64_t>(i)));
}

// New sheets go to the last period, for hospitals the loaded data does not hold.
constexpr int32_t NewSheetPeriod = 24;
int32_t nextNewHospital() {
    // Starts at 100001 and is shared by both new-sheet benchmarks, so no (period 24, hospital)
    // pair repeats. The numbers stay above the 1,000 loaded hospitals.
    static int32_t hospital = 100000;
    return ++hospital;
}

// --- a new sheet saved ----------------------------------------------------------------------

void SaveNewSheet_Library(benchmark::State& state) {
    // Ensures the data exists and the library's shared connection is open, which the sheet uses.
    bench();
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = com::createInstance<_CostSpital>(CLSID_CostSpital);
        sheet->put_IdPerioada(NewSheetPeriod);
        const int32_t hospital = nextNewHospital();
        sheet->put_IdSpital(hospital);
        fillAmounts(*sheet, hospital);
        state.ResumeTiming();
        sheet->Save(true);
    }
}

void SaveNewSheet_RawLibpq(benchmark::State& state) {
    const auto c = bench().raw();
    // Key 0 makes the keyset read run for a sheet not yet stored.
    const SaveStatements s(0);
    prepare(c.get(), "keyset", s.keysetRead);
    prepare(c.get(), "insert", s.insert);
    prepare(c.get(), "reread", s.reread);
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t hospital = nextNewHospital();
        const auto values = sheetValues(NewSheetPeriod, hospital, hospital);
        state.ResumeTiming();
        // The layer's order: begin, take the writer's lock, read the keyset, insert, read back the
        // written row, commit. A transaction-level advisory lock is held until COMMIT.
        checked(c.get(), PQexec(c.get(), "BEGIN"));
        checked(c.get(), PQexec(c.get(), WriterLock));
        benchmark::DoNotOptimize(readSheets(runPrepared(c.get(), "keyset", {}).get(), false));
        const Result inserted = runPrepared(c.get(), "insert", values);
        // RETURNING hands back the new key as text, which becomes the read-back's parameter.
        const std::string key(PQgetvalue(inserted.get(), 0, 0));
        benchmark::DoNotOptimize(readSheets(runPrepared(c.get(), "reread", {key}).get(), false));
        checked(c.get(), PQexec(c.get(), "COMMIT"));
    }
}

// --- a stored sheet changed and saved -------------------------------------------------------

constexpr int32_t ChangedSheet = 50;

void SaveChangedSheet_Library(benchmark::State& state) {
    bench();
    auto sheet = com::createInstance<_CostSpital>(CLSID_CostSpital);
    sheet->Load(ChangedSheet);
    int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Fills every amount anew, untimed, so each save writes a changed sheet.
        fillAmounts(*sheet, ++round);
        state.ResumeTiming();
        sheet->Save(true);
    }
}

void SaveChangedSheet_RawLibpq(benchmark::State& state) {
    const auto c = bench().raw();
    const SaveStatements s(ChangedSheet);
    prepare(c.get(), "keyset", s.keysetRead);
    prepare(c.get(), "update", s.update);
    prepare(c.get(), "reread", s.reread);
    int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto values = sheetValues(1, ChangedSheet, ++round);
        // The key of the WHERE clause comes after the period, hospital and amounts.
        values.push_back(std::to_string(ChangedSheet));
        state.ResumeTiming();
        checked(c.get(), PQexec(c.get(), "BEGIN"));
        checked(c.get(), PQexec(c.get(), WriterLock));
        // The read-back uses the key as the keyset read returned it.
        const auto stored = readSheets(runPrepared(c.get(), "keyset", {}).get(), false);
        runPrepared(c.get(), "update", values);
        benchmark::DoNotOptimize(
            readSheets(runPrepared(c.get(), "reread", {std::to_string(stored[0].idCost)}).get(), false));
        checked(c.get(), PQexec(c.get(), "COMMIT"));
    }
}

// --- 10,000 sheets read -----------------------------------------------------------------------

std::string tenThousandSheets() {
    const std::string& save = saveStatement(SheetKind::Hospital);
    // Cuts the trailing "a.IdCost=" from the save text and asks for the first 10,000 keys in
    // order, giving "... a.IdCost<=10000 Order By a.IdCost".
    return save.substr(0, save.size() - std::string_view("a.IdCost=").size()) + "a.IdCost<=10000 Order By a.IdCost";
}

void Read10000Sheets_Recordset(benchmark::State& state) {
    const auto conn = bench().layer();
    // Looked up by name: indexes 0 to 2 are the keys and 3 + a is amount a, matching the layout of
    // RawSheet.
    std::vector<std::string> names{"IdCost", "IdPerioada", "IdSpital"};
    for (const AmountInfo& a : amountCatalogue) names.emplace_back(a.name);
    const std::string sql = tenThousandSheets();
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(sql, conn, ado::CursorType::ForwardOnly, ado::LockType::ReadOnly, -1);
        std::vector<RawSheet> rows;
        while (!rs.Eof()) {
            RawSheet& row = rows.emplace_back();
            row.idCost = rs.field(names[0]).toLong();
            row.idPerioada = rs.field(names[1]).toLong();
            row.idSpital = rs.field(names[2]).toLong();
            for (size_t a = 0; a < AmountCount; ++a) {
                const com::Variant v = rs.field(names[3 + a]);
                row.nulls[a] = v.isNull();
                // Kept as units, as unitsOf keeps them on the raw side.
                if (!row.nulls[a]) row.amounts[a] = v.get<com::Currency>()->units();
            }
            rs.MoveNext();
        }
        rs.Close();
        if (rows.size() != 10000) state.SkipWithError("not every sheet was read");
        benchmark::DoNotOptimize(rows.data());
    }
}

void Read10000Sheets_RawLibpq(benchmark::State& state) {
    const auto c = bench().raw();
    // Prepared once, so each iteration pays only the execution and the read.
    prepare(c.get(), "read", ado::server::statementText(tenThousandSheets()));
    for (auto _ : state) {
        const auto rows = readSheets(runPrepared(c.get(), "read", {}).get(), false);
        if (rows.size() != 10000) state.SkipWithError("not every sheet was read");
        benchmark::DoNotOptimize(rows.data());
    }
}

// --- LoadList -----------------------------------------------------------------------------------

void loadListLibrary(benchmark::State& state, const std::string& clause, int32_t expected) {
    bench();
    auto finder = com::createInstance<_CostSpital>(CLSID_CostSpital);
    for (auto _ : state)
        if (finder->LoadList(clause)->get_Count() != expected) state.SkipWithError("the list is not whole");
}

void loadListRaw(benchmark::State& state, const std::string& clause, int32_t expected) {
    const auto c = bench().raw();
    // List rows carry the period name at column 2, hence readSheets with true.
    prepare(c.get(), "list", ado::server::statementText(listStatement(SheetKind::Hospital, clause)));
    for (auto _ : state) {
        const auto rows = readSheets(runPrepared(c.get(), "list", {}).get(), true);
        if (static_cast<int32_t>(rows.size()) != expected) state.SkipWithError("the list is not whole");
        benchmark::DoNotOptimize(rows.data());
    }
}

// A period's 1,000 sheets, and one hospital's sheets of every period.
void LoadList1000_Library(benchmark::State& state) { loadListLibrary(state, " WHERE a.IdPerioada=2", Hospitals); }
void LoadList1000_RawLibpq(benchmark::State& state) { loadListRaw(state, " WHERE a.IdPerioada=2", Hospitals); }
// Hospital 7 has one sheet in each period, 12 in all.
void LoadListOfHospital_Library(benchmark::State& state) { loadListLibrary(state, " WHERE a.IdSpital=7", Periods); }
void LoadListOfHospital_RawLibpq(benchmark::State& state) { loadListRaw(state, " WHERE a.IdSpital=7", Periods); }

// --- a cost sheet loaded ------------------------------------------------------------------------

// What the hospital sheet's form reads from the database when a stored sheet is opened in
// it: the sheet by its id, a statement of its own for each id. One sheet after another, as a
// user opens them.
void LoadSheet_Library(benchmark::State& state) {
    bench();
    auto sheet = com::createInstance<_CostSpital>(CLSID_CostSpital);
    int32_t id = 0;
    for (auto _ : state)
        if (!sheet->Load(id++ % (Periods * Hospitals) + 1)) state.SkipWithError("the sheet was not loaded");
}

void LoadSheet_RawLibpq(benchmark::State& state) {
    const auto c = bench().raw();
    const std::string& load = loadStatement(SheetKind::Hospital);
    int32_t id = 0;
    for (auto _ : state) {
        // A new text for every id, sent unprepared through PQexecParams with no parameters, so the
        // server parses it every time.
        const std::string sql = ado::server::statementText(withId(load, id++ % (Periods * Hospitals) + 1));
        const Result r = checked(c.get(), PQexecParams(c.get(), sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        if (readSheets(r.get(), false).size() != 1) state.SkipWithError("the sheet was not loaded");
    }
}

// --- backup -------------------------------------------------------------------------------------

// The menu's backup of the server database: every table read in one snapshot of the server
// and written as a database file of the embedded engine. Raw: libpq reads every table in one
// repeatable-read transaction, and SQLite writes the rows into a file made from the schema.
void Backup12000Sheets_Library(benchmark::State& state) {
    const Bench& b = bench();
    const fs::path file = b.folder() / "backup.mdb";
    // Writes the copy to the same file in every iteration.
    for (auto _ : state) ado::copyDatabase(ado::ServerSource{b.uri(), b.user, b.password}, file);
}

void sqliteExec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it, and "?" stands in when SQLite
        // gave none.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The schema is run into a new, empty file on each iteration. SQLite's list of tables and columns
// then decides what is read from the server.
void Backup12000Sheets_RawLibpq(benchmark::State& state) {
    const auto c = bench().raw();
    const std::string schema = readFile(fs::path(VELMORA_DATA_DIR) / "schema.sql");
    const fs::path file = bench().folder() / "raw-backup.db";
    using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
    for (auto _ : state) {
        fs::remove(file);
        sqlite3* opened = nullptr;
        sqlite3_open(file.c_str(), &opened);
        const Db db(opened, &sqlite3_close);
        sqliteExec(db.get(), schema);
        sqliteExec(db.get(), "BEGIN");
        // REPEATABLE READ makes every SELECT of the loop see one snapshot.
        checked(c.get(), PQexec(c.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        std::vector<std::string> tables;
        {
            sqlite3_stmt* raw = nullptr;
            // Names starting with "sqlite" are SQLite's own tables and are skipped.
            sqlite3_prepare_v2(db.get(),
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1,
                               &raw, nullptr);
            const Statement list(raw, &sqlite3_finalize);
            while (sqlite3_step(raw) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        }
        for (const std::string& table : tables) {
            std::vector<std::pair<std::string, std::string>> columns;  // name, declared type
            sqlite3_stmt* raw = nullptr;
            // Ordered by cid, the table's column order. That order names the server columns and
            // matches the insert's VALUES.
            const std::string info = "SELECT name, type FROM pragma_table_info('" + table + "') ORDER BY cid";
            sqlite3_prepare_v2(db.get(), info.c_str(), -1, &raw, nullptr);
            {
                const Statement described(raw, &sqlite3_finalize);
                while (sqlite3_step(raw) == SQLITE_ROW)
                    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                                         reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
            }
            std::string names, marks;
            for (const auto& [name, type] : columns) {
                names += (names.empty() ? "" : ", ") + name;
                marks += marks.empty() ? "?" : ", ?";
            }
            // The server columns are listed in SQLite's order, so result column k binds parameter
            // k + 1.
            const Result r = checked(c.get(), PQexec(c.get(), ("SELECT " + names + " FROM " + table).c_str()));
            sqlite3_prepare_v2(db.get(), ("INSERT INTO " + table + " VALUES (" + marks + ")").c_str(), -1, &raw,
                               nullptr);
            const Statement insert(raw, &sqlite3_finalize);
            for (int row = 0; row < PQntuples(r.get()); ++row) {
                for (int k = 0; k < static_cast<int>(columns.size()); ++k) {
                    const char* value = PQgetvalue(r.get(), row, k);
                    const int length = PQgetlength(r.get(), row, k);
                    const std::string& type = columns[static_cast<size_t>(k)].second;
                    // Values are bound by declared type. A CURRENCY "12.5" is bound as 125000
                    // units, and an INTEGER is parsed. Any other type is copied as text
                    // (SQLITE_TRANSIENT), because the PGresult is cleared when r goes.
                    if (PQgetisnull(r.get(), row, k)) sqlite3_bind_null(raw, k + 1);
                    else if (type == "CURRENCY") sqlite3_bind_int64(raw, k + 1, unitsOf(value, length));
                    else if (type == "INTEGER") sqlite3_bind_int64(raw, k + 1, integerOf(value, length));
                    else sqlite3_bind_text(raw, k + 1, value, length, SQLITE_TRANSIENT);
                }
                if (sqlite3_step(raw) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db.get()));
                // Resetting makes the statement ready for the next row. Every parameter is bound
                // again there.
                sqlite3_reset(raw);
            }
        }
        // The snapshot is released before the SQLite file is committed.
        checked(c.get(), PQexec(c.get(), "COMMIT"));
        sqliteExec(db.get(), "COMMIT");
    }
}

}  // namespace

BENCHMARK(Backup12000Sheets_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(Backup12000Sheets_RawLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveNewSheet_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveNewSheet_RawLibpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveChangedSheet_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveChangedSheet_RawLibpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(Read10000Sheets_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(Read10000Sheets_RawLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadList1000_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadList1000_RawLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadListOfHospital_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadListOfHospital_RawLibpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadSheet_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadSheet_RawLibpq)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An argument the library does not recognize ends the run with status 1, before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown, while the business library is still loaded.
    benchHolder().reset();
    return 0;
}
