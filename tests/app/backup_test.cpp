// The backup file: its name, a consistent copy of a live database, one file a day, the
// rights of the backup folder's files, and a failure that leaves the earlier backup in place.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include "ado/connection.h"
#include "ado/error.h"
#include "../support/rawdb.h"
#include "shell/backup.h"
#include "com/error.h"
#include "../support/error_of.h"
#include "support.h"

namespace {

TEST(Backup, FileNameHasTwoUnderscoresAndTheDayWithPoints) {
    EXPECT_EQ(velmora::backupFileName(QDate(2025, 2, 3)), "VelmoraBck__03.02.2025.mdb");
    EXPECT_EQ(velmora::backupFileName(QDate(2024, 12, 31)), "VelmoraBck__31.12.2024.mdb");
}

TEST(Backup, CopiesTheCommittedRowsOfAnOpenDatabaseOncePerDay) {
    test::TempFolder data;
    test::TempFolder backups;
    test::makeDatabase(data.path());
    const auto database = data / test::kDatabase;

    // The program's own connection stays open, with a change not yet committed.
    auto connection = ado::Connection::create();
    connection->Open(ado::buildConnectionString(test::kUser, test::kPassword, database.string(),
                                                (data / test::kWorkgroup).string()));
    connection->BeginTrans();
    connection->Execute("DELETE FROM Velmora_Sectie");

    const auto target = velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3));
    EXPECT_EQ(target, backups / "VelmoraBck__03.02.2025.mdb");
    connection->RollbackTrans();
    for (const char* table : {"Nom_Judete", "Nom_Spitale", "Nom_Perioade", "Velmora_Spital", "Velmora_Sectie"})
        EXPECT_EQ(test::rowCount(target, table), test::rowCount(database, table)) << table;
    EXPECT_GT(test::rowCount(target, "Velmora_Sectie"), 0);

    // The same day's second backup replaces the first.
    connection->Execute("DELETE FROM Velmora_Sectie WHERE IdPerioada=1");
    velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3));
    EXPECT_EQ(test::rowCount(target, "Velmora_Sectie"), test::rowCount(database, "Velmora_Sectie"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(backups.path())) ++files;
    EXPECT_EQ(files, 1);
    connection->Close();
}

std::pair<mode_t, gid_t> modeAndGroup(const std::filesystem::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return {st.st_mode & 07777, st.st_gid};
}

// As mkdata's backups: the folder's group, 0660 when that group may write the folder, else
// 0600, whatever the database file's own mode.
TEST(Backup, TheBackupHasTheRightsOfTheBackupFoldersFilesNotTheDatabases) {
    test::TempFolder data;
    test::TempFolder backups;
    test::makeDatabase(data.path(), false);
    const auto database = data / test::kDatabase;
    const gid_t staff = ::geteuid() == 0 ? 54321 : ::getegid();
    ASSERT_EQ(::chown(backups.path().c_str(), static_cast<uid_t>(-1), staff), 0);
    ASSERT_EQ(::chmod(backups.path().c_str(), 02770), 0);
    const mode_t mask = ::umask(0);

    ASSERT_EQ(::chmod(database.c_str(), 0600), 0);
    const auto target = velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3));
    EXPECT_EQ(modeAndGroup(target), std::make_pair(mode_t{0660}, staff));

    // A folder the group may not write: the owner's alone, also from a database others may read.
    ASSERT_EQ(::chmod(backups.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
    velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3));
    EXPECT_EQ(modeAndGroup(target), std::make_pair(mode_t{0600}, staff));
    ::umask(mask);
}

TEST(Backup, AFailedCopyKeepsTheEarlierBackup) {
    test::TempFolder data;
    test::TempFolder backups;
    test::makeDatabase(data.path(), false);
    const auto database = data / test::kDatabase;
    const auto target = velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3));
    const std::string good = test::readText(target);

    EXPECT_THROW(velmora::backupDatabase(data / "gone.mdb", backups.path(), QDate(2025, 2, 3)), com::Error);
    EXPECT_EQ(test::readText(target), good);
    EXPECT_THROW(velmora::backupDatabase(database, backups / "missing-folder", QDate(2025, 2, 3)), com::Error);

    // No folder configured: refused, nothing written where the program runs from.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(backups.path());
    EXPECT_THROW(velmora::backupDatabase(database, "", QDate(2025, 2, 4)), com::Error);
    std::filesystem::current_path(here);
    EXPECT_FALSE(std::filesystem::exists(backups / "VelmoraBck__04.02.2025.mdb"));
}

TEST(Backup, AFailureNamesItsCauseInRomanianBeforeAnyEngineText) {
    test::TempFolder data;
    test::TempFolder backups;
    test::makeDatabase(data.path(), false);
    const auto database = data / test::kDatabase;
    const auto target = backups / velmora::backupFileName(QDate(2025, 2, 3));
    const auto failure = [&] {
        return test::errorOf([&] { velmora::backupDatabase(database, backups.path(), QDate(2025, 2, 3)); })
            .description();
    };
    // A folder where the day's backup goes.
    std::filesystem::create_directory(target);
    EXPECT_EQ(failure(), "Fisierul " + target.string() + " nu a putut fi scris: este un folder.");
    std::filesystem::remove(target);
    // A full disk: the process may write no file larger than 16 KiB.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string full = failure();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(ado::text::firstLine(full), "Discul este plin: fisierul " + target.string() + " nu a putut fi scris.");
    // Another program writing the database all the while: it cannot be read whole.
    rawdb::RawDb other = rawdb::openRaw(database, SQLITE_OPEN_READWRITE);
    rawdb::rawExec(other.get(), "BEGIN EXCLUSIVE");
    const std::string busy = failure();
    rawdb::rawExec(other.get(), "ROLLBACK");
    const size_t cause = busy.find("Baza de date este folosita de alt program.");
    ASSERT_NE(cause, std::string::npos) << busy;
    EXPECT_LT(cause, busy.find("database is locked")) << busy;
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
