// mkdata: makes and keeps a hospital's data folder (see usage below), and the database and
// workgroup files of tests and samples from scripts named one by one. Passwords never come
// from the command line.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/workgroup.h"
#include "backup.h"
#include "com/error.h"
#include "database.h"
#include "datafolder.h"
#include "maintenance.h"
#include "passwords.h"
#include "server_database.h"
#include "store.h"
#include "values.h"

namespace fs = std::filesystem;

namespace {

// Passed to printf as the format, with the reference data folder filling its one %s, so any
// literal percent sign in this text would have to be written as %%.
constexpr const char* Usage = R"(Usage:
  mkdata create FOLDER --code CODE --name NAME --county COUNTY --account NAME...
                [--group GROUP]
  mkdata create URI --code CODE --name NAME --county COUNTY --account NAME...
                [--admin ADMIN_URI]
  mkdata add-account FOLDER|URI NAME
  mkdata remove-account FOLDER|URI NAME
  mkdata change-password FOLDER|URI NAME
  mkdata add-periods FOLDER|URI YEAR
  mkdata backup FOLDER [--to DIR] [--keep N]
  mkdata backup URI --to DIR [--keep N] [--admin ADMIN_URI]
  mkdata restore FOLDER|URI BACKUP [--admin ADMIN_URI]
  mkdata --database FILE --schema FILE [--data FILE]... [--workgroup FILE [--account NAME]...]
  mkdata --help

create makes a hospital's data folder for Velmora: FOLDER with backup/ and export/, the
database Velmora.mdb from the schema and reference data in %s,
holding the hospital of --code and --name in the county --county (its name as the
counties list spells it, case ignored, or its IdJudet), and the workgroup file Velmora.mdw
with each --account. It prints the IdJudet and the IdSpital to put in Init.xml as MyJudet
and MySpital. With --group what it makes belongs to GROUP, which may write it (folders 2770,
files 0660); without it only the creator may (0700, 0600), whatever the umask. A new FOLDER
appears only when whole. An existing FOLDER (or backup/, export/) is used as it is, its
mode and group unchanged: it may hold neither file, and only its owner and GROUP may write
it (with --group, GROUP must). No link is followed where a folder is expected. On any
failure the folder is left as it was; if the run is killed, a rerun says what to remove.

add-account, remove-account (never the last) and change-password change the accounts of
FOLDER's workgroup file; add-periods adds the twelve monthly periods of YEAR to FOLDER's
database. Each refuses while any process (a run of the program or another tool) has the
database open, naming those it can see, and refuses a link in place of either file.

backup writes the day's backup of FOLDER's database into DIR (default FOLDER/backup) as
VelmoraBck__dd.mm.yyyy.mdb, the file Administrare -> Backup writes, replacing one of that
name; it may run while the program is in use. The file has DIR's group, and is 0660 when
that group may write DIR, else 0600. With --keep N, the backups of that name form beyond
the N newest (by the day in their name) are then removed; no other file is touched.

restore puts the backup file BACKUP in place of FOLDER's database. It refuses a file that
fails SQLite's integrity check or lacks a table or column of the program, and refuses while
any run of the program has the database open. It first keeps the database it replaces as
FOLDER/backup/VelmoraBck__inainte-de-restaurare_dd.mm.yyyy_hhmmss.mdb, then writes the new
database whole, with FOLDER's group, 0660 when that group may write FOLDER, else 0600.

A server database is named by the URI the workstations' Init.xml holds,
postgresql://HOST[:PORT]/DATABASE[?sslmode=require]. mkdata reaches it as the server's
administrator: by default over the local socket as the system user running mkdata (on the
server, as its own system user: sudo -u postgres mkdata ...), the port and database of URI;
or with --admin ADMIN_URI as the login that URI names (its database is not used). The
administrator's password is never taken from the command line: libpq reads it from
~/.pgpass, its password file.

create on a URI needs an empty database of UTF-8 encoding (sudo -u postgres createdb
--encoding=UTF8 --template=template0 DATABASE) and an administrator who may create roles.
In one transaction, so that a failure leaves the server as it was, it makes the tables, the
reference data and the hospital; the group role DATABASE_staff, which may connect to that
database and read and write the rows of its tables, and nothing else (no table made,
changed or dropped, no right in another database; the README's pg_hba.conf line admits the
group to this database alone); and for each --account a login role in that group
(its password kept as a SCRAM-SHA-256 verifier). Roles are the whole server's: a name that
a role has already, case ignored, is refused.

add-account, remove-account (never the group's last), change-password and add-periods on a
URI change the group's login roles and the periods while the program runs. An account
removed keeps the connections it has open until they close.

backup on a URI writes the same file into DIR, the whole database as it stood at one moment
(one snapshot of the server), while the program runs; DIR is given, as a server keeps no
data folder. restore on a URI refuses while an account of the group has a connection to the
database, naming it, and holds every table from then on; it keeps the database's rows first
as VelmoraBck__inainte-de-restaurare_dd.mm.yyyy_hhmmss.mdb in the folder of BACKUP, then
replaces all rows in one transaction, ids kept, each table's next id after its highest.

--database-name FILE and --workgroup-name FILE name the two files in FOLDER for every
command (Init.xml's MyDataBase and MyFiserAcces; default Velmora.mdb and Velmora.mdw).

Passwords are asked for on the terminal, twice and without echo (an empty one again);
when standard input is no terminal, they are read from it, one line for each account in
order, and an empty line is refused. An account name holds no blank or control character.

The last form makes the files named from the scripts named, in order, for tests and samples.
Neither file may exist already.
)";

// A usage error: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options live in a multimap, which keeps repeated values of one name in command-line order; all()
// relies on this, so --data scripts run in the order given and passwords pair with --account names
// in that order.
struct Arguments {
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;

    // An absent option gives the fallback, and a name given twice is a usage error rather than
    // last-one-wins; a value given empty, as --code "", comes back empty.
    std::string one(const std::string& name, const std::string& fallback = {}) const {
        if (options.count(name) > 1) throw UsageError(name + " given twice");
        const auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
    // An empty value counts as missing, so --name "" is refused like no --name at all.
    std::string required(const std::string& name) const {
        const std::string value = one(name);
        if (value.empty()) throw UsageError(name + " is missing");
        return value;
    }
    std::vector<std::string> all(const std::string& name) const {
        std::vector<std::string> values;
        for (auto [it, end] = options.equal_range(name); it != end; ++it) values.push_back(it->second);
        return values;
    }
    // Raises at the first option whose name is not in `names`; commands call it after their own
    // narrower checks, such as serverPlaceOf, so those messages come first.
    void allow(std::initializer_list<const char*> names) const {
        for (const auto& [name, value] : options)
            if (std::find_if(names.begin(), names.end(), [&](const char* n) { return name == n; }) == names.end())
                throw UsageError("unknown option " + name);
    }
};

// Each argument beginning with -- takes the next one as its value, whatever it looks like: `--code
// --name X` gives --code the value "--name" and leaves X positional. Anything else, a lone -x
// included, is positional, and the first positional is the command.
Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            a.positional.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) throw UsageError(arg + " needs a value");
        a.options.emplace(arg, argv[++i]);
    }
    return a;
}

// The folder is the second positional; each file name is checked by checkFileName before being
// joined to it, giving F/Velmora.mdb and F/Velmora.mdw by default.
mkdata::FolderFiles filesOf(const Arguments& a) {
    const fs::path folder = a.positional.at(1);
    const std::string database = a.one("--database-name", "Velmora.mdb");
    const std::string workgroup = a.one("--workgroup-name", "Velmora.mdw");
    mkdata::checkFileName("--database-name", database);
    mkdata::checkFileName("--workgroup-name", workgroup);
    return {folder / database, folder / workgroup};
}

// A server database's URI with the administrator's connection; the options of a data
// folder refused with it.
mkdata::ServerPlace serverPlaceOf(const Arguments& a) {
    // Checked before allow(), so these options get a message saying why instead of "unknown
    // option"; --admin comes back empty when absent.
    for (const char* folderOnly : {"--group", "--database-name", "--workgroup-name"})
        if (a.options.count(folderOnly))
            throw UsageError(std::string(folderOnly) + " is for a data folder, not for a server database");
    return {a.positional.at(1), a.one("--admin")};
}

void createOnServer(const Arguments& a) {
    mkdata::ServerDatabaseRequest r;
    r.place = serverPlaceOf(a);
    a.allow({"--code", "--name", "--county", "--account", "--admin"});
    r.hospitalCode = a.required("--code");
    r.hospitalName = a.required("--name");
    r.county = a.required("--county");
    r.accounts = a.all("--account");
    // all() returns nothing when no --account is given, and a database without accounts is refused
    // here, before anything is asked or made.
    if (r.accounts.empty()) throw UsageError("--account is missing");
    const auto made = mkdata::makeServerDatabase(r, mkdata::readPassword);
    std::cout << "IdJudet " << made.idJudet << "\nIdSpital " << made.idSpital << '\n';
}

void create(const Arguments& a) {
    if (a.positional.size() != 2) throw UsageError("create takes one FOLDER or URI");
    // The second positional decides: a URI sends the whole command line to the server path, which
    // allows --admin and refuses the folder options.
    if (mkdata::namesServer(a.positional[1])) return createOnServer(a);
    a.allow({"--code", "--name", "--county", "--account", "--group", "--database-name", "--workgroup-name"});
    mkdata::DataFolderRequest r;
    r.folder = a.positional[1];
    r.databaseName = a.one("--database-name", r.databaseName);
    r.workgroupName = a.one("--workgroup-name", r.workgroupName);
    r.hospitalCode = a.required("--code");
    r.hospitalName = a.required("--name");
    r.county = a.required("--county");
    r.accounts = a.all("--account");
    if (r.accounts.empty()) throw UsageError("--account is missing");
    // The group is resolved here, so an unknown group stops the run before any password is asked
    // or any file is made.
    if (const std::string group = a.one("--group"); !group.empty()) r.group = mkdata::groupNamed(group);
    // readPassword is passed, not called: makeDataFolder asks it for each account only after its
    // own checks pass.
    const auto made = mkdata::makeDataFolder(r, mkdata::readPassword);
    std::cout << "IdJudet " << made.idJudet << "\nIdSpital " << made.idSpital << '\n';
}

// stoi throws on no digits or on overflow, and the catch leaves end at 0, refused like trailing
// text: "12x" parses 2 of 3 characters and is not a year.
int yearOf(const std::string& given) {
    size_t end = 0;
    int year = 0;
    try {
        year = std::stoi(given, &end);
    } catch (const std::exception&) {}
    if (end != given.size() || end == 0) throw UsageError(given + ": not a year");
    return year;
}

void maintainOnServer(const Arguments& a) {
    const mkdata::ServerPlace place = serverPlaceOf(a);
    a.allow({"--admin"});
    const std::string& command = a.positional[0];
    const std::string& what = a.positional[2];
    // Only the four commands that maintain() dispatches reach here, so the last branch is
    // add-periods.
    if (command == "add-account") mkdata::addServerAccount(place, what, mkdata::readPassword);
    else if (command == "remove-account") mkdata::removeServerAccount(place, what);
    else if (command == "change-password") mkdata::changeServerPassword(place, what, mkdata::readPassword);
    else mkdata::addServerPeriods(place, yearOf(what));
}

void maintain(const Arguments& a) {
    const std::string& command = a.positional[0];
    // The count is checked before the URI test, so both forms share the message; positional[2] is
    // the account name or the year.
    if (a.positional.size() != 3) throw UsageError(command + " takes FOLDER or URI and one more argument");
    if (mkdata::namesServer(a.positional[1])) return maintainOnServer(a);
    a.allow({"--database-name", "--workgroup-name"});
    const auto files = filesOf(a);
    const std::string& what = a.positional[2];
    if (command == "add-account") mkdata::addAccount(files, what, mkdata::readPassword);
    else if (command == "remove-account") mkdata::removeAccount(files, what);
    else if (command == "change-password") mkdata::changePassword(files, what, mkdata::readPassword);
    else mkdata::addPeriods(files, yearOf(what));
}

// A URI yields a place with empty folder and files and the server set; a folder yields its path
// and files with no server.
mkdata::DatabasePlace placeOf(const Arguments& a) {
    const std::string& given = a.positional.at(1);
    if (mkdata::namesServer(given)) return {{}, {}, serverPlaceOf(a)};
    // --admin names only a server login, so with a folder it is refused rather than ignored.
    if (a.options.count("--admin")) throw UsageError("--admin is for a server database, not for a data folder");
    return {given, filesOf(a), std::nullopt};
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills the caller's struct instead of the shared one localtime returns.
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

// struct tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
com::BackupDay dayOf(const std::tm& t) { return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday}; }

void backup(const Arguments& a) {
    if (a.positional.size() != 2) throw UsageError("backup takes one FOLDER or URI");
    // placeOf runs before allow(), so --admin with a folder and the folder-only options with a URI
    // get their specific messages.
    mkdata::BackupRequest r{placeOf(a), a.one("--to"), std::nullopt};
    a.allow({"--to", "--keep", "--database-name", "--workgroup-name", "--admin"});
    if (r.place.server && r.to.empty()) throw UsageError("backup of a server database needs --to DIR");
    if (const std::string keep = a.one("--keep"); !keep.empty()) {
        // At most six digits, so stoul cannot overflow, and signs, blanks or "1e3" are refused;
        // zero is refused too, while "007" reads as 7.
        if (keep.size() > 6 || keep.find_first_not_of("0123456789") != std::string::npos || std::stoul(keep) == 0)
            throw UsageError("--keep " + keep + ": not a number of backups (1 or more)");
        r.keep = std::stoul(keep);
    }
    // The day is read once and passed in, so one run gives one backup file name.
    mkdata::backupDatabase(r, dayOf(localNow()), std::cout);
}

void restore(const Arguments& a) {
    if (a.positional.size() != 3) throw UsageError("restore takes FOLDER or URI, and BACKUP");
    const mkdata::DatabasePlace place = placeOf(a);
    a.allow({"--database-name", "--workgroup-name", "--admin"});
    const std::tm now = localNow();
    // The time down to the second goes with the day, for the name of the copy kept of the database
    // being replaced.
    mkdata::restoreDatabase(place, a.positional[2], mkdata::referenceData() / "schema.sql",
                            {dayOf(now), now.tm_hour, now.tm_min, now.tm_sec}, std::cout);
}

// The files of tests and samples: a database from the scripts named, and a workgroup file
// with the accounts named, neither existing already.
void makeFiles(const Arguments& a) {
    a.allow({"--database", "--schema", "--data", "--workgroup", "--account"});
    if (!a.positional.empty()) throw UsageError("unexpected " + a.positional.front());
    const fs::path database = a.one("--database"), schema = a.one("--schema"), workgroup = a.one("--workgroup");
    const auto accounts = a.all("--account");
    // Refused: neither file named, --database without --schema, or --account without --workgroup;
    // --workgroup alone, or --database with --schema, is enough.
    if ((database.empty() && workgroup.empty()) || (!database.empty() && schema.empty()) ||
        (workgroup.empty() && !accounts.empty()))
        throw UsageError("name --database with --schema, or --workgroup");
    // Both files are checked before any password is asked, so a run that will be refused asks
    // nothing.
    std::error_code ec;
    for (const auto& file : {database, workgroup})
        if (!file.empty() && fs::exists(file, ec)) throw std::runtime_error(file.string() + ": already exists");
    // Names are checked before the passwords are read, one per account in the order given, so
    // passwords[i] belongs to accounts[i].
    mkdata::checkAccountNames(accounts);
    std::vector<std::string> passwords;
    for (const auto& name : accounts) passwords.push_back(mkdata::readPassword(name));
    std::vector<fs::path> data;
    for (const auto& script : a.all("--data")) data.emplace_back(script);
    // The workgroup file first, so that a failure of the database leaves nothing behind.
    if (!workgroup.empty())
        mkdata::writeWholeFile(workgroup, [&](const fs::path& file) {
            // The builder creates the workgroup file it is handed, then sets each account in turn
            // with its password.
            ado::workgroup::create(file);
            for (size_t i = 0; i < accounts.size(); ++i) ado::workgroup::setAccount(file, accounts[i], passwords[i]);
        });
    // With only --workgroup named, the run ends here.
    if (database.empty()) return;
    try {
        mkdata::writeWholeFile(database, [&](const fs::path& file) { mkdata::buildDatabase(file, schema, data); });
    } catch (...) {
        // The workgroup just written is removed when the database fails; the error code keeps a
        // failed removal from raising over the database's exception, which is then rethrown.
        if (!workgroup.empty()) fs::remove(workgroup, ec);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --help or -h anywhere, even as an option's value, prints the usage before parsing, so no
    // other argument is checked.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::printf(Usage, mkdata::referenceData().c_str());
            return 0;
        }
    try {
        const Arguments a = parse(argc, argv);
        // No positional argument selects the file-making form; a first positional that names no
        // command is a usage error.
        if (a.positional.empty()) makeFiles(a);
        else if (a.positional[0] == "create") create(a);
        else if (a.positional[0] == "add-account" || a.positional[0] == "remove-account" ||
                 a.positional[0] == "change-password" || a.positional[0] == "add-periods")
            maintain(a);
        else if (a.positional[0] == "backup") backup(a);
        else if (a.positional[0] == "restore") restore(a);
        else throw UsageError("unknown command " + a.positional[0]);
    } catch (const UsageError& e) {
        // Exit status 2 for usage errors, with a hint; 1 for every other failure below; 0 on
        // success.
        std::cerr << "mkdata: " << e.what() << "\nTry 'mkdata --help' for more information.\n";
        return 2;
    } catch (const com::Error& e) {
        // com::Error gives its text through description() and is caught before the general
        // std::exception handler.
        std::cerr << "mkdata: " << e.description() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "mkdata: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
