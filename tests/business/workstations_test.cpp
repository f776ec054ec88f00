// Several workstations on one database: saves that meet (in threads and in two processes), a
// login refused, a connection lost in the middle of a save, and the backup and export of a
// server database.
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <thread>

#include "ado/compaction.h"
#include "costs_fixture.h"
#include "rawdb.h"
#include "typelib/business/Export.h"

namespace coststest {
namespace {

using namespace Velmora_Business;
namespace fs = std::filesystem;

// The text the library gives when a hospital sheet is saved for a period and hospital that already
// have stored figures; the two-thread test expects exactly this from the workstation that loses.
constexpr const char* DuplicateHospital =
    "Sume aferente perioadei si spitalului specificate in antet au fost inserate deja.\r\n"
    "Editati valorile inserate anterior.";

class WorkstationsTest : public CostsTest {
protected:
    // Runs `body` on a thread of its own, connected to `database` as another workstation.
    void onWorkstation(const fs::path& database, const std::string& user, const std::function<void()>& body) {
        // An exception escaping a std::thread function would call std::terminate, so it is caught
        // inside the thread and rethrown here on the test's thread after the join.
        std::exception_ptr failure;
        // The thread is joined at once, so `body` runs alone rather than beside the test; it runs
        // on a thread of its own with its own connection to `database`.
        std::thread run([&] {
            try {
                auto conection = businesstest::create<_Conection>(ProgId::Conection);
                conection->Connect(database.string(), workgroup_.string(), user, Password, dir_.string());
                body();
                conection->Disconnect();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        run.join();
        // A failed connect, or a failed assertion that throws inside `body`, surfaces in the
        // calling test as if it had happened there.
        if (failure) std::rethrow_exception(failure);
    }
};

TEST_P(WorkstationsTest, TwoWorkstationsSavingASheetOfOnePeriodAtOnceStoreExactlyOne) {
    // Both threads connect and type their figures first, and only then meet at the barrier, so the
    // two Save calls start as close together as the threads allow.
    std::barrier together(2);
    // Each thread writes only its own slot, and the slots are read only after both joins, so no
    // lock is needed.
    std::string refused[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        // `i` is captured by value so each thread keeps its own index; the rest is shared by
        // reference.
        runs[i] = std::thread([&, i] {
            try {
                auto conection = businesstest::create<_Conection>(ProgId::Conection);
                conection->Connect(data_.string(), workgroup_.string(), user_, Password, dir_.string());
                auto sheet = newCostSpital();
                sheet->put_IdPerioada(1);
                sheet->put_IdSpital(1);
                // The figures differ (100 and 101), so each thread can check that it kept its own
                // typing.
                sheet->put_Amount("c10_1", money(100 + i));
                together.arrive_and_wait();
                try {
                    sheet->Save();
                } catch (const com::Error& e) {
                    refused[i] = e.description();
                    // The refused workstation keeps what its user typed.
                    EXPECT_EQ(sheet->get_Amount("c10_1"), money(100 + i));
                    EXPECT_TRUE(sheet->get_IsDirty());
                }
                conection->Disconnect();
            } catch (const std::exception& e) {
                refused[i] = e.what();
            }
        });
    }
    for (auto& run : runs) run.join();
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 1);
    // Exactly one of the two strings must be empty: one workstation saved and the other was
    // refused. The stream prints both if not.
    EXPECT_TRUE(refused[0].empty() != refused[1].empty()) << refused[0] << " / " << refused[1];
    // With one side empty the concatenation is just the refused side's text, e.g. "" +
    // DuplicateHospital.
    EXPECT_EQ(refused[0] + refused[1], DuplicateHospital);
}

// Only the password is wrong; the expected description is the one connectFailed builds for a
// refused account.
TEST_P(WorkstationsTest, ALoginRefusedConnectsNothing) {
    auto conection = businesstest::create<_Conection>(ProgId::Conection);
    const com::Error e =
        errorOf([&] { conection->Connect(data_.string(), workgroup_.string(), user_, "wrong", dir_.string()); });
    EXPECT_EQ(e.description(), businesstest::connectFailed(businesstest::RefusedAccount));
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkstationsTest, allEngines(), engineName);

// What only a server database has.
class ServerWorkstationsTest : public WorkstationsTest {};

TEST_P(ServerWorkstationsTest, AConnectionLostInTheMiddleOfASaveWritesNothingAndTheNextSaveConnectsAgain) {
    // Another session holds the table, so that the save waits inside its transaction.
    server_->exec("BEGIN; LOCK TABLE Velmora_Spital IN EXCLUSIVE MODE");
    // The helper is joined after Save returns, so its work is finished before the locking session
    // rolls back.
    auto killer = testserver::endSessionOnceItWaitsForALock(server_->adminUri(), user_);
    auto sheet = newCostSpital();
    sheet->put_IdPerioada(1);
    sheet->put_IdSpital(1);
    sheet->put_Amount("c10_1", money(100));
    // The save waits on the table lock until its session is ended, then raises; errorOf returns
    // that error.
    const com::Error e = errorOf([&] { sheet->Save(); });
    killer.join();
    // Releases the exclusive lock the admin session took, so the next save can write.
    server_->exec("ROLLBACK");

    // Only a phrase of the description is required; the whole text is printed on failure.
    EXPECT_NE(e.description().find("nu poate fi contactat"), std::string::npos) << e.description();
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 0);
    EXPECT_TRUE(sheet->get_IsDirty());
    EXPECT_EQ(sheet->get_Amount("c10_1"), money(100));
    // The next save connects again and stores the figures.
    ASSERT_TRUE(sheet->Save());
    // Amounts are stored in units of Currency::Scale, so money(100) reads back as 100 * Scale.
    EXPECT_EQ(count("SELECT c10_1 FROM Velmora_Spital"), 100 * com::Currency::Scale);
}

// The rows of every table of two database files, compared cell by cell.
void expectSameTables(const fs::path& expected, const fs::path& actual) {
    auto a = rawdb::openRaw(expected, SQLITE_OPEN_READONLY);
    auto b = rawdb::openRaw(actual, SQLITE_OPEN_READONLY);
    // Lists tables and indexes from sqlite_master without SQLite's own, sorted by name, so the two
    // files' lists compare position by position.
    auto tables = [](sqlite3* db) {
        std::vector<std::string> names;
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT name FROM sqlite_master WHERE type IN ('table','index') AND name NOT LIKE 'sqlite%' ORDER BY name",
            -1, &raw, nullptr);
        while (sqlite3_step(raw) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        sqlite3_finalize(raw);
        return names;
    };
    // Flattens every cell of a table, row after row, into "type:text", so a NULL ("5:") differs
    // from an empty text ("3:").
    auto rows = [](sqlite3* db, const std::string& table) {
        std::vector<std::string> cells;
        sqlite3_stmt* raw = nullptr;
        // ORDER BY 1 makes the order independent of storage. For an index name SELECT fails to
        // prepare and both sides yield an empty vector, so indexes are compared only by name.
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY 1").c_str(), -1, &raw, nullptr) != SQLITE_OK)
            return cells;
        while (sqlite3_step(raw) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(raw); ++c) {
                const int type = sqlite3_column_type(raw, c);
                const auto* text = sqlite3_column_text(raw, c);
                cells.push_back(std::to_string(type) + ":" + (text ? reinterpret_cast<const char*>(text) : ""));
            }
        sqlite3_finalize(raw);
        return cells;
    };
    const auto names = tables(a.get());
    // ASSERT stops here when the names differ, before comparing rows of mismatched tables.
    ASSERT_EQ(tables(b.get()), names);
    for (const std::string& table : names) EXPECT_EQ(rows(b.get(), table), rows(a.get(), table)) << table;
}

TEST_P(ServerWorkstationsTest, BackupAndExportOfAServerHoldWhatThoseOfAFileHold) {
    const fs::path file = dir_ / "Velmora-file.mdb";
    // A fresh copy of the suite's database becomes the file database, written beside the server
    // one.
    fs::copy_file(businesstest::suiteFolder() / "Velmora.mdb", file);
    // The same rows, saved through the library, on the server and in the file.
    const auto fill = [&] {
        for (const int32_t period : {1, 2}) {
            auto sheet = newCostSpital();
            sheet->put_IdPerioada(period);
            sheet->put_IdSpital(1);
            // A fractional amount and, below, negative ones (-3 and -6) check that both stores
            // keep sign and scale alike.
            sheet->put_Amount("c10_1", com::Currency::parse("1234.5678"));
            sheet->put_Amount("c72", money(-3 * period));
            ASSERT_TRUE(sheet->Save());
            auto ward = newCostSectie();
            ward->put_IdPerioada(period);
            ward->put_IdSectieFiltrat(7);
            ward->put_Amount("c11_1", money(7));
            ASSERT_TRUE(ward->Save());
        }
        // Raw rows with date-time text, inserted directly rather than through the library objects.
        exec("INSERT INTO Velmora_Pacient (DataExternare) VALUES ('2024-01-31 10:00:00')");
        exec("INSERT INTO Velmora_Pacient (DataExternare) VALUES ('2024-02-10 00:00:00')");
    };
    // First on the server, through the fixture's connection.
    fill();
    // Then on the file, connected as User; addReferenceRows runs before fill on that connection.
    onWorkstation(file, User, [&] {
        addReferenceRows();
        fill();
    });

    const fs::path fromServer = dir_ / "server.mdb", fromFile = dir_ / "file.mdb";
    // Both databases are copied into files by the same routine, so they are compared in one form.
    ado::copyDatabase(ado::ServerSource{data_.string(), user_, Password}, fromServer);
    ado::copyDatabase(file, fromFile);
    expectSameTables(fromFile, fromServer);

    for (const auto& [source, target] :
         {std::pair{data_, dir_ / "export-server.mdb"}, {file, dir_ / "export-file.mdb"}}) {
        auto exporter = com::createInstance<_Export>(CLSID_Export);
        exporter->put_Sursa(source.string());
        exporter->put_Destinatie(target.string());
        // Only period 2 is exported from each source.
        exporter->put_IdPerioada(2);
        const bool server = source == data_;
        // The server is reached with the fixture's account, the file with User.
        ASSERT_TRUE(exporter->Export(workgroup_.string(), server ? user_ : User, Password, dir_.string()));
    }
    expectSameTables(dir_ / "export-file.mdb", dir_ / "export-server.mdb");
    // Of the two hospital sheets only the period-2 one is exported.
    EXPECT_EQ(rawdb::rawInt(dir_ / "export-server.mdb", "SELECT Count(*) FROM Velmora_Spital"), 1);
}

// A workstation of its own: a child process that connects as `user`, loads the sheet, types
// its figure, says "loaded", saves when told, and answers how the save went and what the
// sheet then holds. Never returns.
[[noreturn]] void workstationProcess(const std::string& database, const std::string& workgroup, const std::string& user,
                                     const std::string& folder, int32_t idCost, const char* amount, int64_t figure,
                                     int toParent, int fromParent) {
    std::string answer;
    try {
        auto conection = businesstest::create<_Conection>(ProgId::Conection);
        conection->Connect(database, workgroup, user, Password, folder);
        auto sheet = businesstest::create<_CostSpital>(ProgId::CostSpital);
        // A sheet that does not load turns into a "failed:" answer through the outer catch.
        if (!sheet->Load(idCost)) throw std::runtime_error("not loaded");
        sheet->put_Amount(amount, money(figure));
        // "L" tells the parent the sheet is loaded and typed; the child then blocks until the
        // parent sends its byte.
        if (::write(toParent, "L", 1) != 1) throw std::runtime_error("no parent");
        char go = 0;
        if (::read(fromParent, &go, 1) != 1) throw std::runtime_error("no parent");
        try {
            answer = sheet->Save() ? "saved" : "not saved";
        } catch (const com::Error& e) {
            answer = "refused:" + e.description();
        }
        // The figure is reported in whole units: 220 * Scale / Scale gives "kept:220".
        answer += "|kept:" + std::to_string(sheet->get_Amount(amount).units() / com::Currency::Scale) +
                  (sheet->get_IsDirty() ? "|dirty" : "|clean");
        conection->Disconnect();
    } catch (const std::exception& e) {
        answer = std::string("failed:") + e.what();
    }
    // _exit leaves without running the destructors and exit handlers of the forked copy of the
    // test process; the exit code is 1 only when the answer was written short.
    const ssize_t written = ::write(toParent, answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
}

// The parent's side of one child: `fromChild` is the read end of the child's upward pipe,
// `toChild` the write end of the downward one.
struct Workstation {
    pid_t pid = -1;
    int fromChild = -1, toChild = -1;
    std::string answer() const {
        std::string text;
        char buffer[512];
        // Reads until end of file, which comes when the child exits; that needs the parent to have
        // closed its own copy of the pipe's write end first.
        for (ssize_t n; (n = ::read(fromChild, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
};

TEST_P(ServerWorkstationsTest, TwoProcessesAsTwoAccountsSaveOneSheetTheSecondIsRefusedAndKeepsItsFigures) {
    auto sheet = newCostSpital();
    sheet->put_IdPerioada(1);
    sheet->put_IdSpital(1);
    sheet->put_Amount("c10_1", money(100));
    sheet->put_Amount("c11_1", money(200));
    ASSERT_TRUE(sheet->Save());
    const int32_t id = sheet->get_IdCost();
    // A second login, so the two children save as different accounts, with rights on every table
    // and sequence.
    const std::string other = server_->makeLoginRole("other", Password);
    server_->exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + other +
                  "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + other);
    // The children make connections of their own: none of this process's goes with them.
    conection_->Disconnect();

    Workstation stations[2];
    // Each child changes a different column: the first c10_1 to 110, the second c11_1 to 220.
    const std::pair<const char*, int64_t> typed[2] = {{"c10_1", 110}, {"c11_1", 220}};
    for (int i = 0; i < 2; ++i) {
        int up[2], down[2];
        ASSERT_EQ(::pipe(up), 0);
        ASSERT_EQ(::pipe(down), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            // The child never returns from here, so it never runs the parent's code below.
            workstationProcess(data_.string(), workgroup_.string(), i == 0 ? user_ : other, dir_.string(), id,
                               typed[i].first, typed[i].second, up[1], down[0]);
        }
        ::close(up[1]);
        ::close(down[0]);
        // The parent keeps only the read end of `up` and the write end of `down`.
        stations[i] = {pid, up[0], down[1]};
    }
    // Both have loaded the sheet before either saves.
    for (auto& station : stations) {
        // Both children must have sent "L" before either is told to save, so both hold the sheet
        // as first stored.
        char loaded = 0;
        ASSERT_EQ(::read(station.fromChild, &loaded, 1), 1);
    }
    std::string answers[2];
    // Children are told to save one at a time, and the first's answer is read to its end before
    // the second is told, so the first save finishes first.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::write(stations[i].toChild, "G", 1), 1);
        answers[i] = stations[i].answer();
        int status = 0;
        ::waitpid(stations[i].pid, &status, 0);
        ::close(stations[i].fromChild);
        ::close(stations[i].toChild);
    }
    EXPECT_EQ(answers[0], "saved|kept:110|clean");
    EXPECT_EQ(answers[1],
              "refused:Fisa a fost modificata de alt utilizator dupa ce a fost incarcata. Notati modificarile, apasati "
              "Renunta, apoi incarcati fisa cu Cauta... si refaceti modificarile.|kept:220|dirty");
    // Nothing stored is lost: the first one's figure and the figures neither changed.
    conection_ = connect();
    EXPECT_EQ(count("SELECT c10_1 FROM Velmora_Spital WHERE IdCost=" + std::to_string(id)), 110 * com::Currency::Scale);
    // Still 200: the second child's 220 was refused.
    EXPECT_EQ(count("SELECT c11_1 FROM Velmora_Spital WHERE IdCost=" + std::to_string(id)), 200 * com::Currency::Scale);
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 1);
}

// Only PostgreSQL, since these tests need a server database.
INSTANTIATE_TEST_SUITE_P(Server, ServerWorkstationsTest, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace coststest
