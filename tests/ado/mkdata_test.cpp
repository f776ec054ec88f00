// The mkdata tool: the sample folder it builds opens with the sample account, passwords come
// from standard input only, and it never overwrites a file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// Each helper pipes its input through printf into the tool's standard input. printf reads that
// input as a format, so a "\\n" in the C++ literal reaches it as \n and becomes a newline: one
// password per line, in the order the accounts are named.
class MkData : public adotest::DataFolder {
protected:
    // Standard error is thrown away, and the raw std::system status is returned. The tests only
    // compare it with 0, so any nonzero value counts as failure, whatever the exit code was.
    int run(const std::string& arguments, const std::string& input) {
        const std::string command = "printf '" + input + "' | '" MKDATA_PATH "' " + arguments + " 2>/dev/null";
        return std::system(command.c_str());
    }
    // Builds a full sample run: the database, the schema, the five data scripts in the listed
    // order, the workgroup and the single account "operator", which takes the first line of
    // standard input as its password.
    std::string sampleArguments(const fs::path& db, const fs::path& group) {
        const fs::path data = VELMORA_DATA_DIR;
        std::string a = "--database '" + db.string() + "' --schema '" + (data / "schema.sql").string() + "'";
        for (const char* f : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "sample.sql"})
            a += " --data '" + (data / f).string() + "'";
        return a + " --workgroup '" + group.string() + "' --account operator";
    }
};

TEST_F(MkData, BuildsASampleFolderThatOpensWithTheSampleAccount) {
    const fs::path db = folder / "Sample.mdb", group = folder / "Sample.mdw";
    // The single input line is the only password the run needs, and it goes to "operator".
    ASSERT_EQ(run(sampleArguments(db, group), "velmora\\n"), 0);
    auto c = ado::Connection::create();
    c->Open(ado::buildConnectionString("operator", "velmora", db.string(), group.string()));
    ado::Recordset rs;
    // A count of 8 sections for period 6 only holds if the data scripts were loaded into the
    // database, not just the schema.
    rs.Open("SELECT Count(*) As NrRec FROM Velmora_Sectie a Where a.IdPerioada=6", c);
    EXPECT_EQ(rs.field("NrRec").toLong(), 8);
    rs.Close();
    c->Close();
    // Only the account asked for: none is built in.
    EXPECT_EQ(ado::workgroup::accountNames(group), (std::vector<std::string>{"operator"}));
}

TEST_F(MkData, MakesAnAdministratorOnlyWhenAskedWithAPasswordFromStandardInput) {
    const fs::path group = folder / "Admin.mdw";
    // The two accounts take the two input lines in order: Administrator gets "first" and operator
    // gets "second".
    ASSERT_EQ(run("--workgroup '" + group.string() + "' --account Administrator --account operator",
                  "first\\nsecond\\n"),
              0);
    EXPECT_EQ(ado::workgroup::accountNames(group), (std::vector<std::string>{"Administrator", "operator"}));
    // The lower-case name authenticates, so account names match whatever their case. A wrong
    // password throws com::Error, as the next check shows.
    ado::workgroup::authenticate(group, "administrator", "first");
    ado::workgroup::authenticate(group, "operator", "second");
    EXPECT_THROW(ado::workgroup::authenticate(group, "Administrator", "second"), com::Error);
    // One name twice is refused, whatever its case.
    EXPECT_NE(run("--workgroup '" + (folder / "Twice.mdw").string() + "' --account ana --account ANA", "a\\nb\\n"), 0);
    // A refused run leaves no workgroup file behind.
    EXPECT_FALSE(fs::exists(folder / "Twice.mdw"));
}

TEST_F(MkData, RefusesExistingFilesAndMissingPasswords) {
    const fs::path db = folder / "Sample.mdb", group = folder / "Sample.mdw";
    // A run that cannot finish makes neither file.
    EXPECT_NE(run(sampleArguments(db, group), ""), 0);  // no password on standard input
    EXPECT_FALSE(fs::exists(group));
    EXPECT_FALSE(fs::exists(db));
    { std::ofstream(group) << "keep"; }
    EXPECT_NE(run(sampleArguments(folder / "Other.mdb", group), "x\\n"), 0);
    EXPECT_EQ(adotest::readAll(group), "keep");
    EXPECT_FALSE(fs::exists(folder / "Other.mdb"));
    // No --workgroup is given, so no password is read. A missing schema must still leave the
    // fixture's data file absent.
    EXPECT_NE(run("--database '" + dataFile.string() + "' --schema /no/such/schema.sql", ""), 0);
    EXPECT_FALSE(fs::exists(dataFile));
}

TEST_F(MkData, AFileTakesItsNameOnlyWhole) {
    // A data script that never comes (a pipe nobody writes to) holds the run after the
    // schema; it is then killed.
    const fs::path db = folder / "Sample.mdb", pipe = folder / "never.sql";
    // Opening a FIFO for reading blocks until a writer opens it. Nothing ever writes, so the tool
    // stalls on the data script after it has begun writing the schema.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string schema = (fs::path(VELMORA_DATA_DIR) / "schema.sql").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs the tool through execl rather than a shell, so the pid the test later kills
    // is the tool itself. _exit(127) only runs if exec fails, and it skips the parent's exit
    // handlers in the forked copy.
    if (child == 0) {
        ::execl(MKDATA_PATH, MKDATA_PATH, "--database", db.c_str(), "--schema", schema.c_str(), "--data", pipe.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The run counts as begun once either a file whose name starts with ".Sample.mdb." or the
    // final name appears. rfind(prefix, 0) == 0 is a starts-with test.
    auto begun = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".Sample.mdb.", 0) == 0 || entry.path() == db) return true;
        return false;
    };
    // Polls every 10 ms for up to 10 s. If the final name shows up first, begun() is true but the
    // next check on the final name fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!begun() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(begun());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the schema is being written meanwhile
    // While the tool is still blocked, only the dot-prefixed name may exist. After the kill, the
    // final name must still be absent.
    EXPECT_FALSE(fs::exists(db));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(fs::exists(db));
}

// What the tool prints on standard output and on standard error, and its exit status.
struct Outcome {
    // The tool's exit code, or -1 when the shell did not exit normally (for example, it was ended
    // by a signal).
    int status;
    std::string output;
};

Outcome runTool(const std::string& arguments, const std::string& input) {
    // 2>&1 merges standard error into the captured output, so error messages can be compared in
    // full.
    const std::string command = "printf '" + input + "' | '" MKDATA_PATH "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0. pclose then waits for the pipeline and gives its wait status,
    // which the WIF macros decode.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(MkData, AnswersAsADebianToolDoes) {
    const Outcome help = runTool("--help", "");
    EXPECT_EQ(help.status, 0);
    // rfind(..., 0) == 0 checks that the help text begins with the usage line.
    EXPECT_EQ(help.output.rfind("Usage:\n  mkdata create FOLDER", 0), 0u) << help.output;
    const Outcome wrong = runTool("create", "");
    // A usage error exits with 2 and points to --help. A failure while working, such as the
    // missing schema below, exits with 1.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, "mkdata: create takes one FOLDER or URI\nTry 'mkdata --help' for more information.\n");
    // An error names the file and the cause.
    const Outcome missing = runTool("--database '" + dataFile.string() + "' --schema /no/such/schema.sql", "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "mkdata: /no/such/schema.sql: cannot read it: No such file or directory\n");
    // Only the named path and the system's error text are checked here, not the exit status.
    const Outcome folderless = runTool("--database /no/such/folder/Velmora.mdb --schema /dev/null", "");
    EXPECT_NE(folderless.output.find("/no/such/folder/Velmora.mdb"), std::string::npos) << folderless.output;
    EXPECT_NE(folderless.output.find("No such file or directory"), std::string::npos) << folderless.output;
}

TEST_F(MkData, OneCommandMakesTheHospitalsFolderAndPrintsItsIds) {
    const fs::path hospital = folder / "spital";
    const Outcome made = runTool("create '" + hospital.string() +
                                     "' --code SJU01 --name 'Spitalul Judetean' --county Cluj"
                                     " --account operator --account ana",
                                 "first\\nsecond\\n");
    EXPECT_EQ(made.status, 0) << made.output;
    // The county Cluj is printed as IdJudet 13, and the first hospital made is IdSpital 1.
    EXPECT_EQ(made.output, "IdJudet 13\nIdSpital 1\n");
    ado::workgroup::authenticate(hospital / "Velmora.mdw", "operator", "first");
    ado::workgroup::authenticate(hospital / "Velmora.mdw", "ana", "second");
    for (const char* sub : {"backup", "export"}) EXPECT_TRUE(fs::is_directory(hospital / sub)) << sub;

    // Adding periods reads no password. A second run for the same year fails with 1, and its
    // message names the folder's Velmora.mdb.
    const Outcome year = runTool("add-periods '" + hospital.string() + "' 2036", "");
    EXPECT_EQ(year.status, 0) << year.output;
    const Outcome again = runTool("add-periods '" + hospital.string() + "' 2036", "");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output,
              "mkdata: " + (hospital / "Velmora.mdb").string() + ": the periods of 2036 are there already\n");
    // add-account reads one password line for the one new account.
    const Outcome added = runTool("add-account '" + hospital.string() + "' ion", "third\\n");
    EXPECT_EQ(added.status, 0) << added.output;
    ado::workgroup::authenticate(hospital / "Velmora.mdw", "ion", "third");
}

}  // namespace
