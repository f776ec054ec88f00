// mkdata's backup and restore of a server database of the tests' private server: the backup
// the menu writes, taken while the program writes, with the rights of its folder's files and
// the oldest removed; a restore refused for a file that is no backup or while the program is
// connected, the rows kept first, then all replaced in one transaction, ids kept.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "../support/server.h"
#include "../support/temp_folder.h"
#include "ado/ado.h"
#include "ado/compaction.h"
#include "backup.h"
#include "database.h"
#include "mkdata_helpers.h"
#include "server_database.h"

namespace {

using mkdatatest::failureOf;
using mkdatatest::modeAndGroup;
using mkdatatest::passwordOf;
using mkdatatest::StaffGroup;

const std::filesystem::path Data = VELMORA_DATA_DIR;
constexpr com::BackupDay Day{2031, 3, 4};
constexpr mkdata::RestoreMoment Moment{Day, 9, 8, 7};

// Every row of every table of the schema as text, table by table, in the order of the ids:
// money as its count of ten-thousandths, dates with their time, NULL as "-".
struct Rows {
    std::map<std::string, std::vector<std::string>> tables;
    bool operator==(const Rows&) const = default;
};

struct Column {
    std::string name, type;
};

std::map<std::string, std::vector<Column>> schemaColumns() {
    const auto model = mkdata::schemaDatabase(Data / "schema.sql");
    std::map<std::string, std::vector<Column>> tables;
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(model.get(),
                       "SELECT m.name, c.name, upper(c.type) FROM sqlite_master m, pragma_table_info(m.name) c "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' ORDER BY m.name, c.cid",
                       -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
        tables[reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0))].push_back(
            {reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
             reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2))});
    return tables;
}

Rows serverRows(const testserver::Database& db) {
    Rows rows;
    for (const auto& [table, columns] : schemaColumns()) {
        std::vector<std::string> read;
        for (const Column& c : columns)
            read.push_back(c.type == "CURRENCY"   ? "(" + c.name + " * 10000)::bigint::text"
                           : c.type == "DATETIME" ? "to_char(" + c.name + ", 'YYYY-MM-DD HH24:MI:SS')"
                                                  : c.name + "::text");
        std::string list;
        for (const auto& r : read) list += (list.empty() ? "" : ", ") + ("coalesce(" + r + ", '-')");
        const std::string sql = "SELECT concat_ws('|', " + list + ") FROM " + table;
        const testserver::Result r = testserver::query(db.admin(), sql);
        EXPECT_EQ(PQresultStatus(r.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(r.get());
        auto& out = rows.tables[table];
        for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
        std::sort(out.begin(), out.end());
    }
    return rows;
}

Rows fileRows(const std::filesystem::path& file) {
    const auto db = mkdata::openDatabase(file, false);
    Rows rows;
    for (const auto& [table, columns] : schemaColumns()) {
        std::vector<std::string> read;
        for (const Column& c : columns) read.push_back("coalesce(CAST(" + c.name + " AS TEXT), '-')");
        std::string list;
        for (const auto& r : read) list += (list.empty() ? "" : " || '|' || ") + r;
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), ("SELECT " + list + " FROM " + table).c_str(), -1, &raw, nullptr),
                  SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
        auto& out = rows.tables[table];
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        std::sort(out.begin(), out.end());
    }
    return rows;
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs statements on a database file outside the data layer, as a file is damaged by hand.
void alterFile(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(file.string() + ": " + why);
    }
}

// Runs mkdata; answers its exit status and what it wrote to both outputs.
std::pair<int, std::string> runTool(const std::string& arguments) {
    FILE* pipe = ::popen(("'" MKDATA_PATH "' " + arguments + " 2>&1 </dev/null").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run mkdata");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class MkdataServerBackup : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("PGUSER", testserver::server().superuser.c_str(), 1);
        ::setenv("PGPASSWORD", testserver::server().password.c_str(), 1);
        ana = db.roleName("ana");
    }

    mkdata::ServerPlace make(const testserver::Database& where, const std::string& account) {
        mkdata::ServerDatabaseRequest r;
        r.place = {where.uri(), ""};
        r.hospitalCode = "SJU";
        r.hospitalName = "Spitalul Judetean";
        r.county = "Cluj";
        r.accounts = {account};
        r.data = Data;
        mkdata::makeServerDatabase(r, passwordOf);
        return r.place;
    }

    com::ComPtr<ado::Connection> login(const testserver::Database& where, const std::string& user,
                                       testserver::Transport transport = testserver::Transport::Socket) const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString(user, passwordOf(user), where.uri(transport), ""), user, passwordOf(user));
        return c;
    }

    // A sheet of the hospital with money in it, and another hospital.
    static void work(ado::Connection& c) {
        c.Execute("INSERT INTO Velmora_Spital (IdPerioada, IdSpital, TCP, c02_1) VALUES (3, 1, 1234.5678, -0.0001)");
        c.Execute("INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES ('S2', 'Spitalul 2; ''tab''\t', 13)");
    }

    // A new row saved as the program saves a sheet (the keyset's AddNew and Update); its id.
    static int64_t saveSheet(const com::ComPtr<ado::Connection>& c, int32_t period) {
        ado::Recordset rs;
        rs.Open("SELECT IdCost, IdPerioada, IdSpital FROM Velmora_Spital WHERE IdCost = 0", c, ado::CursorType::Keyset,
                ado::LockType::Optimistic);
        rs.AddNew();
        rs.Collect("IdPerioada", com::Variant(period));
        rs.Collect("IdSpital", com::Variant(int32_t{1}));
        rs.Update();
        const int64_t id = rs.Collect("IdCost").toLong();
        rs.Close();
        return id;
    }

    std::filesystem::path backup(const mkdata::ServerPlace& place, const com::BackupDay& day = Day,
                                 std::optional<size_t> keep = {}, std::ostream* said = nullptr) {
        std::ostringstream out;
        mkdata::backupDatabase({{{}, {}, place}, backups.path(), keep}, day, said ? *said : out);
        return backups.path() / com::backupFileName(day);
    }

    std::string restore(const mkdata::ServerPlace& place, const std::filesystem::path& file) {
        std::ostringstream out;
        mkdata::restoreDatabase({{}, {}, place}, file, Data / "schema.sql", Moment, out);
        return out.str();
    }

    std::filesystem::path kept() const {
        return backups.path() / com::beforeRestoreFileName(Moment.day, Moment.hour, Moment.minute, Moment.second);
    }

    static bool root() { return ::geteuid() == 0; }

    testserver::Database db;
    test::TempFolder backups{"mkdata-server-backups"};
    std::string ana;
};

TEST_F(MkdataServerBackup, ABackupIsTheFileTheMenuWritesAndHoldsWhatTheServerHoldsWhileTheProgramWrites) {
    const auto place = make(db, ana);
    auto running = login(db, ana);
    work(*running);
    // A change of the program not yet committed is not in the backup.
    running->BeginTrans();
    running->Execute("DELETE FROM Nom_Spitale WHERE CodSpital = 'S2'");
    const auto file = backup(place);
    running->RollbackTrans();
    EXPECT_EQ(fileRows(file), serverRows(db));
    EXPECT_EQ(fileRows(file).tables.at("Velmora_Spital").size(), 1u);
    // Byte for byte what Administrare -> Backup writes, through the account's own login.
    const auto menu = backups.path() / "menu.mdb";
    ado::copyDatabase(ado::ServerSource{db.uri(testserver::Transport::Tls), ana, passwordOf(ana)}, menu);
    EXPECT_EQ(bytesOf(file), bytesOf(menu));
    // The program writes on; the next backup has it.
    running->Execute("UPDATE Velmora_Spital SET TCP = 1");
    EXPECT_EQ(fileRows(backup(place)), serverRows(db));
    // A server's backup needs its folder.
    EXPECT_NE(failureOf([&] {
                  std::ostringstream out;
                  mkdata::backupDatabase({{{}, {}, place}, {}, std::nullopt}, Day, out);
              }).find("needs a folder"),
              std::string::npos);
}

TEST_F(MkdataServerBackup, ABackupHasTheRightsOfItsFoldersFilesAndKeepsTheNewest) {
    const auto place = make(db, ana);
    // A folder of the staff group's: the group may read and write the backups, no one else.
    const gid_t staff = root() ? StaffGroup : ::getegid();
    ASSERT_EQ(::chown(backups.path().c_str(), static_cast<uid_t>(-1), staff), 0);
    ASSERT_EQ(::chmod(backups.path().c_str(), 02770), 0);
    const auto older = [&](int day) { return backups.path() / com::backupFileName({2031, 3, day}); };
    for (int day : {1, 2, 3}) std::ofstream(older(day)) << "an older backup";
    std::ofstream(backups.path() / "VelmoraBck__notes.mdb") << "not a backup";
    std::ostringstream said;
    const auto file = backup(place, Day, 2, &said);
    EXPECT_EQ(modeAndGroup(file), std::make_pair(mode_t{0660}, staff));
    EXPECT_EQ(said.str(), "Backup written: " + file.string() + "\nRemoved the older backup " + older(2).string() +
                              "\nRemoved the older backup " + older(1).string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(older(3)));
    EXPECT_TRUE(std::filesystem::exists(backups.path() / "VelmoraBck__notes.mdb"));
    // The menu's backup of a server has the same rights in the same folder.
    const auto menu = backups.path() / "menu.mdb";
    ado::copyDatabase(ado::ServerSource{db.uri(), ana, passwordOf(ana)}, menu);
    EXPECT_EQ(modeAndGroup(menu), std::make_pair(mode_t{0660}, staff));

    // A folder the group may not write: the owner's alone, whatever the umask.
    ASSERT_EQ(::chmod(backups.path().c_str(), 0755), 0);
    const mode_t mask = ::umask(0);
    EXPECT_EQ(modeAndGroup(backup(place, {2031, 3, 5})), std::make_pair(mode_t{0600}, staff));
    std::filesystem::remove(menu);
    ado::copyDatabase(ado::ServerSource{db.uri(), ana, passwordOf(ana)}, menu);
    EXPECT_EQ(modeAndGroup(menu), std::make_pair(mode_t{0600}, staff));
    ::umask(mask);
}

TEST_F(MkdataServerBackup, ARestoreIsRefusedWhileAnAccountIsConnectedOrForAFileThatIsNoBackup) {
    const auto place = make(db, ana);
    auto running = login(db, ana);
    auto overTls = login(db, ana, testserver::Transport::Tls);
    work(*running);
    const auto file = backup(place);
    running->Execute("DELETE FROM Nom_Spitale WHERE CodSpital = 'S2'");
    const Rows before = serverRows(db);
    const std::string inUse = failureOf([&] { restore(place, file); });
    EXPECT_NE(inUse.find("in use by " + ana + " (127.0.0.1), " + ana +
                         " (local); close the program on every workstation"),
              std::string::npos)
        << inUse;
    EXPECT_EQ(serverRows(db), before);
    EXPECT_FALSE(std::filesystem::exists(kept()));
    running->Close();
    overTls->Close();

    const auto refusal = [&](const std::filesystem::path& bad) {
        const std::string why = failureOf([&] { restore(place, bad); });
        EXPECT_EQ(serverRows(db), before);
        EXPECT_FALSE(std::filesystem::exists(kept()));
        return why;
    };
    const auto garbage = backups.path() / "garbage.mdb";
    std::ofstream(garbage) << "no database";
    EXPECT_NE(refusal(garbage).find(garbage.string() + ": file is not a database (it is no sound database"),
              std::string::npos);
    // A backup cut short, as a copy that ran out of disk.
    const auto cut = backups.path() / "cut.mdb";
    const std::string whole = bytesOf(file);
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
    EXPECT_NE(refusal(cut).find(cut.string() + ": "), std::string::npos);
    // A database of something else, and a backup that lost a column.
    const auto foreign = backups.path() / "foreign.mdb";
    alterFile(foreign, "CREATE TABLE Notes (a TEXT)");
    EXPECT_NE(refusal(foreign).find(foreign.string() +
                                    ": is no database of Velmora's: it lacks the table Lista_Sectii"),
              std::string::npos);
    const auto lacking = backups.path() / "lacking.mdb";
    std::filesystem::copy_file(file, lacking);
    alterFile(lacking, "ALTER TABLE Velmora_Spital DROP COLUMN c02_1");
    EXPECT_NE(refusal(lacking).find("it lacks the column Velmora_Spital.c02_1; choose another backup"),
              std::string::npos);
}

TEST_F(MkdataServerBackup, ARestoreKeepsTheRowsFirstThenPutsTheBackupsRowsWithTheirIdsAndMovesTheNextIds) {
    const auto place = make(db, ana);
    {
        auto running = login(db, ana);
        work(*running);
        for (int i = 0; i < 5; ++i) running->Execute("INSERT INTO Nom_Spitale (CodSpital) VALUES ('X')");
        running->Execute("DELETE FROM Nom_Spitale WHERE CodSpital = 'X' AND IdSpital < 7");
    }
    const auto file = backup(place);
    const Rows saved = serverRows(db);

    // Into a new database of another server's (as after a server was replaced): its ids
    // are behind the backup's.
    testserver::Database other;
    const std::string ion = other.roleName("ion");
    const auto otherPlace = make(other, ion);
    {
        auto running = login(other, ion);
        running->Execute("INSERT INTO Nom_Spitale (CodSpital) VALUES ('Y')");
    }
    const Rows replaced = serverRows(other);
    const std::string said = restore(otherPlace, file);
    EXPECT_EQ(said, "Kept the database's rows as " + kept().string() + "\nRestored server database " + other.name() +
                        " from " + file.string() + "\n");
    EXPECT_EQ(fileRows(kept()), replaced);
    EXPECT_EQ(serverRows(other), saved);

    // The next row of each table gets an id after the backup's highest: a hospital, and a
    // sheet saved as the program saves one.
    auto running = login(other, ion);
    ado::Recordset rs;
    rs.Open("SELECT IdSpital, CodSpital FROM Nom_Spitale WHERE IdSpital = 0", running, ado::CursorType::Keyset,
            ado::LockType::Optimistic);
    rs.AddNew();
    rs.Collect("CodSpital", com::Variant("Z"));
    rs.Update();
    EXPECT_EQ(rs.Collect("IdSpital").toLong(), std::stol(other.value("SELECT max(IdSpital) FROM Nom_Spitale").value()));
    EXPECT_EQ(rs.Collect("IdSpital").toLong(), 8);
    rs.Close();
    EXPECT_EQ(saveSheet(running, 4), 2);

    // The file kept puts the rows back as they were.
    running->Close();
    restore(otherPlace, kept());
    EXPECT_EQ(serverRows(other), replaced);
}

TEST_F(MkdataServerBackup, ARestoreThatFailsInTheMiddleLeavesTheRowsAndTheNextIdsAsTheyWere) {
    const auto place = make(db, ana);
    const auto file = backup(place);
    // The database to restore into has more rows than the backup, with higher ids.
    {
        auto running = login(db, ana);
        work(*running);
        for (int i = 0; i < 5; ++i) running->Execute("INSERT INTO Nom_Spitale (CodSpital) VALUES ('X')");
        saveSheet(running, 5);
    }
    const Rows before = serverRows(db);
    const std::string topHospital = db.value("SELECT max(IdSpital) FROM Nom_Spitale").value();
    const std::string topSheet = db.value("SELECT max(IdCost) FROM Velmora_Spital").value();

    // Files that pass the checks but fail after the first tables were replaced: a date the
    // server refuses, a text where an amount belongs.
    const auto badDate = backups.path() / "bad-date.mdb";
    std::filesystem::copy_file(file, badDate);
    alterFile(badDate, "INSERT INTO Velmora_Pacient (IdPacient, DataExternare) VALUES (1, 'not a date')");
    const auto badMoney = backups.path() / "bad-money.mdb";
    std::filesystem::copy_file(file, badMoney);
    alterFile(badMoney, "INSERT INTO Velmora_Spital (IdCost, IdPerioada, IdSpital, TCP) VALUES (1, 3, 1, 'abc')");
    for (const auto& bad : {badDate, badMoney}) {
        SCOPED_TRACE(bad.string());
        std::filesystem::remove(kept());
        const std::string why = failureOf([&] { restore(place, bad); });
        EXPECT_NE(why.find(bad.filename().string() == "bad-money.mdb"
                               ? bad.string() + ": the table Velmora_Spital: the column TCP holds"
                               : "the table Velmora_Pacient: invalid input syntax for type timestamp"),
                  std::string::npos)
            << why;
        EXPECT_EQ(serverRows(db), before);
        EXPECT_EQ(fileRows(kept()), before);  // kept before anything was replaced
    }
    // The next ids follow the rows still there.
    auto running = login(db, ana);
    running->Execute("INSERT INTO Nom_Spitale (CodSpital) VALUES ('Z')");
    EXPECT_EQ(db.value("SELECT max(IdSpital) FROM Nom_Spitale"), std::to_string(std::stoi(topHospital) + 1));
    EXPECT_EQ(saveSheet(running, 6), std::stoi(topSheet) + 1);
}

// The command line, as the README schedules and runs it.
TEST_F(MkdataServerBackup, TheCommandLineBacksUpAndRestoresAUri) {
    make(db, ana);
    const std::string uri = "'" + db.uri() + "'";
    const std::string to = " --to '" + backups.path().string() + "'";
    const auto [missing, usage] = runTool("backup " + uri);
    EXPECT_EQ(missing, 2);
    EXPECT_NE(usage.find("backup of a server database needs --to DIR"), std::string::npos) << usage;
    const auto [written, said] = runTool("backup " + uri + to + " --keep 3");
    ASSERT_EQ(written, 0) << said;
    ASSERT_EQ(said.rfind("Backup written: " + backups.path().string() + "/VelmoraBck__", 0), 0u) << said;
    const std::filesystem::path file = said.substr(16, said.find('\n') - 16);

    auto running = login(db, ana);
    running->Execute("DELETE FROM Nom_Spitale");
    const auto [refused, why] = runTool("restore " + uri + " '" + file.string() + "'");
    EXPECT_EQ(refused, 1);
    EXPECT_NE(why.find("in use by " + ana + " (local)"), std::string::npos) << why;
    running->Close();
    const auto [restored, told] = runTool("restore " + uri + " '" + file.string() + "'");
    EXPECT_EQ(restored, 0) << told;
    EXPECT_EQ(db.value("SELECT count(*) FROM Nom_Spitale"), "1");
    const auto [folderOption, refusedOption] =
        runTool("restore " + uri + " '" + file.string() + "' --database-name x.mdb");
    EXPECT_EQ(folderOption, 2);
    EXPECT_NE(refusedOption.find("--database-name is for a data folder"), std::string::npos) << refusedOption;
}

}  // namespace
