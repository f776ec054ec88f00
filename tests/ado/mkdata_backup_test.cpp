// mkdata's backup and restore of a data folder's database: a consistent backup while the
// program writes, the oldest backups removed by the day in their name, failures that leave
// the earlier file whole, and a restore that checks the file, keeps the database it replaces
// and gives the group a database it can use.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "backup.h"
#include "com/error.h"
#include "database.h"
#include "datafolder.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// Files the data folder makes get this group only when the tests run as root, and inChild runs its
// body as a member of it alone, so a refusal or a success there comes from the group's rights.
constexpr gid_t StaffGroup = 54321;  // a group that no account of the machine belongs to

// Gives each account a password derived from its name ("operator" gets "pw-operator"), so
// makeDataFolder can take it as its password source and openAs can rebuild the same login later.
std::string passwordOf(const std::string& account) { return "pw-" + account; }

// lstat reads a link's own rights, not its target's. The mask keeps the permission bits and drops
// the file type, so a regular file with mode 0100660 gives 0660. When lstat fails, the zeroed
// struct gives {0, 0}.
std::pair<mode_t, gid_t> modeAndGroup(const fs::path& file) {
    struct stat st {};
    ::lstat(file.c_str(), &st);
    return {st.st_mode & 07777, st.st_gid};
}

// Turns a failure into the text tests compare: com::Error's description is caught before the
// generic what(), and an empty string means the action threw nothing. Exceptions of other types
// are not caught.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const com::Error& e) {
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Binary mode writes the bytes unchanged and truncates an existing file; the temporary stream
// closes at the end of the statement, so the file is complete before the next line reads it.
void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The tool's exit status and everything it printed, standard error included.
struct Outcome {
    int status;
    std::string output;
};

Outcome runTool(const std::string& arguments) {
    // The tool's path is quoted here, but the arguments go to the shell as given, so callers
    // single-quote paths themselves. Standard error is merged into the pipe, and standard input
    // comes from /dev/null so the tool can never wait for an answer.
    const std::string command = "'" MKDATA_PATH "' " + arguments + " 2>&1 </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // fread returns 0 only at end of output or on error, so the loop gathers all the tool printed
    // before pclose waits for it.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // -1 when the tool did not exit normally (killed by a signal), so no test mistakes that for an
    // exit status.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Names today's backup as the tool itself would, so a test can find the file a real mkdata run
// wrote. tm_year counts from 1900 and tm_mon from 0: 3 February 2025 is tm_year 125 and tm_mon 1,
// giving {2025, 2, 3}.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return com::backupFileName({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

// Each test gets a fresh data folder made by mkdata inside the temporary folder, with the single
// account "operator" and, as root, the staff group.
class BackupFolder : public adotest::DataFolder {
protected:
    void SetUp() override {
        adotest::DataFolder::SetUp();
        hospital = folder / "spital";
        mkdata::DataFolderRequest r;
        r.folder = hospital;
        r.hospitalCode = "SJU01";
        r.hospitalName = "Spitalul Judetean";
        r.county = "Cluj";
        r.accounts = {"operator"};
        if (root()) r.group = StaffGroup;
        mkdata::makeDataFolder(r, passwordOf);
        // The folder where backups go when no other is named, as the reports checked below show.
        backups = hospital / "backup";
    }
    static bool root() { return ::geteuid() == 0; }

    // The live database and the workgroup file of the test's folder, with no value for the third
    // member.
    mkdata::DatabasePlace place() const {
        return {hospital, {hospital / "Velmora.mdb", hospital / "Velmora.mdw"}, std::nullopt};
    }
    // Opens through the data layer as "operator" with the folder's workgroup file, so checks go
    // through the same login a run of the program would use.
    com::ComPtr<ado::Connection> openAs(const fs::path& database) const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString("operator", passwordOf("operator"), database.string(),
                                           (hospital / "Velmora.mdw").string()));
        return c;
    }
    // Counts the rows of that table in any database file: a backup, a kept file or the live one.
    // The connection is closed before returning so the file is not held during a later restore.
    int64_t wards(const fs::path& database) const {
        auto c = openAs(database);
        ado::Recordset rs;
        rs.Open("SELECT Count(*) As N FROM Lista_Sectii___Filtrat", c);
        const int64_t n = rs.field("N").toLong();
        rs.Close();
        c->Close();
        return n;
    }
    // Commits one row with IdSectie 1 and the given NrSectie into the live database, so each call
    // raises its count by one.
    void addWard(int number) const {
        auto c = openAs(hospital / "Velmora.mdb");
        c->Execute("INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) VALUES (1, 1, " +
                   std::to_string(number) + ")");
        c->Close();
    }
    // Runs the backup in this process with the day fixed by the caller, so the file's name is
    // known: {2025, 2, 3} writes VelmoraBck__03.02.2025.mdb. Returns what the backup reported.
    std::string backup(const com::BackupDay& day, std::optional<size_t> keep = {}, const fs::path& to = {}) const {
        std::ostringstream out;
        mkdata::backupDatabase({place(), to, keep}, day, out);
        return out.str();
    }
    // The default moment names the kept file after the day and time, {{2025, 3, 4}, 9, 5, 7}
    // giving ..._04.03.2025_090507.mdb. The file is checked against data/schema.sql.
    std::string restore(const fs::path& file, const mkdata::RestoreMoment& now = {{2025, 3, 4}, 9, 5, 7}) const {
        std::ostringstream out;
        mkdata::restoreDatabase(place(), file, fs::path(VELMORA_DATA_DIR) / "schema.sql", now, out);
        return out.str();
    }
    // The rights the folder's files have: 0660 with the staff group where the tests may give it.
    std::pair<mode_t, gid_t> groupFile() const {
        // Without root, no other group can be given, so the files stay the tester's own with mode
        // 0600.
        return root() ? std::make_pair(mode_t{0660}, StaffGroup) : std::make_pair(mode_t{0600}, ::getegid());
    }

    fs::path hospital, backups;
};

TEST_F(BackupFolder, ABackupTakenWhileARunWritesIsConsistent) {
    // A run of the program holds the database with a change not yet committed.
    auto running = openAs(hospital / "Velmora.mdb");
    // The open transaction holds an uncommitted row while the backup runs.
    running->BeginTrans();
    running->Execute("INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) VALUES (1, 1, 99)");
    const std::string written = backup({2025, 2, 3});
    EXPECT_EQ(written, "Backup written: " + (backups / "VelmoraBck__03.02.2025.mdb").string() + "\n");
    // 0 rows: the backup holds only what was committed, not the row the open transaction added.
    EXPECT_EQ(wards(backups / "VelmoraBck__03.02.2025.mdb"), 0);
    // After the commit, exactly one row with IdSectie 1 exists, which each later copy must hold.
    running->CommitTrans();

    // Another thread commits two rows at a time while the tool backs up: every copy holds
    // whole transactions only, and the file has the folder's group and mode.
    std::atomic<bool> stop{false};
    // Each pass commits two rows with IdSectie 2 in one transaction; the short pause lets the
    // tool's backups fall between commits as well as during them.
    std::thread writer([&] {
        auto c = openAs(hospital / "Velmora.mdb");
        for (int n = 0; !stop; ++n) {
            c->BeginTrans();
            for (int i = 0; i < 2; ++i)
                c->Execute("INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) VALUES (1, 2, " +
                           std::to_string(n) + ")");
            c->CommitTrans();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        c->Close();
    });
    // Five real runs of the tool, each writing today's file again over the previous one.
    for (int i = 0; i < 5; ++i) {
        const Outcome run = runTool("backup '" + hospital.string() + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "Backup written: " + (backups / today()).string() + "\n");
        const int64_t rows = wards(backups / today());
        // A consistent copy holds the one committed row plus whole pairs: 1 + 2 × 3 = 7 is odd,
        // while half a transaction would give an even count.
        EXPECT_EQ(rows % 2, 1) << rows;  // the one row committed before, and pairs
        auto check = openAs(backups / today());
        ado::Recordset rs;
        rs.Open("SELECT Count(*) As N FROM Lista_Sectii___Filtrat WHERE IdSectie = 1", check);
        EXPECT_EQ(rs.field("N").toLong(), 1);
        rs.Close();
        check->Close();
    }
    // The atomic flag ends the writer's loop, and join waits for it to close its connection before
    // the held one closes.
    stop = true;
    writer.join();
    running->Close();
    EXPECT_EQ(modeAndGroup(backups / today()), groupFile());
}

// Sorted by name, 01.01.2099 would come first. By day the order is 15.06.2020, 31.12.2020,
// 02.01.2021, 01.01.2099, and keep must follow that order.
TEST_F(BackupFolder, KeepRemovesOnlyTheOldestBackupsOfTheDaysName) {
    // Days whose order is not that of their names' letters; other files beside them.
    const std::vector<std::string> days = {"VelmoraBck__15.06.2020.mdb", "VelmoraBck__02.01.2021.mdb",
                                           "VelmoraBck__31.12.2020.mdb", "VelmoraBck__01.01.2099.mdb"};
    for (const auto& name : days) writeBytes(backups / name, name);
    // Names that are not exactly a backup of a day: a kept restore file, text, an impossible date,
    // one-digit day and month, other letter case, an extra suffix. Keep must leave each of them
    // alone.
    const std::vector<std::string> others = {"VelmoraBck__inainte-de-restaurare_01.01.2019_101010.mdb",
                                             "notes.txt",
                                             "VelmoraBck__31.02.2019.mdb",
                                             "VelmoraBck__1.1.2019.mdb",
                                             "velmorabck__01.01.2019.mdb",
                                             "VelmoraBck__01.01.2019.mdb.bak"};
    for (const auto& name : others) writeBytes(backups / name, name);
    // A folder and a link that do carry a day's name: neither may be removed, nor the file the
    // link leads to.
    fs::create_directory(backups / "VelmoraBck__01.01.2019.mdb");
    writeBytes(folder / "precious", "precious");
    fs::create_symlink(folder / "precious", backups / "VelmoraBck__02.01.2019.mdb");

    // With the new 10.03.2025 file there are five dated backups. Keeping 3 leaves 2099, 2025 and
    // 2021, and removes 31.12.2020 and then 15.06.2020, newest first, as the report lists.
    const std::string told = backup({2025, 3, 10}, 3);
    EXPECT_EQ(told, "Backup written: " + (backups / "VelmoraBck__10.03.2025.mdb").string() +
                        "\nRemoved the older backup " + (backups / "VelmoraBck__31.12.2020.mdb").string() +
                        "\nRemoved the older backup " + (backups / "VelmoraBck__15.06.2020.mdb").string() + "\n");
    for (const char* kept : {"VelmoraBck__01.01.2099.mdb", "VelmoraBck__10.03.2025.mdb", "VelmoraBck__02.01.2021.mdb"})
        EXPECT_TRUE(fs::exists(backups / kept)) << kept;
    for (const char* gone : {"VelmoraBck__31.12.2020.mdb", "VelmoraBck__15.06.2020.mdb"})
        EXPECT_FALSE(fs::exists(backups / gone)) << gone;

    // One newer day than the one written: that one stays too, never removed.
    backup({2025, 3, 10}, 1);
    // With keep 1, the 2099 backup is newer than the one written and stays, the written one stays
    // as well, and 02.01.2021 goes.
    EXPECT_TRUE(fs::exists(backups / "VelmoraBck__01.01.2099.mdb"));
    EXPECT_TRUE(fs::exists(backups / "VelmoraBck__10.03.2025.mdb"));
    EXPECT_FALSE(fs::exists(backups / "VelmoraBck__02.01.2021.mdb"));
    // Content checks show the other files were neither removed nor rewritten.
    for (const auto& name : others) EXPECT_EQ(adotest::readAll(backups / name), name);
    EXPECT_TRUE(fs::is_directory(backups / "VelmoraBck__01.01.2019.mdb"));
    EXPECT_TRUE(fs::is_symlink(backups / "VelmoraBck__02.01.2019.mdb"));
    EXPECT_EQ(adotest::readAll(folder / "precious"), "precious");

    // The tool's own arguments.
    const Outcome none = runTool("backup '" + hospital.string() + "' --keep 0");
    // A bad argument exits with 2, not 1; rfind(…, 0) == 0 checks that the output starts with the
    // message.
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.output.rfind("mkdata: --keep 0: not a number of backups (1 or more)\n", 0), 0u) << none.output;
    // This run writes today's backup, and the test expects the 10.03.2025 file to be among those
    // --keep 2 removes.
    const Outcome kept = runTool("backup '" + hospital.string() + "' --keep 2");
    EXPECT_EQ(kept.status, 0) << kept.output;
    EXPECT_FALSE(fs::exists(backups / "VelmoraBck__10.03.2025.mdb")) << kept.output;
}

TEST_F(BackupFolder, AFailedBackupNamesTheFileAndLeavesTheEarlierOneWhole) {
    // The earlier backup holds no rows; addWard then makes the live database differ from it.
    backup({2025, 2, 3});
    const fs::path earlier = backups / "VelmoraBck__03.02.2025.mdb";
    const std::string before = adotest::readAll(earlier);
    addWard(1);

    // A folder where the file should be.
    fs::create_directory(backups / today());
    // A folder in the place of today's file makes the write fail with exit status 1, and the
    // system's reason is shown after the path.
    const Outcome inTheWay = runTool("backup '" + hospital.string() + "' --keep 1");
    EXPECT_EQ(inTheWay.status, 1);
    EXPECT_EQ(inTheWay.output, "mkdata: " + (backups / today()).string() + ": cannot write it: Is a directory\n");
    EXPECT_TRUE(fs::is_directory(backups / today()));
    EXPECT_EQ(adotest::readAll(earlier), before);  // --keep did not run

    // A backup folder that may not be written, by a member of the group who is not root.
    const fs::path closed = folder / "closed";
    // The copy gives the closed folder a backup file that a write there would replace.
    fs::create_directory(closed);
    fs::copy_file(earlier, closed / "VelmoraBck__03.02.2025.mdb");
    // Mode 0755: a group member may read and enter the folder but not write into it.
    fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Only root can run the child as another account, so without root this part is skipped.
    if (root()) {
        const std::string refused = (closed / "VelmoraBck__03.02.2025.mdb").string() + ": cannot write it: ";
        EXPECT_EQ(adotest::inChild(
                      [&] {
                          // The child returns 0 only when the backup fails with a message that
                          // starts with the file's path, so a success or another failure makes
                          // inChild report 1.
                          const std::string failure = failureOf([&] { backup({2025, 2, 3}, 1, closed); });
                          return failure.rfind(refused, 0) == 0 ? 0 : 1;
                      },
                      adotest::otherUser(), StaffGroup),
                  0);
        // The refused backup left the earlier copy's bytes unchanged and its row count at 0.
        EXPECT_EQ(adotest::readAll(closed / "VelmoraBck__03.02.2025.mdb"), before);
        EXPECT_EQ(wards(closed / "VelmoraBck__03.02.2025.mdb"), 0);
    }
    // A backup folder that is a link: refused, nothing written where it leads.
    fs::remove_all(backups);
    // The backup folder becomes a link to the closed folder, which a backup must refuse to follow.
    fs::create_directory_symlink(closed, backups);
    EXPECT_EQ(failureOf([&] {
                  backup({2025, 2, 3});
              }),
              backups.string() +
                  ": a link where a folder is expected; mkdata follows no link: name the folder itself or remove "
                  "the link");
    // Still 0 rows, so nothing was written through the link into the closed folder.
    EXPECT_EQ(wards(closed / "VelmoraBck__03.02.2025.mdb"), 0);

    // A link in the database's place, which could lead to a file only root may read.
    fs::remove(backups);
    fs::create_directory(backups);
    // The database moves away and a link takes its place, which the backup must refuse to read.
    fs::rename(hospital / "Velmora.mdb", folder / "elsewhere.mdb");
    fs::create_symlink(folder / "elsewhere.mdb", hospital / "Velmora.mdb");
    EXPECT_EQ(failureOf([&] {
                  backup({2025, 2, 3});
              }),
              (hospital / "Velmora.mdb").string() + ": a link where the file is expected; mkdata follows no link");
    // The refusal comes before anything is written to the backup folder.
    EXPECT_TRUE(fs::is_empty(backups));
}

// A server database's backup needs a folder, and a server that answers (here none listens
// at the socket folder the URI names); nothing is written when it does not answer.
TEST_F(BackupFolder, AServerDatabaseNeedsAFolderForItsBackupsAndItsServer) {
    // The backup written here gives the restore command below a real file, so that command fails
    // only on the connection.
    backup({2025, 2, 3});
    const std::string saved = (backups / "VelmoraBck__03.02.2025.mdb").string();
    const std::string uri = "postgresql://%2Fnonexistent-velmora-socket/velmora";
    // Without --to the command is a usage error (status 2), and the tool tries no connection.
    const Outcome noFolder = runTool("backup " + uri);
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.output,
              "mkdata: backup of a server database needs --to DIR\nTry 'mkdata --help' for more information.\n");
    const fs::path to = folder / "server-backups";
    fs::create_directory(to);
    // Backup and restore both stop at the connection with status 1, and both tell how to run as
    // the server's administrator.
    for (const std::string& command :
         {"backup " + uri + " --to '" + to.string() + "'", "restore " + uri + " '" + saved + "'"}) {
        SCOPED_TRACE(command);
        const Outcome unreachable = runTool(command);
        EXPECT_EQ(unreachable.status, 1);
        EXPECT_EQ(unreachable.output.rfind("mkdata: server database velmora: cannot connect as its administrator: ", 0),
                  0u)
            << unreachable.output;
        EXPECT_NE(unreachable.output.find("Run mkdata on the server as its postgres user"), std::string::npos);
    }
    // No file was started in the target folder before the connection failed.
    EXPECT_TRUE(fs::is_empty(to));
    // Restore with no backup file named is a usage error.
    const Outcome wrong = runTool("restore '" + hospital.string() + "'");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output,
              "mkdata: restore takes FOLDER or URI, and BACKUP\nTry 'mkdata --help' for more information.\n");
    // --admin is rejected for a data folder as a usage error, status 2.
    const Outcome adminForFolder = runTool("backup '" + hospital.string() + "' --admin " + uri);
    EXPECT_EQ(adminForFolder.status, 2);
    EXPECT_NE(adminForFolder.output.find("--admin is for a server database, not for a data folder"), std::string::npos);
}

TEST_F(BackupFolder, ARestoreAfterTheDatabaseIsGoneServesEveryMemberOfTheGroup) {
    // The backup taken next holds one row, which the restore must bring back.
    addWard(1);
    backup({2025, 2, 3});
    const fs::path saved = backups / "VelmoraBck__03.02.2025.mdb";
    fs::remove(hospital / "Velmora.mdb");
    // The leftover journal must not stay beside the restored file, as the check below expects.
    writeBytes(hospital / "Velmora.mdb-journal", "a journal a crash left behind");
    const mode_t mask = ::umask(077);  // the restore's rights are the folder's, whatever the umask
    const std::string told = restore(saved);
    ::umask(mask);
    EXPECT_EQ(told, "No database to keep: " + (hospital / "Velmora.mdb").string() + " does not exist\nRestored " +
                        (hospital / "Velmora.mdb").string() + " from " + saved.string() + "\n");
    EXPECT_EQ(modeAndGroup(hospital / "Velmora.mdb"), groupFile());
    // The restore removed the leftover journal.
    EXPECT_FALSE(fs::exists(hospital / "Velmora.mdb-journal"));
    EXPECT_EQ(wards(hospital / "Velmora.mdb"), 1);
    if (!root()) return;
    // As another account, a member of the staff group only, the child writes and reads the
    // restored file: 1 row plus 1 makes 2.
    EXPECT_EQ(adotest::inChild(
                  [&] {
                      addWard(2);
                      return wards(hospital / "Velmora.mdb") == 2 ? 0 : 1;
                  },
                  adotest::otherUser(), StaffGroup),
              0);
}

TEST_F(BackupFolder, ARestoreKeepsTheDatabaseItReplaces) {
    // The backup holds 1 row, and the live database then has 3, which the kept file must hold.
    addWard(1);
    backup({2025, 2, 3});
    addWard(2);
    addWard(3);
    const std::string told = restore(backups / "VelmoraBck__03.02.2025.mdb", {{2025, 3, 4}, 9, 5, 7});
    const fs::path kept = backups / "VelmoraBck__inainte-de-restaurare_04.03.2025_090507.mdb";
    EXPECT_EQ(told, "Kept the database it replaces as " + kept.string() + "\nRestored " +
                        (hospital / "Velmora.mdb").string() + " from " +
                        (backups / "VelmoraBck__03.02.2025.mdb").string() + "\n");
    EXPECT_EQ(wards(hospital / "Velmora.mdb"), 1);
    // The kept file is the replaced database, with all 3 rows.
    EXPECT_EQ(wards(kept), 3);
    EXPECT_EQ(modeAndGroup(kept), groupFile());
    EXPECT_EQ(modeAndGroup(hospital / "Velmora.mdb"), groupFile());
    // The kept file undoes the restore.
    const Outcome undone = runTool("restore '" + hospital.string() + "' '" + kept.string() + "'");
    // Restoring from the kept file makes its own kept copy and brings the 3 rows back.
    EXPECT_EQ(undone.status, 0) << undone.output;
    EXPECT_EQ(wards(hospital / "Velmora.mdb"), 3);

    // A run that crashed while it wrote left its journal: the database kept is the one that
    // run's next start would have found, the transaction undone.
    addWard(4);
    // cache_size=1 makes SQLite write changed pages to the file before commit, so the file holds
    // half a transaction and its journal; _exit skips closing the connection, leaving neither
    // commit nor roll-back.
    EXPECT_EQ(adotest::inChild([&]() -> int {
                  sqlite3* db = nullptr;
                  sqlite3_open((hospital / "Velmora.mdb").c_str(), &db);
                  sqlite3_exec(db,
                               "PRAGMA cache_size=1; BEGIN; UPDATE Lista_Sectii___Filtrat SET NrSectie = 0;"
                               "DELETE FROM Nom_Perioade",
                               nullptr, nullptr, nullptr);
                  ::_exit(fs::exists(hospital / "Velmora.mdb-journal") ? 0 : 1);  // no commit, no roll-back
              }),
              0);
    // The kept file is named after this moment, 05.03.2025 10:00:00.
    restore(backups / "VelmoraBck__03.02.2025.mdb", {{2025, 3, 5}, 10, 0, 0});
    const fs::path afterCrash = backups / "VelmoraBck__inainte-de-restaurare_05.03.2025_100000.mdb";
    // 4 rows and no journal: the kept copy is the database with the unfinished transaction undone.
    EXPECT_EQ(wards(afterCrash), 4);
    EXPECT_FALSE(fs::exists(hospital / "Velmora.mdb-journal"));
    EXPECT_EQ(wards(hospital / "Velmora.mdb"), 1);
    // One second later, so the kept file's name differs from the previous one; this restore brings
    // the 4-row database back.
    restore(afterCrash, {{2025, 3, 5}, 10, 0, 1});

    // A database that cannot be kept is not replaced; moved away, it need not be kept.
    writeBytes(hospital / "Velmora.mdb", "ruined");
    // The live file is no database, so it cannot be kept and is not replaced.
    const std::string refusal = failureOf([&] { restore(kept); });
    EXPECT_NE(refusal.find("\nThe database was not replaced: it could not be kept first."), std::string::npos)
        << refusal;
    EXPECT_EQ(adotest::readAll(hospital / "Velmora.mdb"), "ruined");
    // With no database in its place, there is nothing to keep, and the restore from kept proceeds
    // and brings back 3 rows.
    fs::rename(hospital / "Velmora.mdb", folder / "ruined.mdb");
    restore(kept);
    EXPECT_EQ(wards(hospital / "Velmora.mdb"), 3);
}

TEST_F(BackupFolder, ARestoreRefusesAFileThatIsNotASoundBackupOrADatabaseInUse) {
    addWard(1);
    backup({2025, 2, 3});
    const fs::path good = backups / "VelmoraBck__03.02.2025.mdb";
    const std::string database = adotest::readAll(hospital / "Velmora.mdb");
    // A refused restore leaves the live bytes unchanged and creates no kept file, whose name
    // contains "inainte" as shown above.
    const auto unchanged = [&](const std::string& refusal) {
        EXPECT_EQ(adotest::readAll(hospital / "Velmora.mdb"), database) << refusal;
        for (const auto& entry : fs::directory_iterator(backups))
            EXPECT_EQ(entry.path().filename().string().find("inainte"), std::string::npos) << refusal;
    };

    // Damaged: a page of the file overwritten.
    std::string bytes = adotest::readAll(good);
    // The file must be longer than three 4096-byte blocks, so the overwrite below falls inside it.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Bytes 8192 to 8255, the start of the third 4096-byte block, are overwritten.
    for (size_t i = 2 * 4096; i < 2 * 4096 + 64; ++i) bytes[i] = '\xA5';
    writeBytes(folder / "damaged.mdb", bytes);
    std::string refusal = failureOf([&] { restore(folder / "damaged.mdb"); });
    // The refusal starts with the path of the file refused.
    EXPECT_EQ(refusal.rfind((folder / "damaged.mdb").string() + ": ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("choose another backup"), std::string::npos) << refusal;
    unchanged(refusal);

    // Not a database at all; cut short.
    writeBytes(folder / "text.mdb", "not a database at all, only some text that is long enough to be read");
    refusal = failureOf([&] { restore(folder / "text.mdb"); });
    EXPECT_EQ(refusal, (folder / "text.mdb").string() +
                           ": file is not a database (it is no sound database; choose another backup)");
    unchanged(refusal);
    // The first three 4096-byte blocks of a sound backup: a file cut short.
    writeBytes(folder / "short.mdb", adotest::readAll(good).substr(0, 3 * 4096));
    refusal = failureOf([&] { restore(folder / "short.mdb"); });
    EXPECT_NE(refusal.find("choose another backup"), std::string::npos) << refusal;
    unchanged(refusal);

    // Another program's database, and one that lacks a column of the program's.
    {
        // A database with a table of the program's name but none of its columns.
        auto other = mkdata::openDatabase(folder / "foreign.mdb", true);
        mkdata::run(other.get(), "CREATE TABLE Nom_Spitale (Id INTEGER)", "foreign");
    }
    refusal = failureOf([&] { restore(folder / "foreign.mdb"); });
    EXPECT_EQ(refusal.rfind((folder / "foreign.mdb").string() + ": is no database of Velmora's: it lacks the table ",
                            0),
              0u)
        << refusal;
    // The message names the first missing column it reports, with its table.
    EXPECT_NE(refusal.find("the column Nom_Spitale.CodSpital"), std::string::npos) << refusal;
    unchanged(refusal);
    // A copy of a sound backup with one column dropped: a database of another version.
    fs::copy_file(good, folder / "older.mdb");
    {
        auto older = mkdata::openDatabase(folder / "older.mdb", false);
        mkdata::run(older.get(), "ALTER TABLE Nom_Spitale DROP COLUMN DenSpital", "older");
    }
    refusal = failureOf([&] { restore(folder / "older.mdb"); });
    EXPECT_EQ(refusal, (folder / "older.mdb").string() +
                           ": is no database of Velmora's: it lacks the column Nom_Spitale.DenSpital; choose "
                           "another backup");
    unchanged(refusal);

    // A link and a missing file.
    fs::create_symlink(good, folder / "link.mdb");
    // A link is refused even when it leads to a sound backup.
    EXPECT_EQ(failureOf([&] { restore(folder / "link.mdb"); }),
              (folder / "link.mdb").string() + ": is a link; name the backup file itself");
    // A missing file gives the system's reason after the path.
    EXPECT_EQ(failureOf([&] { restore(folder / "none.mdb"); }),
              (folder / "none.mdb").string() + ": cannot read it: No such file or directory");

    // A run of the program logged in: refused, saying so.
    {
        // The open connection stands for a run of the program that is logged in.
        auto running = openAs(hospital / "Velmora.mdb");
        const Outcome held = runTool("restore '" + hospital.string() + "' '" + good.string() + "'");
        // The tool refuses with status 1 and a message that starts with the database's path and
        // asks to try again later.
        EXPECT_EQ(held.status, 1);
        EXPECT_EQ(held.output.rfind("mkdata: " + (hospital / "Velmora.mdb").string() + ": ", 0), 0u) << held.output;
        EXPECT_NE(held.output.find("try again"), std::string::npos) << held.output;
        running->Close();
    }
    // Even after the held refusal, the live file is unchanged and no kept file exists.
    unchanged("held");
}

}  // namespace
