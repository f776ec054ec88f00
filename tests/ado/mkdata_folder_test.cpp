// The data folder that mkdata makes for a hospital and keeps going: whole or not at all, open
// to the group named, and changed only while the program does not hold the database.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "com/error.h"
#include "ado/compaction.h"
#include "datafolder.h"
#include "fixture.h"
#include "maintenance.h"
#include "mkdata_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace mkdatatest;

// Every name in the folder and below it, hidden ones included, with its mode and group.
std::vector<std::string> contents(const fs::path& folder) {
    std::vector<std::string> names;
    // recursive_directory_iterator also yields hidden entries, so a temporary file that
    // makeDataFolder leaves behind shows up in the listing. Each line is the relative path
    // followed by the two values from modeAndGroup.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto [mode, group] = modeAndGroup(entry.path());
        names.push_back(fs::relative(entry.path(), folder).string() + " " + std::to_string(mode) + " " +
                        std::to_string(group));
    }
    // The iterator's order is unspecified, so sorting lets two listings of the same folder compare
    // equal.
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture for one hospital's data folder, "spital", under the base fixture's folder. request()
// describes it, and the helpers open it or count rows in it.
class HospitalFolder : public adotest::DataFolder {
protected:
    void SetUp() override {
        adotest::DataFolder::SetUp();
        // Only the path is set here. Each test decides whether the folder exists before
        // makeDataFolder runs.
        hospital = folder / "spital";
    }
    mkdata::DataFolderRequest request() const {
        mkdata::DataFolderRequest r;
        r.folder = hospital;
        r.hospitalCode = "SJU01";
        // The name holds quotes, a semicolon, "--" and "%_", all of which mean something in SQL.
        // The first test reads it back and expects it byte for byte.
        r.hospitalName = "Spitalul \"Sf. Ion\" al O'Neill-ilor; -- %_";
        // The county is in mixed case and still resolves to IdJudet 13, so the county name is
        // matched without regard to case.
        r.county = "cLuJ";
        r.accounts = {"operator", "ana"};
        return r;
    }
    // Database first, workgroup second: the pair that the upkeep calls (addAccount, addPeriods and
    // the rest) take.
    mkdata::FolderFiles files() const { return {hospital / "Velmora.mdb", hospital / "Velmora.mdw"}; }
    // Logs in through the workgroup file with the password passwordOf gives the account. A refused
    // login throws com::Error, which a later test catches.
    com::ComPtr<ado::Connection> openAs(const std::string& account) const {
        auto c = ado::Connection::create();
        c->Open(ado::buildConnectionString(account, passwordOf(account), (hospital / "Velmora.mdb").string(),
                                           (hospital / "Velmora.mdw").string()));
        return c;
    }
    // The argument is appended after FROM, so it may carry a WHERE clause. Each call opens and
    // closes its own operator connection, so no connection is left open to make the upkeep report
    // ": in use".
    int64_t count(const std::string& sql) const {
        auto c = openAs("operator");
        ado::Recordset rs;
        rs.Open("SELECT Count(*) As N FROM " + sql, c);
        const int64_t n = rs.field("N").toLong();
        rs.Close();
        c->Close();
        return n;
    }
    // Giving files to StaffGroup and running children as another account both need effective uid
    // 0. Tests that need this skip or leave out those parts when it is false.
    static bool root() { return ::geteuid() == 0; }

    fs::path hospital;
};

TEST_F(HospitalFolder, MakesTheWholeFolderWithTheHospitalAndTheAccountsNamed) {
    const auto made = mkdata::makeDataFolder(request(), passwordOf);
    // "cLuJ" resolves to 13. The refusal test expects the county list to read "13 Cluj".
    EXPECT_EQ(made.idJudet, 13);
    EXPECT_EQ(made.idSpital, 1);
    for (const char* sub : {"backup", "export"}) EXPECT_TRUE(fs::is_directory(hospital / sub)) << sub;
    EXPECT_EQ(ado::workgroup::accountNames(hospital / "Velmora.mdw"), (std::vector<std::string>{"ana", "operator"}));
    // The name as given, every character; the reference data of the program, not the sample.
    auto c = openAs("ana");
    ado::Recordset rs;
    rs.Open("SELECT CodSpital, DenSpital, IdJudet FROM Nom_Spitale", c);
    EXPECT_EQ(rs.field("CodSpital").toString(), "SJU01");
    EXPECT_EQ(rs.field("DenSpital").toString(), request().hospitalName);
    EXPECT_EQ(rs.field("IdJudet").toLong(), 13);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    c->Close();
    // 144 = 12 months for each of the 12 years 2024 to 2035 in the periods script (see the
    // PeriodsScript test).
    EXPECT_EQ(count("Nom_Perioade"), 144);
    // The hospital's own table starts empty, while the reference reports below are filled in.
    EXPECT_EQ(count("Velmora_Spital"), 0);
    EXPECT_GT(count("Rapoarte"), 0);

    // A county by its IdJudet, into an existing empty folder.
    auto other = request();
    // A second folder that already exists and is empty is accepted, and the county here is given
    // by its number, 42.
    other.folder = folder / "other";
    other.county = "42";
    fs::create_directory(other.folder);
    EXPECT_EQ(mkdata::makeDataFolder(other, passwordOf).idJudet, 42);
}

TEST_F(HospitalFolder, RefusesBeforeMakingAnything) {
    int asked = 0;
    // Counts how often a password is asked for, so the test can show the refusals come before any
    // password is requested.
    const auto counting = [&](const std::string& account) {
        ++asked;
        return passwordOf(account);
    };
    auto r = request();
    r.county = "Atlantida";
    const std::string refusal = failureOf([&] { mkdata::makeDataFolder(r, counting); });
    EXPECT_NE(refusal.find("no county 'Atlantida'"), std::string::npos) << refusal;
    // A refusal for an unknown county lists the known counties as "id name", so the user can pick
    // one.
    EXPECT_NE(refusal.find("13 Cluj"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("42 Bucuresti"), std::string::npos) << refusal;
    r = request();
    // "ana" and "ANA" count as the same account, so account names are compared without regard to
    // case.
    r.accounts = {"ana", "ANA"};
    EXPECT_NE(failureOf([&] { mkdata::makeDataFolder(r, counting); }).find("named twice"), std::string::npos);
    // Still 0 after both refusals: the request was checked before any password was asked for.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(hospital));

    // An existing folder that holds either file is left alone.
    fs::create_directory(hospital);
    { std::ofstream(hospital / "Velmora.mdw") << "keep"; }
    // Snapshot of names, modes and groups, so the refusal can be shown to have changed nothing,
    // including leaving no hidden file.
    const auto before = contents(hospital);
    EXPECT_EQ(failureOf([&] { mkdata::makeDataFolder(request(), counting); }),
              (hospital / "Velmora.mdw").string() + ": already exists");
    EXPECT_EQ(contents(hospital), before);
    EXPECT_EQ(asked, 0);
}

TEST_F(HospitalFolder, AFailureAtAnyStepLeavesTheFolderAsItWas) {
    using Step = mkdata::FolderStep;
    // Each step of the creation fails once through the hook. The cast to int in the messages
    // identifies which step broke the expectation.
    for (const Step failing : {Step::Folder, Step::Subfolders, Step::Workgroup, Step::Hospital, Step::DatabaseFile}) {
        const auto failAt = [failing](Step step) {
            if (step == failing) throw std::runtime_error("stop");
        };
        // A new folder: none left.
        EXPECT_EQ(failureOf([&] { mkdata::makeDataFolder(request(), passwordOf, failAt); }), "stop");
        // A folder that makeDataFolder created itself is removed entirely when any step fails.
        EXPECT_FALSE(fs::exists(hospital)) << static_cast<int>(failing);

        // An existing one, the group's where the tests may give it one: its mode, group and
        // files as they were, no temporary file among them.
        fs::create_directories(hospital / "export");
        auto r = request();
        ::chmod(hospital.c_str(), 0751);
        // Only root may give the folder to StaffGroup. Otherwise the folder keeps the test's own
        // group and the distinctive mode 0751 set above.
        if (root()) {
            r.group = StaffGroup;
            for (const fs::path& shared : {hospital, hospital / "export"}) {
                ::chown(shared.c_str(), static_cast<uid_t>(-1), StaffGroup);
                ::chmod(shared.c_str(), 0770);
            }
        }
        { std::ofstream(hospital / "notes.txt") << "keep"; }
        const auto before = contents(hospital);
        // The folder's own mode and group are compared separately, because contents() lists only
        // the entries below it.
        const auto groupBefore = modeAndGroup(hospital);
        EXPECT_EQ(failureOf([&] { mkdata::makeDataFolder(r, passwordOf, failAt); }), "stop");
        EXPECT_EQ(contents(hospital), before) << static_cast<int>(failing);
        EXPECT_EQ(modeAndGroup(hospital), groupBefore) << static_cast<int>(failing);
        // Each pass must start with no folder, as the "none left" check at the top of the loop
        // requires.
        fs::remove_all(hospital);
    }
}

TEST_F(HospitalFolder, TheGroupNamedOwnsAndMayWriteEverything) {
    if (!root()) GTEST_SKIP() << "only root may give the files to a group it does not belong to";
    auto r = request();
    r.group = StaffGroup;
    mkdata::makeDataFolder(r, passwordOf);
    // 02770 is setgid plus group rwx, so anything later made in these folders takes StaffGroup.
    // The files get 0660.
    for (const char* sub : {".", "backup", "export"})
        EXPECT_EQ(modeAndGroup(hospital / sub), std::make_pair(mode_t{02770}, StaffGroup)) << sub;
    for (const char* file : {"Velmora.mdb", "Velmora.mdw"})
        EXPECT_EQ(modeAndGroup(hospital / file), std::make_pair(mode_t{0660}, StaffGroup)) << file;
}

TEST_F(HospitalFolder, AMemberOfTheGroupWhoIsNotRootSavesBacksUpAndExports) {
    if (!root()) GTEST_SKIP() << "the tests need root to run a child as another account with another group";
    auto r = request();
    r.group = StaffGroup;
    mkdata::makeDataFolder(r, passwordOf);
    // Runs in a child as another account whose group is StaffGroup. It writes a row, then copies
    // the database into backup/ and export/. A return of 0 means all of it worked.
    const auto staffWork = [&] {
        auto c = openAs("operator");
        c->Execute("INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) VALUES (1, 1, 1)");
        c->Close();
        ado::copyDatabase(hospital / "Velmora.mdb", hospital / "backup" / "VelmoraBck__03.02.2025.mdb");
        ado::copyDatabase(hospital / "Velmora.mdb", hospital / "export" / "Velmora_Cluj_SJU01.mdb");
        return 0;
    };
    EXPECT_EQ(adotest::inChild(staffWork, adotest::otherUser(), StaffGroup), 0);
    EXPECT_EQ(count("Lista_Sectii___Filtrat"), 1);
    // The copies are 0660 and belong to StaffGroup even though another account made them, because
    // the folders they went into are setgid.
    for (const char* copy : {"backup/VelmoraBck__03.02.2025.mdb", "export/Velmora_Cluj_SJU01.mdb"})
        EXPECT_EQ(modeAndGroup(hospital / copy), std::make_pair(mode_t{0660}, StaffGroup)) << copy;
    // Someone outside the group cannot even log in, and is told why (not that a file is missing).
    const std::string refused =
        "Fisierul " + (hospital / "Velmora.mdw").string() + " nu poate fi citit: acces refuzat.";
    // The child has no StaffGroup. It returns 2 if the login is refused with the access message, 3
    // if refused with any other message, and 0 if the login succeeded.
    EXPECT_EQ(adotest::inChild(
                  [&] {
                      try {
                          openAs("operator");
                      } catch (const com::Error& e) {
                          return e.description().find(refused) != std::string::npos ? 2 : 3;
                      }
                      return 0;
                  },
                  adotest::otherUser()),
              2);
}

class DataFolderInUse : public HospitalFolder {
protected:
    void SetUp() override {
        HospitalFolder::SetUp();
        auto r = request();
        // A non-root process cannot give files to StaffGroup, so it keeps its own group.
        if (root()) r.group = StaffGroup;
        mkdata::makeDataFolder(r, passwordOf);
        // Mode and group of the database and the workgroup file as made. After the upkeep they
        // must be the same.
        for (const char* file : {"Velmora.mdb", "Velmora.mdw"}) ownership.push_back(modeAndGroup(hospital / file));
    }
    void expectOwnershipKept() const {
        EXPECT_EQ(modeAndGroup(hospital / "Velmora.mdb"), ownership[0]);
        EXPECT_EQ(modeAndGroup(hospital / "Velmora.mdw"), ownership[1]);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(hospital))
            if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
        // gtest evaluates the streamed message only when the check fails, so front() is called
        // only on a non-empty vector.
        EXPECT_TRUE(names.empty()) << names.front();  // no temporary file left
    }
    std::vector<std::pair<mode_t, gid_t>> ownership;
};

TEST_F(DataFolderInUse, AccountsAreAddedRemovedAndChangedOnlyWhileTheProgramIsOut) {
    const std::string held = ": in use";
    {
        auto running = openAs("operator");  // the program, logged in
        // The workgroup bytes are read while the program is logged in, to show that none of the
        // three refused calls wrote to the file.
        const auto workgroup = adotest::readAll(hospital / "Velmora.mdw");
        EXPECT_NE(failureOf([&] { mkdata::addAccount(files(), "ion", passwordOf); }).find(held), std::string::npos);
        EXPECT_NE(failureOf([&] { mkdata::removeAccount(files(), "ana"); }).find(held), std::string::npos);
        EXPECT_NE(failureOf([&] { mkdata::changePassword(files(), "ana", [](auto&) { return "new"; }); }).find(held),
                  std::string::npos);
        EXPECT_EQ(adotest::readAll(hospital / "Velmora.mdw"), workgroup);
        running->Close();
    }
    mkdata::addAccount(files(), "ion", passwordOf);
    // passwordOf("ion") is "pw-ion", so this login shows the account was written with the password
    // it was given.
    ado::workgroup::authenticate(hospital / "Velmora.mdw", "ion", "pw-ion");
    // "ION" clashes with the "ion" just added, because of the same case-insensitive comparison
    // used at creation.
    EXPECT_NE(failureOf([&] { mkdata::addAccount(files(), "ION", passwordOf); }).find("exists already"),
              std::string::npos);
    mkdata::changePassword(files(), "ana", [](auto&) { return "new"; });
    ado::workgroup::authenticate(hospital / "Velmora.mdw", "ana", "new");
    // The old password stops working once the change is made.
    EXPECT_THROW(ado::workgroup::authenticate(hospital / "Velmora.mdw", "ana", "pw-ana"), com::Error);
    EXPECT_NE(failureOf([&] { mkdata::changePassword(files(), "nobody", passwordOf); }).find("no account nobody"),
              std::string::npos);
    mkdata::removeAccount(files(), "ana");
    mkdata::removeAccount(files(), "ion");
    // The folder must keep at least one account, so removing "operator" when it is the only one
    // left is refused.
    EXPECT_NE(failureOf([&] { mkdata::removeAccount(files(), "operator"); }).find("last account"), std::string::npos);
    EXPECT_EQ(ado::workgroup::accountNames(hospital / "Velmora.mdw"), std::vector<std::string>{"operator"});
    expectOwnershipKept();
}

TEST_F(DataFolderInUse, TheTwelvePeriodsOfAYearInOneTransaction) {
    {
        auto running = openAs("operator");
        // The period check also refuses while the program holds the database, and adds nothing.
        EXPECT_NE(failureOf([&] { mkdata::addPeriods(files(), 2036); }).find(": in use"), std::string::npos);
        running->Close();
    }
    EXPECT_EQ(count("Nom_Perioade"), 144);
    mkdata::addPeriods(files(), 2036);
    EXPECT_EQ(count("Nom_Perioade"), 156);
    // The 2036 ids follow the 144 already present: February is 144 + 2 = 146, and it ends on the
    // 29th because 2036 is a leap year.
    EXPECT_EQ(count("Nom_Perioade WHERE IdPerioada = 146 AND DenPerioada = 'Februarie 2036' AND "
                    "DataStart = '2036-02-01 00:00:00' AND DataEnd = '2036-02-29 00:00:00'"),
              1);
    EXPECT_EQ(count("Nom_Perioade WHERE IdPerioada = 156 AND DenPerioada = 'Decembrie 2036' AND "
                    "DataEnd = '2036-12-31 00:00:00'"),
              1);
    // A year with any period in it is present.
    EXPECT_NE(failureOf([&] { mkdata::addPeriods(files(), 2030); }).find("the periods of 2030 are there already"),
              std::string::npos);
    // A failure on the seventh month adds none of them.
    auto c = openAs("operator");
    // The trigger refuses only the July 2037 row, the seventh of the twelve, so the earlier
    // inserts have already been made when it fires.
    c->Execute(
        "CREATE TRIGGER Refuse BEFORE INSERT ON Nom_Perioade WHEN NEW.DenPerioada = 'Iulie 2037' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    c->Close();
    EXPECT_NE(failureOf([&] { mkdata::addPeriods(files(), 2037); }).find("refused"), std::string::npos);
    // Still 156: the six months inserted before July were undone along with it, so the year is
    // added whole or not at all.
    EXPECT_EQ(count("Nom_Perioade"), 156);
    expectOwnershipKept();
}

// The periods the tool adds are those of the periods script, character for character.
TEST(PeriodsScript, HoldsTheYearsUpTo2035InTheToolsOwnForm) {
    std::string expected = "-- Monthly periods, January 2024 to December 2035.\n";
    // The second argument is the number of periods before that year. 2024 starts at 0 and 2035 at
    // 132, which is why 2036 continues at 144.
    for (int year = 2024; year <= 2035; ++year) expected += mkdata::periodsOfYear(year, (year - 2024) * 12);
    // The shipped script must be exactly the header line plus the tool's own output for each year.
    EXPECT_EQ(adotest::readAll(fs::path(VELMORA_DATA_DIR) / "perioade.sql"), expected);
}

}  // namespace
