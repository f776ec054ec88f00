/*
 * Keeps a data folder up to date: it adds, removes and re-passwords accounts in its workgroup
 * file, and adds a year of monthly periods to its database. Each account change checks the live
 * workgroup file first. changeWorkgroup then holds the database and applies the change to a copy
 * that writeWholeFile hands over. addPeriods also holds the database, and it runs its check and
 * its inserts in one immediate transaction.
 */
#include "maintenance.h"

#include <array>
#include <stdexcept>

#include "ado/workgroup.h"
#include "com/dispatch.h"
#include "database.h"
#include "passwords.h"
#include "store.h"
#include "values.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

void mustExist(const fs::path& file) {
    // Goes through notALink first, so a link at the path raises instead of being followed. A path
    // that is missing, or that is not a plain file, raises the no-such-file error.
    if (!fs::is_regular_file(notALink(file))) throw std::runtime_error(file.string() + ": no such file");
}

// Account names compare without regard to case: with an account named Admin, both admin and ADMIN
// count as present.
bool hasAccount(const fs::path& workgroup, const std::string& name) {
    for (const auto& account : ado::workgroup::accountNames(workgroup))
        if (com::equalsIgnoreCase(account, name)) return true;
    return false;
}

// Changes the workgroup file through a whole copy of it, while the program is kept out.
void changeWorkgroup(const FolderFiles& files, const std::function<void(const fs::path&)>& change) {
    // The database path is checked for a link before holdDatabase touches it.
    notALink(files.database);
    const DatabaseHold hold = holdDatabase(files.database);
    writeWholeFile(files.workgroup, [&](const fs::path& copy) {
        // The copy starts as the current file, so the change edits the existing accounts rather
        // than an empty workgroup.
        fs::copy_file(files.workgroup, copy, fs::copy_options::overwrite_existing);
        change(copy);
    });
}

// Pads to two digits for the dates: 7 gives 07, and 12 gives 12.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Gregorian rule: 2024 and 2000 are leap years, but 1900 is not.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

fs::file_status notALink(const fs::path& file) {
    std::error_code ec;
    // The error code is not raised. For a missing path the status is returned as it is, and the
    // caller's own check reports it.
    const auto status = fs::symlink_status(file, ec);
    if (fs::is_symlink(status))
        throw std::runtime_error(file.string() + ": a link where the file is expected; mkdata follows no link");
    return status;
}

void addAccount(const FolderFiles& files, const std::string& name, const PasswordSource& password) {
    mustExist(files.workgroup);
    checkAccountName(name);
    if (hasAccount(files.workgroup, name))
        throw std::runtime_error(files.workgroup.string() + ": the account " + name + " exists already");
    // The password is asked for only after the name is known to be new, so nobody types one for a
    // refused account.
    const std::string secret = password(name);
    checkPassword(name, secret);
    changeWorkgroup(files, [&](const fs::path& copy) { ado::workgroup::setAccount(copy, name, secret); });
}

void removeAccount(const FolderFiles& files, const std::string& name) {
    mustExist(files.workgroup);
    if (!hasAccount(files.workgroup, name)) throw std::runtime_error(files.workgroup.string() + ": no account " + name);
    changeWorkgroup(files, [&](const fs::path& copy) {
        // The accounts are counted on the copy, inside the hold. With one account left this throws
        // before removeAccount runs.
        if (ado::workgroup::accountNames(copy).size() <= 1)
            throw std::runtime_error(files.workgroup.string() + ": " + name +
                                     " is the last account; add another one first");
        ado::workgroup::removeAccount(copy, name);
    });
}

void changePassword(const FolderFiles& files, const std::string& name, const PasswordSource& password) {
    mustExist(files.workgroup);
    if (!hasAccount(files.workgroup, name)) throw std::runtime_error(files.workgroup.string() + ": no account " + name);
    const std::string secret = password(name);
    checkPassword(name, secret);
    changeWorkgroup(files, [&](const fs::path& copy) { ado::workgroup::setAccount(copy, name, secret); });
}

std::string periodName(int month, int year) {
    static constexpr std::array<const char*, 12> Months = {"Ianuarie",   "Februarie", "Martie",    "Aprilie",
                                                           "Mai",        "Iunie",     "Iulie",     "August",
                                                           "Septembrie", "Octombrie", "Noiembrie", "Decembrie"};
    // month runs from 1 to 12; any other value makes at() throw std::out_of_range.
    return std::string(Months.at(static_cast<size_t>(month - 1))) + " " + std::to_string(year);
}

std::string periodsOfYear(int year, int lastId) {
    static constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string sql;
    for (int month = 1; month <= 12; ++month) {
        // Example: year 2024, month 2 gives 28 + 1 = 29, so that period ends 2024-02-29. With
        // lastId 36, the twelve rows get ids 37 to 48.
        const int last = Days[static_cast<size_t>(month - 1)] + (month == 2 && leapYear(year) ? 1 : 0);
        const std::string prefix = std::to_string(year) + "-" + twoDigits(month) + "-";
        sql += "INSERT INTO Nom_Perioade (IdPerioada, DenPerioada, DataStart, DataEnd) VALUES (" +
               std::to_string(lastId + month) + ", '" + periodName(month, year) + "', '" + prefix + "01 00:00:00', '" +
               prefix + twoDigits(last) + " 00:00:00');\n";
    }
    return sql;
}

void addPeriods(const FolderFiles& files, int year) {
    // Keeps the year at four digits, which both the strftime('%Y') check and the date prefixes
    // depend on.
    if (year < 1900 || year > 9999) throw std::runtime_error(std::to_string(year) + ": not a year (1900 to 9999)");
    mustExist(files.database);
    const DatabaseHold hold = holdDatabase(files.database);
    const Database db = openDatabase(files.database, false);
    const std::string what = files.database.string();
    // A reader's lock (another tool's, on a file it may read) keeps the periods out too.
    sqlite3_busy_timeout(db.get(), 2000);
    // IMMEDIATE takes the write lock at once, so no other writer can act between the check below
    // and the inserts. The busy timeout lets it wait up to two seconds for that lock.
    const int begun = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Masking to the low byte turns an extended result code into its primary one, so any kind of
    // busy answer counts as the database being in use.
    if ((begun & 0xFF) == SQLITE_BUSY) throw std::runtime_error(inUse(files.database));
    if (begun != SQLITE_OK) throw std::runtime_error(what + ": " + sqlite3_errmsg(db.get()));
    const std::string y = std::to_string(year);
    // A single period that starts in the year refuses the whole year, so a year's periods are
    // never added twice.
    if (scalar(db.get(), "SELECT count(*) FROM Nom_Perioade WHERE strftime('%Y', DataStart) = '" + y + "'", what) > 0)
        throw std::runtime_error(what + ": the periods of " + y + " are there already");
    // An empty table gives 0, so the first year added gets ids 1 to 12.
    const auto lastId = scalar(db.get(), "SELECT coalesce(max(IdPerioada), 0) FROM Nom_Perioade", what);
    run(db.get(), periodsOfYear(year, static_cast<int>(lastId)), what);
    // COMMIT is reached only after all twelve inserts have run without error.
    run(db.get(), "COMMIT", what);
}

}  // namespace mkdata
