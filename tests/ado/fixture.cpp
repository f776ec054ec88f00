/*
 * Gives the connection tests their shared setup: each test gets a fresh temporary folder holding a
 * workgroup file with the one test account. makeDatabase builds the schema, plus the sample data
 * when asked, either in a SQLite file in that folder or on a test PostgreSQL server, depending on
 * the engine. connectionString, open, rawExec and rawCount then go to whichever store makeDatabase
 * set up; the raw helpers bypass the connection, so tests can check what it really wrote. inChild
 * runs a check in a forked process, under another account when run as root, and reports its exit
 * code.
 */
#include "fixture.h"

#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <sstream>

namespace adotest {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) { return test::readText(file); }

// Without root no other account can be taken, so the current one comes back and the check sees
// only what the owner sees.
uid_t otherUser() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// Returns body's result, truncated to 8 bits as an exit status. It returns 3 if dropping to owner
// failed, 2 if body threw, -2 if fork failed, -1 if the child was killed after about ten seconds
// (200 polls of 50 ms), and -3 if a signal ended it.
int inChild(const std::function<int()>& body, uid_t owner, gid_t memberOf) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool member = memberOf != static_cast<gid_t>(-1);
        // Groups and gid (set to the same number as owner) change before setuid, since after it
        // the process may no longer change them.
        if (::geteuid() == 0 && owner != 0 &&
            (::setgroups(member ? 1 : 0, &memberOf) != 0 || ::setgid(owner) != 0 || ::setuid(owner) != 0))
            ::_exit(3);
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(2);
        }
    }
    if (child < 0) return -2;
    int status = -1;
    for (int i = 0; i < 200 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

namespace {
// The handle closes before the assertion so a failure leaves no open file; without create a
// missing file fails to open.
void execOn(const fs::path& file, const std::string& sql, bool create) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr),
              SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}
}  // namespace

void DataFolder::SetUp() {
    folder = temp_.path();
    // Open to the other accounts the tests run as, like a data folder of the program.
    fs::permissions(folder,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    dataFile = folder / "Velmora.mdb";
    workgroupFile = folder / "Velmora.mdw";
    ado::workgroup::create(workgroupFile);
    ado::workgroup::setAccount(workgroupFile, User, Password);
}

void DataFolder::TearDown() { ado::setCompactStepHook(nullptr); }

// The server branch returns early; the grants let the login role, which does not own the tables,
// read and write them.
void DataFolder::makeDatabase(bool sample) {
    const fs::path data = VELMORA_DATA_DIR;
    if (engine == Engine::PostgreSQL) {
        server_ = std::make_unique<testserver::Database>();
        ado::server::createSchema(server_->adminUri(), "", "", readAll(data / "schema.sql"));
        if (sample) {
            for (const char* f : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "sample.sql"})
                ado::server::loadData(server_->adminUri(), "", "", readAll(data / f));
        }
        serverUser_ = server_->makeLoginRole(User, Password);
        server_->exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + serverUser_ +
                      "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + serverUser_);
        return;
    }
    // The DELETE journal mode leaves the database as one file between runs.
    std::string sql = "PRAGMA journal_mode=DELETE;" + readAll(data / "schema.sql");
    if (sample)
        for (const char* f : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "sample.sql"})
            sql += readAll(data / f);
    execOn(dataFile, sql, true);
}

std::string DataFolder::connectionString(const std::string& user, const std::string& password) const {
    // Only the test account maps to the server's role name; any other name passes unchanged, so
    // wrong accounts stay wrong.
    if (server_) return ado::buildConnectionString(user == User ? serverUser_ : user, password, server_->uri(), "");
    return ado::buildConnectionString(user, password, dataFile.string(), workgroupFile.string());
}

com::ComPtr<ado::Connection> DataFolder::open() {
    auto c = ado::Connection::create();
    c->Open(connectionString(), "", "", -1);
    return c;
}

void DataFolder::rawExec(const std::string& sql) const {
    if (server_) return server_->exec(sql);
    execOn(dataFile, sql, false);
}

// Gives -1 when there is no value. Server decimals become ten-thousandths: "12.5" becomes "12" +
// "5000", which is 125000.
int64_t DataFolder::rawCount(const std::string& sql) const {
    if (server_) {
        const auto value = server_->value(sql);
        if (!value) return -1;
        const size_t point = value->find('.');
        if (point == std::string::npos) return std::stoll(*value);
        std::string digits = value->substr(0, point) + (value->substr(point + 1) + "0000").substr(0, 4);
        return std::stoll(digits);
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(dataFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    int64_t n = -1;
    if (s && sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

}  // namespace adotest
