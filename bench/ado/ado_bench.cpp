// The data layer against raw SQLite on the same files, in the same journal mode
// (DELETE, synchronous FULL): a cost-sheet save with its key read back, reading 10,000
// sheets, and compacting a database of 12,000 sheets (against the bare copy, and against
// the copy with the same check of it that the layer makes), and a report's statement read,
// translated, typed and prepared against the same text prepared raw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/jetsql.h"
#include "rawdb.h"
#include "temp_folder.h"
#include "typelib/business/AmountCatalogue.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> amountNames() {
    std::vector<std::string> names;
    for (const auto& amount : Velmora_Business::amountCatalogue) names.emplace_back(amount.name);
    return names;
}

const std::vector<std::string>& amounts() {
    // The function-local static builds the name list once, on first use, so every statement in the
    // run has its amount columns in the same catalogue order.
    static const auto names = amountNames();
    return names;
}

// Columns come out as the three ids at indexes 0 to 2, then the amounts in catalogue order. The
// readers below rely on this order when they read by index or by name.
std::string selectSheet(const std::string& where) {
    std::string sql = "Select a.IdCost, a.IdPerioada, a.IdSpital";
    for (const auto& n : amounts()) sql += ", a." + n;
    return sql + " FROM Velmora_Spital a " + where;
}

struct Files {
    test::TempFolder temp{"ado-bench"};
    // `folder` is read from `temp` in its initializer, so it works only because `temp` is declared
    // first. Swapping the two declarations would read a folder that has not yet been built.
    fs::path folder = temp.path(), data = folder / "Velmora.mdb", workgroup = folder / "Velmora.mdw";
    // An account of the run's own, with a password made up for it.
    std::string user = "bench", password = std::to_string(std::random_device{}());
    explicit Files(int sheets) {
        ado::workgroup::create(workgroup);
        ado::workgroup::setAccount(workgroup, user, password);
        const rawdb::RawDb raw = rawdb::createDatabase(data, fs::path(VELMORA_DATA_DIR) / "schema.sql");
        sqlite3* db = raw.get();
        // All rows go in under one BEGIN/COMMIT, which avoids a synchronous commit for each sheet
        // when the table is seeded. Files(0) leaves the table empty.
        rawdb::rawExec(db, "BEGIN");
        std::string insert = "INSERT INTO Velmora_Spital (IdPerioada, IdSpital";
        std::string marks = "?, ?";
        for (const auto& n : amounts()) {
            insert += ", " + n;
            marks += ", ?";
        }
        insert += ") VALUES (" + marks + ")";
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, insert.c_str(), -1, &s, nullptr);
        for (int i = 0; i < sheets; ++i) {
            // Periods cycle from 1 to 48, so row 49 falls in period 2. Hospitals run from 1000
            // upward, so each row has a hospital of its own.
            sqlite3_bind_int(s, 1, 1 + i % 48);
            sqlite3_bind_int(s, 2, 1000 + i);
            // The insert's parameters 1 and 2 take the period and hospital, and 3 to 87 take the
            // amounts, so this loop binds 85 amount columns. Row i gets (i+1)*12345 + c*100 in
            // amount column c; for example, row 0 gets 12545 in column 2.
            for (int c = 0; c < 85; ++c) sqlite3_bind_int64(s, 3 + c, (i + 1) * 12345 + c * 100);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        rawdb::rawExec(db, "COMMIT");
    }
    com::ComPtr<ado::Connection> connect() const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString(user, password, data.string(), workgroup.string()));
        return c;
    }
};

sqlite3* rawOpen(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// --- one cost-sheet save with its key read back -------------------------------------------

void SaveSheet_Raw(benchmark::State& state) {
    Files files(0);
    sqlite3* db = rawOpen(files.data);
    std::string insert = "INSERT INTO Velmora_Spital (IdPerioada, IdSpital", marks = "?, ?";
    for (const auto& n : amounts()) {
        insert += ", " + n;
        marks += ", ?";
    }
    insert += ") VALUES (" + marks + ")";
    const std::string select = selectSheet("WHERE a.IdCost=?");
    sqlite3_stmt *ins = nullptr, *sel = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &ins, nullptr);
    sqlite3_prepare_v2(db, select.c_str(), -1, &sel, nullptr);
    // Each iteration inserts a sheet for a new hospital, 1, 2, 3 and so on, so no two saved rows
    // share a hospital.
    int hospital = 0;
    for (auto _ : state) {
        sqlite3_bind_int(ins, 1, 1);
        sqlite3_bind_int(ins, 2, ++hospital);
        for (int c = 0; c < 85; ++c) sqlite3_bind_int64(ins, 3 + c, 10000 * c + hospital);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        // The key SQLite assigned to the insert is bound as the IdCost to read back. This is the
        // same read-back that the recordset gets from its Fields after Update.
        sqlite3_bind_int64(sel, 1, sqlite3_last_insert_rowid(db));
        sqlite3_step(sel);
        int64_t sum = 0;
        // 88 columns is the three ids plus the 85 amounts. Summing them, together with
        // DoNotOptimize, makes every column really be read.
        for (int c = 0; c < 88; ++c) sum += sqlite3_column_int64(sel, c);
        sqlite3_reset(sel);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
}

void SaveSheet_Recordset(benchmark::State& state) {
    Files files(0);
    auto conn = files.connect();
    // Key 0 is asked for so that the recordset opens with the sheet's columns and no rows, and
    // AddNew then starts from an empty keyset.
    const std::string sql = selectSheet("WHERE a.IdCost=0");
    int hospital = 0;
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(sql, conn, ado::CursorType::Keyset, ado::LockType::Optimistic, -1);
        rs.AddNew();
        rs.Collect("IdPerioada", int32_t{1});
        rs.Collect("IdSpital", int32_t{++hospital});
        int c = 0;
        // `c++` walks the catalogue, so amount c gets 10000*c plus the hospital number, the same
        // figures as the raw save.
        for (const auto& n : amounts()) rs.Collect(n, com::Currency::fromUnits(10000 * c++ + hospital));
        rs.Update();
        benchmark::DoNotOptimize(rs.Fields("IdCost").Value.toLong());
        rs.Close();
    }
}

// --- reading 10,000 sheets ------------------------------------------------------------------

void Read10000_Raw(benchmark::State& state) {
    Files files(10000);
    sqlite3* db = rawOpen(files.data);
    const std::string sql = selectSheet("Order By a.IdCost");
    // The statement is prepared inside the loop, so each iteration pays for a prepare just as each
    // Recordset Open does.
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        int64_t sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 88; ++c) sum += sqlite3_column_int64(s, c);
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

void Read10000_Recordset(benchmark::State& state) {
    Files files(10000);
    auto conn = files.connect();
    const std::string sql = selectSheet("Order By a.IdCost");
    std::vector<std::string> names{"IdCost", "IdPerioada", "IdSpital"};
    // The names follow the order of selectSheet. The first three are ids read as longs, and the
    // rest are amounts read as Currency units.
    names.insert(names.end(), amounts().begin(), amounts().end());
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(sql, conn, ado::CursorType::ForwardOnly, ado::LockType::ReadOnly, -1);
        int64_t sum = 0;
        while (!rs.Eof()) {
            for (size_t c = 0; c < 3; ++c) sum += rs.field(names[c]).toLong();
            for (size_t c = 3; c < names.size(); ++c) sum += rs.field(names[c]).get<com::Currency>()->units();
            rs.MoveNext();
        }
        rs.Close();
        benchmark::DoNotOptimize(sum);
    }
}

// --- compaction of 12,000 sheets -------------------------------------------------------------

// Raw SQLite's compaction: the copy alone, or (`check`) the copy and then SQLite's
// structural check of it, the same work as the data layer's compaction; the ratio of the
// layer to the latter measures only the layer's own overhead (flushes, locks, rename).
void rawCompaction(benchmark::State& state, bool check) {
    Files files(12000);
    const fs::path temp = files.folder / "Temp.mdb";
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // The source is opened read-only because VACUUM INTO only reads it and writes the
        // compacted copy to `temp`.
        sqlite3_open_v2(files.data.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, ("VACUUM INTO '" + temp.string() + "'").c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (check) {
            sqlite3* copy = nullptr;
            sqlite3_open_v2(temp.c_str(), &copy, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(copy, "PRAGMA quick_check", nullptr, nullptr, nullptr);
            sqlite3_close(copy);
        }
        // The removal is kept out of the timing. It is still needed, because VACUUM INTO refuses a
        // target file that already exists and is not empty.
        state.PauseTiming();
        fs::remove(temp);
        state.ResumeTiming();
    }
}

void Compact12000_VacuumInto(benchmark::State& state) { rawCompaction(state, false); }
void Compact12000_VacuumIntoAndCheck(benchmark::State& state) { rawCompaction(state, true); }

void Compact12000_CompactDataFile(benchmark::State& state) {
    Files files(12000);
    const fs::path temp = files.folder / "Temp.mdb";
    for (auto _ : state) {
        // Each iteration compacts the same 12,000-sheet file again, and a false return marks the
        // run as failed.
        if (!ado::compactDataFile(files.data, temp)) state.SkipWithError("compaction failed");
    }
}

// --- a report's statement ------------------------------------------------------------------

// A report's statement over money with the forms the layer reads: a WITH table, a compound,
// a join's condition, subqueries, `&`, a grouping with its condition and an ordering. The
// period differs from run to run, so that no run finds the translation of the one before.
std::string reportStatement(int period) {
    std::string sql =
        "WITH t AS (SELECT a.IdSpital, Sum(a.TCP) AS S, Max(a.c22) AS M FROM Velmora_Spital a "
        "WHERE a.IdPerioada = # GROUP BY a.IdSpital) "
        "SELECT s.DenSpital & ' (' & s.CodSpital & ')' AS Spital, t.S, t.S / 2 AS Jumatate, "
        "(SELECT Max(b.TCP) FROM Velmora_Spital b WHERE b.IdSpital = t.IdSpital) AS Maxim "
        "FROM t INNER JOIN Nom_Spitale s ON s.IdSpital = t.IdSpital AND t.M > 1000 "
        "WHERE t.S BETWEEN 1 AND 99999999 OR t.S IN (SELECT c23 FROM Velmora_Spital WHERE IdPerioada = #) "
        "GROUP BY s.DenSpital, s.CodSpital, t.S, t.IdSpital HAVING Sum(t.S) > 0 "
        "UNION ALL SELECT 'Total', Sum(TCP), 0, 0 FROM Velmora_Spital WHERE IdPerioada = # ORDER BY 2";
    const std::string p = std::to_string(period);
    // Each '#' becomes the period, and the search resumes after the inserted digits. For period
    // 12, the first '#' becomes "12" and the next search starts two characters further on.
    for (size_t at = sql.find('#'); at != std::string::npos; at = sql.find('#', at + p.size())) sql.replace(at, 1, p);
    return sql;
}

void ReportStatement_Raw(benchmark::State& state) {
    // Files(48) stores one sheet for each of the periods 1 to 48.
    Files files(48);
    sqlite3* db = rawOpen(files.data);
    int period = 0;
    for (auto _ : state) {
        // The translation is timed on the raw side too, so both sides do the same work on the
        // statement text before SQLite prepares it.
        const std::string sql = ado::translateJetSql(reportStatement(++period));
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

void ReportStatement_Recordset(benchmark::State& state) {
    Files files(48);
    auto conn = files.connect();
    int period = 0;
    for (auto _ : state) {
        ado::Recordset rs;
        // Only Eof and MoveNext are called, so the loop times the recordset's statement handling
        // and row stepping without reading any field.
        rs.Open(reportStatement(++period), conn, ado::CursorType::ForwardOnly, ado::LockType::ReadOnly, -1);
        while (!rs.Eof()) rs.MoveNext();
        rs.Close();
    }
}

}  // namespace

// Single saves and statements are reported in microseconds, and whole-table reads and compactions
// in milliseconds.
BENCHMARK(SaveSheet_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveSheet_Recordset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Read10000_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Read10000_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(Compact12000_VacuumInto)->Unit(benchmark::kMillisecond);
BENCHMARK(Compact12000_VacuumIntoAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(Compact12000_CompactDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportStatement_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReportStatement_Recordset)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
