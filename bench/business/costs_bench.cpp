// The cost sheets and the period export through the real library, each against raw SQLite
// on the same kind of file in the same run (journal DELETE, synchronous FULL): a save of a
// new and of a changed hospital sheet, a load by id, a list of 1,000 sheets, and the export
// of one period from a database of 12,000 sheets.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ado/jetsql.h"
#include "ado/workgroup.h"
#include "com/server.h"
#include "rawdb.h"
#include "temp_folder.h"
#include "costs/amount_catalogue.h"
#include "costs/cost_statements.h"
#include "typelib/Velmora_Business.h"
#include "typelib/business/CostSheets.h"
#include "typelib/business/Export.h"

namespace {

namespace fs = std::filesystem;
using namespace Velmora_Business;
using rawdb::openRaw;
using rawdb::rawExec;

// The account the workgroup file is given, and the one both the library's connection and the
// export log on with.
constexpr const char* User = "operator";
constexpr const char* Password = "parola1";
// Only the export benchmarks use these: 12 periods of 1,000 sheets make 12,000 sheets, of which
// period 6 holds 1,000.
constexpr int Periods = 12;
constexpr int HospitalsPerPeriod = 1000;

// Owns one prepared statement for its scope. If preparing fails, the constructor throws with
// SQLite's message. The raw benchmarks build one inside each timed iteration, so preparing the
// text is part of what they measure.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    // Finalizing also covers a statement that was stepped only once or never stepped to the end.
    ~Statement() { sqlite3_finalize(s); }
};

// Reads every column of every row, as a client of the rows would.
int64_t readRows(sqlite3_stmt* s) {
    // The sum only keeps the reads from being optimized away. A text column adds its byte length
    // and any other column adds its integer value, with NULL giving 0. A row holding the text "H7"
    // and the integer 3 adds 2 + 3 = 5.
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
            sum += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_int64(s, c);
    return sum;
}

// The two keys, then the amount columns in catalogue order. The order must match the values
// insertValues writes.
std::string insertColumns() { return "IdPerioada, IdSpital, " + amountList("", 0, AmountCount); }

// Literal values, not bound ones. The period and hospital come first, then AmountCount amounts of
// (i + 1) * 10000: 10000, 20000, 30000, and so on.
std::string insertValues(int64_t period, int64_t hospital) {
    std::string values = std::to_string(period) + ", " + std::to_string(hospital);
    for (std::size_t i = 0; i < AmountCount; ++i) values += ", " + std::to_string((i + 1) * 10000);
    return values;
}

// A data folder: the database with `periods` x `hospitals` hospital sheets and a patient a
// day, a workgroup file, a registry with the business library, and the library's shared
// connection open on it for as long as the folder lives.
class Folder {
public:
    // The database is filled and committed in an inner scope, so its raw handle is closed before
    // the library connects. The registry variable is set before the library is registered. That
    // way the registration and the connection belong to this folder.
    Folder(int periods, int hospitals) {
        data = folder_.path() / "Velmora.mdb";
        workgroup = folder_.path() / "Velmora.mdw";
        {
            rawdb::RawDb db = rawdb::createDatabase(data, fs::path(VELMORA_DATA_DIR) / "schema.sql");
            // All the inserts go into one transaction. With synchronous FULL, each autocommitted
            // insert would be synced on its own.
            rawExec(db.get(), "BEGIN");
            // There are always 24 periods, whatever `periods` is. Period p starts p − 1 months
            // after the base date and ends the day before period p + 1 starts, and both ends are
            // written with a midnight time.
            for (int p = 1; p <= 24; ++p)
                rawExec(db.get(), "INSERT INTO Nom_Perioade VALUES (" + std::to_string(p) + ", 'Perioada " +
                                      std::to_string(p) + "', date('2024-01-01', '+" + std::to_string(p - 1) +
                                      " months') || ' 00:00:00', date('2024-01-01', '+" + std::to_string(p) +
                                      " months', '-1 day') || ' 00:00:00')");
            // Hospitals are numbered 1 to `hospitals`, coded "H" plus the number, all in county 1.
            for (int h = 1; h <= hospitals; ++h)
                rawExec(db.get(), "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (" +
                                      std::to_string(h) + ", 'H" + std::to_string(h) + "', 'Spital', 1)");
            // Sheets are inserted period by period, then hospital by hospital. Sheet n in
            // insertion order belongs to period (n − 1) / hospitals + 1.
            for (int p = 1; p <= periods; ++p)
                for (int h = 1; h <= hospitals; ++h)
                    rawExec(db.get(),
                            "INSERT INTO Velmora_Spital (" + insertColumns() + ") VALUES (" + insertValues(p, h) + ")");
            // The recursive CTE counts n from 0 to 364, giving 365 patients, one discharged on
            // each day from the base date.
            rawExec(db.get(),
                    "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 364) "
                    "INSERT INTO Velmora_Pacient (DataExternare) SELECT date('2024-01-01', '+' || n || "
                    "' days') || ' 00:00:00' FROM d");
            rawExec(db.get(), "COMMIT");
        }
        // The workgroup file must exist before the account is written into it.
        ado::workgroup::create(workgroup);
        ado::workgroup::setAccount(workgroup, User, Password);
        const fs::path registry = folder_.path() / "registry";
        // The last argument 1 overwrites the variable, so every Folder points the process at its
        // own registry.
        setenv("VELMORA_REGISTRY", registry.c_str(), 1);
        com::registerLibrary(VELMORA_BUSINESS_LIBRARY);
        conection_ = com::createInstance<_Conection>(CLSID_Conection);
        conection_->Connect(data.string(), workgroup.string(), User, Password, folder_.path().string(), 2);
    }
    // The destructor body runs before the members are destroyed, so the connection closes while
    // the temp folder still exists.
    ~Folder() { conection_->Disconnect(); }
    // Calling file("") gives the folder itself with a trailing separator. The export receives it
    // that way.
    fs::path file(const std::string& name) const { return folder_.path() / name; }

    fs::path data, workgroup;

private:
    // The folder is declared before conection_, so it is built first and removed last. data and
    // workgroup are assigned in the constructor body once it exists.
    test::TempFolder folder_{"costs-bench"};
    com::ComPtr<_Conection> conection_;
};

com::ComPtr<_CostSpital> newSheet() { return com::createInstance<_CostSpital>(CLSID_CostSpital); }

// Fills each amount except the group totals, using seed * 7 plus the length of the amount's name.
// For example, seed 3 and "c72" give 21 + 3 = 24 units.
void fillAmounts(_CostSpital& sheet, int64_t seed) {
    for (const AmountInfo& info : amountCatalogue)
        if (info.role != AmountRole::GroupTotal)
            sheet.put_Amount(std::string(info.name),
                             com::Currency::fromUnits(seed * 7 + static_cast<int64_t>(info.name.size())));
}

// Save of a new sheet: one insert in a transaction of its own.
void SaveNew_Library(benchmark::State& state) {
    // With no hospitals and no sheets, the folder holds only the periods and the patients. Period
    // 1 exists for the new sheets.
    Folder folder(0, 0);
    int32_t hospital = 0;
    for (auto _ : state) {
        // Only Save is timed. Hospital numbers count up from 1, so each iteration saves a new
        // sheet for another hospital of period 1.
        state.PauseTiming();
        auto sheet = newSheet();
        sheet->put_IdPerioada(1);
        sheet->put_IdSpital(++hospital);
        fillAmounts(*sheet, hospital);
        state.ResumeTiming();
        sheet->Save(true);
    }
}

void SaveNew_RawSqlite(benchmark::State& state) {
    // The raw handle is a second connection on the same file. The library's shared connection
    // stays open but idle.
    Folder folder(0, 0);
    rawdb::RawDb db = openRaw(folder.data);
    int64_t hospital = 0;
    for (auto _ : state) {
        ++hospital;
        rawExec(db.get(), "BEGIN");
        // The text is built and prepared inside the timed loop, with its values written as
        // literals.
        Statement insert(db.get(), "INSERT INTO Velmora_Spital (" + insertColumns() + ") VALUES (" +
                                       insertValues(1, hospital) + ")");
        sqlite3_step(insert.s);
        // Reading the new row id makes use of the insert's result.
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db.get()));
        rawExec(db.get(), "COMMIT");
    }
}

// Save of a changed sheet: one update of all 87 columns in a transaction of its own.
void SaveChanged_Library(benchmark::State& state) {
    // One period of 100 sheets. Sheet 50 is loaded once and then saved over and over.
    Folder folder(1, 100);
    auto sheet = newSheet();
    sheet->Load(50);
    int64_t round = 0;
    for (auto _ : state) {
        // round counts 1, 2, 3, and so on, so every save writes a value different from the last.
        sheet->put_Amount("c72", com::Currency::fromUnits(++round));
        sheet->Save(true);
    }
}

void SaveChanged_RawSqlite(benchmark::State& state) {
    Folder folder(1, 100);
    rawdb::RawDb db = openRaw(folder.data);
    // The keys are fixed as literals. Each amount is a parameter, so parameter i belongs to
    // amountCatalogue[i − 1].
    std::string set = "IdPerioada=1, IdSpital=50";
    for (std::size_t i = 0; i < AmountCount; ++i) set += ", " + std::string(amountCatalogue[i].name) + "=?";
    int64_t round = 0;
    for (auto _ : state) {
        rawExec(db.get(), "BEGIN");
        // Sheet 50 is the same row the library benchmark loads.
        Statement update(db.get(), "UPDATE Velmora_Spital SET " + set + " WHERE IdCost=50");
        ++round;
        // In round 3, parameters 1, 2, 3 get the values 4, 5, 6.
        for (int i = 1; i <= static_cast<int>(AmountCount); ++i) sqlite3_bind_int64(update.s, i, round + i);
        sqlite3_step(update.s);
        rawExec(db.get(), "COMMIT");
    }
}

void LoadById_Library(benchmark::State& state) {
    Folder folder(1, 1000);
    auto sheet = newSheet();
    int32_t id = 0;
    // The ids cycle from 1 to 1000: the expression gives 1 for 0, 1000 for 999, and 1 again for
    // 1000.
    for (auto _ : state) benchmark::DoNotOptimize(sheet->Load(id++ % 1000 + 1));
}

void LoadById_RawSqlite(benchmark::State& state) {
    Folder folder(1, 1000);
    rawdb::RawDb db = openRaw(folder.data);
    // The same text is given each id through withId. It is prepared and read in full inside the
    // timed loop.
    const std::string& select = saveStatement(SheetKind::Hospital);
    int32_t id = 0;
    for (auto _ : state) {
        Statement s(db.get(), withId(select, id++ % 1000 + 1));
        benchmark::DoNotOptimize(readRows(s.s));
    }
}

void LoadList1000_Library(benchmark::State& state) {
    // Two periods of 1,000 sheets each, so the list of period 2 holds 1,000 sheets out of 2,000.
    Folder folder(2, 1000);
    auto sheet = newSheet();
    for (auto _ : state) benchmark::DoNotOptimize(sheet->LoadList(" WHERE a.IdPerioada=2")->get_Count());
}

void LoadList1000_RawSqlite(benchmark::State& state) {
    Folder folder(2, 1000);
    rawdb::RawDb db = openRaw(folder.data);
    // The list text is translated to SQLite's dialect once, outside the loop. Only preparing and
    // reading it are timed.
    const std::string select = ado::translateJetSql(listStatement(SheetKind::Hospital, " WHERE a.IdPerioada=2"));
    for (auto _ : state) {
        Statement s(db.get(), select);
        benchmark::DoNotOptimize(readRows(s.s));
    }
}

// The export of period 6 of 12 (1,000 of 12,000 sheets) into a compacted file.
void ExportPeriod_Library(benchmark::State& state) {
    Folder folder(Periods, HospitalsPerPeriod);
    auto exporter = com::createInstance<_Export>(CLSID_Export);
    // Source, destination and period are set once. Every iteration exports into the same file
    // again.
    exporter->put_Sursa(folder.data.string());
    exporter->put_Destinatie(folder.file("Export.mdb").string());
    exporter->put_IdPerioada(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(exporter->Export(folder.workgroup.string(), User, Password, folder.file("").string()));
}

// The bare work: VACUUM INTO the export file, then the three deletes on it.
void ExportPeriod_RawSqlite(benchmark::State& state) {
    Folder folder(Periods, HospitalsPerPeriod);
    rawdb::RawDb live = openRaw(folder.data);
    const fs::path target = folder.file("Export.mdb");
    for (auto _ : state) {
        // VACUUM INTO refuses a target that exists and is not empty, so the previous iteration's
        // copy is removed first.
        fs::remove(target);
        rawExec(live.get(), "VACUUM INTO '" + target.string() + "'");
        rawdb::RawDb copy = openRaw(target);
        // The three deletes run as one text. A patient whose discharge date is NULL makes the NOT
        // BETWEEN test NULL, so that patient is kept. The hospital sheets left are period 6's
        // 1,000.
        rawExec(copy.get(),
                "DELETE FROM Velmora_Pacient WHERE DataExternare Not between (Select DataStart From Nom_Perioade b "
                "Where b.IdPerioada=6) And (Select DataEnd From Nom_Perioade b Where b.IdPerioada=6);"
                "DELETE FROM Velmora_Sectie WHERE IdPerioada<>6; DELETE FROM Velmora_Spital WHERE IdPerioada<>6");
    }
}

BENCHMARK(SaveNew_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveNew_RawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveChanged_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveChanged_RawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadById_Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadById_RawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadList1000_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadList1000_RawSqlite)->Unit(benchmark::kMillisecond);
// Each iteration copies the whole 12,000-sheet database, so the count is fixed at 10 rather than
// left to the library.
BENCHMARK(ExportPeriod_Library)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ExportPeriod_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
