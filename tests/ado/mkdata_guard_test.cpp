// mkdata run as root in a folder that staff may write: no link is followed, no folder that
// it did not make changes mode or group, its files are never open to others, values it could
// never use are refused before anything is made, and a run that stops says what it left.
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "datafolder.h"
#include "fixture.h"
#include "maintenance.h"
#include "mkdata_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace mkdatatest;

// The tool's exit status and what it wrote, run with exactly these arguments and `input`.
struct Outcome {
    // The exit code. It is -1 when the tool did not exit normally, or when no pipe could be made.
    int status;
    std::string output;
};

// Feeds `input` on the tool's standard input and collects its standard output and standard error
// together as one string.
Outcome runMkdata(const std::vector<std::string>& arguments, const std::string& input) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {-1, "no pipe"};
    const pid_t child = ::fork();
    // In the child, stdin reads from `in`, and stdout and stderr both go to `out`. The pipe ends
    // the child does not use are closed.
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(in[1]);
        ::close(out[0]);
        // argv[0] is the tool's path, followed by the arguments, with the null pointer that execv
        // requires at the end.
        std::vector<char*> argv{const_cast<char*>(MKDATA_PATH)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(MKDATA_PATH, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The write result is deliberately discarded. The tool then just sees whatever input arrived
    // before stdin was closed.
    if (::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {}
    ::close(in[1]);
    std::string output;
    char buffer[4096];
    // read returns 0 only once every copy of out's write end is closed, which for the tool means
    // it has exited. The loop therefore collects everything it printed.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child is reaped before returning. A child that fails to start exits with 127 and is
    // reported as such.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Fixture with the hospital path and a root-owned "precious" folder (0755). The tests check that
// mkdata never touches "precious" through links or races.
class MkdataGuard : public adotest::DataFolder {
protected:
    void SetUp() override {
        adotest::DataFolder::SetUp();
        hospital = folder / "spital";
        precious = folder / "precious";  // stands for /etc/cron.d: root's, not the staff's
        fs::create_directory(precious);
        ::chmod(precious.c_str(), 0755);
    }
    // The staff's group: one the tests may give files to.
    static gid_t staff() { return ::geteuid() == 0 ? StaffGroup : ::getegid(); }
    mkdata::DataFolderRequest request(bool withGroup = true) const {
        mkdata::DataFolderRequest r;
        r.folder = hospital;
        r.hospitalCode = "SJU01";
        r.hospitalName = "Spitalul Judetean";
        r.county = "Cluj";
        r.accounts = {"operator"};
        // With withGroup false, no group is named, and the umask test expects owner-only modes.
        if (withGroup) r.group = staff();
        return r;
    }
    // An existing data folder that the staff's group may write, as the README's would be.
    void makeSharedFolder() const {
        fs::create_directory(hospital);
        // A shared folder owned by the staff's group with mode 02770, the shape an existing shared
        // data folder is expected to have.
        ASSERT_EQ(::chown(hospital.c_str(), static_cast<uid_t>(-1), staff()), 0);
        ASSERT_EQ(::chmod(hospital.c_str(), 02770), 0);
    }
    // Element 3 is the --code value and element 5 the --name value. Tests below overwrite these by
    // index.
    std::vector<std::string> createArguments() const {
        return {"create", hospital.string(), "--code",  "SJU01", "--name", "Spitalul Judetean", "--county",
                "Cluj",   "--account",       "operator"};
    }

    fs::path hospital, precious;
};

TEST_F(MkdataGuard, ALinkWhereAFolderIsExpectedIsRefusedAndLeadsNowhere) {
    // The folder itself, and backup/ or export/ in an existing one.
    fs::create_directory_symlink(precious, hospital);
    // A link given as the data folder itself is refused by exact message, even though it points at
    // a real folder.
    EXPECT_EQ(failureOf([&] { mkdata::makeDataFolder(request(), passwordOf); }),
              hospital.string() +
                  ": a link where a folder is expected; mkdata follows no link: name the folder "
                  "itself or remove the link");
    fs::remove(hospital);
    makeSharedFolder();
    for (const char* sub : {"backup", "export"}) {
        // A link at backup/ or export/ inside an existing shared folder is refused without
        // anything being created through it.
        fs::create_directory_symlink(precious, hospital / sub);
        EXPECT_NE(failureOf([&] {
                      mkdata::makeDataFolder(request(), passwordOf);
                  }).find((hospital / sub).string() + ": a link where a folder is expected"),
                  std::string::npos);
        fs::remove(hospital / sub);
    }
    // Both the folder and what the links pointed to are still empty, and precious keeps its mode
    // and group.
    EXPECT_TRUE(fs::is_empty(hospital));
    EXPECT_TRUE(fs::is_empty(precious));
    EXPECT_EQ(modeAndGroup(precious), std::make_pair(mode_t{0755}, ::getegid()));

    // The upkeep likewise: a file swapped for a link is refused, what it leads to untouched.
    mkdata::makeDataFolder(request(), passwordOf);
    const mkdata::FolderFiles files{hospital / "Velmora.mdb", hospital / "Velmora.mdw"};
    // Each file in turn is moved into precious and replaced by a link to it. The upkeep call that
    // writes that file must refuse and leave the target's bytes unchanged.
    for (const fs::path& file : {files.workgroup, files.database}) {
        const fs::path elsewhere = precious / file.filename();
        fs::rename(file, elsewhere);
        fs::create_symlink(elsewhere, file);
        const auto before = adotest::readAll(elsewhere);
        const std::string refusal = file == files.workgroup
                                        ? failureOf([&] { mkdata::addAccount(files, "ion", passwordOf); })
                                        : failureOf([&] { mkdata::addPeriods(files, 2036); });
        EXPECT_EQ(refusal, file.string() + ": a link where the file is expected; mkdata follows no link");
        EXPECT_EQ(adotest::readAll(elsewhere), before);
        fs::remove(file);
        // Putting the real file back lets the next pass, and the folder itself, continue from an
        // intact state.
        fs::rename(elsewhere, file);
    }
}

// A member swaps backup/ and export/ between nothing, a link to root's folder and a folder
// of their own, as fast as they can, while create runs again and again: it is refused or
// succeeds, and root's folder never changes mode or group.
TEST_F(MkdataGuard, AMemberRacingWithLinksNeverGetsAFolderOfRoots) {
    makeSharedFolder();
    std::atomic<bool> stop{false};
    std::thread member([&] {
        // The loop variable n cycles the state of each path through three cases: n % 3 == 0 leaves
        // a link to precious, 1 a folder, and 2 nothing. The thread runs until stop is set.
        for (unsigned n = 0; !stop; ++n)
            for (const char* sub : {"backup", "export"}) {
                const fs::path at = hospital / sub;
                std::error_code ignored;
                // A link is removed as the link itself, so remove_all never descends into precious
                // through it.
                if (fs::is_symlink(fs::symlink_status(at, ignored))) fs::remove(at, ignored);
                else fs::remove_all(at, ignored);
                if (n % 3 == 0) fs::create_directory_symlink(precious, at, ignored);
                else if (n % 3 == 1) fs::create_directory(at, ignored);
            }
    });
    int made = 0, refused = 0;
    // Each trial either succeeds or is refused. After every trial precious must still have its
    // mode and group.
    for (int trial = 0; trial < 60; ++trial) {
        const std::string failure = failureOf([&] { mkdata::makeDataFolder(request(), passwordOf); });
        failure.empty() ? ++made : ++refused;
        // The files are removed so the next trial is not refused as "already exists". backup/ and
        // export/ are left to the racing thread.
        for (const char* file : {"Velmora.mdb", "Velmora.mdw"}) fs::remove(hospital / file);
        EXPECT_EQ(modeAndGroup(precious), std::make_pair(mode_t{0755}, ::getegid())) << failure;
    }
    stop = true;
    member.join();
    EXPECT_EQ(modeAndGroup(precious), std::make_pair(mode_t{0755}, ::getegid()));
    EXPECT_TRUE(fs::is_empty(precious));
    // At least one trial must be refused, which shows the race actually put a link or folder in
    // mkdata's way.
    EXPECT_GT(refused, 0);
}

TEST_F(MkdataGuard, AnExistingFolderKeepsItsModeOrIsRefused) {
    // A shared sticky folder, other users' files in it: refused, left as it was.
    fs::create_directory(hospital);
    ::chmod(hospital.c_str(), 01777);
    { std::ofstream(hospital / "someone's.txt") << "theirs"; }
    // Both with and without a named group, a world-writable sticky folder is refused with its mode
    // in the message, and keeps its mode and single foreign file.
    for (const bool withGroup : {true, false}) {
        const std::string refusal = failureOf([&] { mkdata::makeDataFolder(request(withGroup), passwordOf); });
        EXPECT_NE(refusal.find(hospital.string() + " (mode 1777"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("may change what is in it"), std::string::npos) << refusal;
        EXPECT_EQ(modeAndGroup(hospital).first, mode_t{01777});
        EXPECT_EQ(std::distance(fs::directory_iterator(hospital), fs::directory_iterator()), 1);
    }
    // A folder the group may not write is not opened to it: refused, saying how.
    ::chmod(hospital.c_str(), 0755);
    const std::string closed = failureOf([&] { mkdata::makeDataFolder(request(), passwordOf); });
    EXPECT_NE(closed.find("may not write it, and mkdata changes no existing folder"), std::string::npos) << closed;
    EXPECT_EQ(modeAndGroup(hospital).first, mode_t{0755});
    fs::remove_all(hospital);
    // The group's own folder without setgid, and its export/: used, their modes kept; what
    // mkdata makes is the group's.
    makeSharedFolder();
    ::chmod(hospital.c_str(), 0770);
    // An existing export/ at 0775 is used as it is. Only backup/, which mkdata makes itself, gets
    // 02770.
    fs::create_directory(hospital / "export");
    ::chown((hospital / "export").c_str(), static_cast<uid_t>(-1), staff());
    ::chmod((hospital / "export").c_str(), 0775);
    mkdata::makeDataFolder(request(), passwordOf);
    EXPECT_EQ(modeAndGroup(hospital), std::make_pair(mode_t{0770}, staff()));
    EXPECT_EQ(modeAndGroup(hospital / "export"), std::make_pair(mode_t{0775}, staff()));
    EXPECT_EQ(modeAndGroup(hospital / "backup"), std::make_pair(mode_t{02770}, staff()));
}

TEST_F(MkdataGuard, FilesAreNeverOpenToOthersWhateverTheUmask) {
    // Umask 0 would leave new files open to everyone if mkdata relied on the umask for its modes.
    // The saved umask is restored after the tool has run.
    const mode_t before = ::umask(0);
    // With no group, the folders are 0700 and the files 0600.
    mkdata::makeDataFolder(request(false), passwordOf);
    for (const char* sub : {".", "backup", "export"})
        EXPECT_EQ(modeAndGroup(hospital / sub).first, mode_t{0700}) << sub;
    for (const char* file : {"Velmora.mdb", "Velmora.mdw"})
        EXPECT_EQ(modeAndGroup(hospital / file).first, mode_t{0600}) << file;
    fs::remove_all(hospital);
    // With a group, the folders are setgid 02770 and the files 0660, still nothing for others.
    mkdata::makeDataFolder(request(), passwordOf);
    for (const char* sub : {".", "backup", "export"})
        EXPECT_EQ(modeAndGroup(hospital / sub), std::make_pair(mode_t{02770}, staff())) << sub;
    for (const char* file : {"Velmora.mdb", "Velmora.mdw"})
        EXPECT_EQ(modeAndGroup(hospital / file), std::make_pair(mode_t{0660}, staff())) << file;
    // The files of tests and samples too.
    const Outcome sample =
        runMkdata({"--workgroup", (folder / "Sample.mdw").string(), "--account", "operator"}, "pw\n");
    ::umask(before);
    // The forked tool inherits umask 0 too, and its sample workgroup file must still be 0600.
    EXPECT_EQ(sample.status, 0) << sample.output;
    EXPECT_EQ(modeAndGroup(folder / "Sample.mdw").first, mode_t{0600});
}

TEST_F(MkdataGuard, ValuesThatCanNeverBeUsedAreRefusedBeforeAnythingIsMade) {
    // Counts the entries in the fixture folder, to show that a refused run leaves no file or
    // hidden temporary beside the hospital folder.
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    const auto before = entries();
    // Each refusal must exit with status 1, print exactly one "mkdata: " line, and leave no
    // hospital folder and no extra entry behind.
    const auto refused = [&](std::vector<std::string> extra, const std::string& input, const std::string& expected) {
        auto arguments = createArguments();
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Outcome outcome = runMkdata(arguments, input);
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_EQ(outcome.output, "mkdata: " + expected + "\n");
        EXPECT_FALSE(fs::exists(hospital)) << expected;
        EXPECT_EQ(entries(), before) << expected;
    };
    // An empty line on stdin is an empty password. Refused when it comes from a pipe; at a
    // terminal the tool asks again (see the last test).
    refused({}, "\n", "standard input: the password for operator cannot be used: it is empty");
    refused({}, "\xff\xfe\n", "standard input: the password for operator cannot be used: it is not UTF-8 text");
    // Control characters in names are shown escaped, as \n and \x1B, so the message itself stays
    // on one line.
    refused({"--account", "ana\nion"}, "a\nb\n",
            "account 'ana\\nion': an account name may not hold a control character");
    refused({"--account", "ana\x1b"}, "a\nb\n", "account 'ana\\x1B': an account name may not hold a control character");
    refused({"--account", "an\xe3"}, "a\nb\n", "account 'an\\xE3': not UTF-8 text");
    refused({"--account", "ana maria"}, "a\nb\n", "account 'ana maria': an account name may not hold a blank");
    refused({"--account", ""}, "a\nb\n", "an account needs a name");
    refused({"--database-name", "Velmora.mdw"}, "a\n",
            "--database-name and --workgroup-name both name 'Velmora.mdw'; the database and the workgroup file need "
            "two names");
    refused({"--database-name", "../escape.mdb"}, "a\n",
            "--database-name '../escape.mdb': not a file name (one name in the folder, no '/')");
    refused({"--workgroup-name", ".."}, "a\n",
            "--workgroup-name '..': not a file name (one name in the folder, no '/')");
    // 4294967296 does not fit a 32-bit gid_t. 4294967295 is (gid_t)-1, which chown takes as "leave
    // the group unchanged", so both are refused.
    refused({"--group", "4294967296"}, "a\n", "no group '4294967296': a group number is below 4294967295");
    refused({"--group", "4294967295"}, "a\n", "no group '4294967295': a group number is below 4294967295");
    // 4242 is tested only where no group has that number, so the expected message holds.
    if (::getgrgid(4242) == nullptr) {
        refused({"--group", "4242"}, "a\n", "no group '4242': no group has that number");
    }
    auto blankName = createArguments();
    // Element 5 is the --name value. A name made only of blanks is refused, with its tab shown
    // escaped.
    blankName[5] = " \t ";
    const Outcome blank = runMkdata(blankName, "a\n");
    EXPECT_EQ(blank.output, "mkdata: --name ' \\t ': blank\n");
    EXPECT_FALSE(fs::exists(hospital));
    // The code: the longest export name (with its temporaries) fits a file name with 140
    // bytes of code in the county of Cluj, not with 141.
    auto code = createArguments();
    // The limit depends on the county, because the export file names include it. In Cluj, 140
    // bytes of code fit and 141 do not.
    code[3] = std::string(141, 'C');
    const Outcome longCode = runMkdata(code, "a\n");
    EXPECT_EQ(longCode.output, "mkdata: --code '" + code[3] +
                                   "': too long for the names of the export files (141 bytes; in the county Cluj at "
                                   "most 140)\n");
    EXPECT_FALSE(fs::exists(hospital));
    code[3] = std::string(140, 'C');
    // 140 bytes is accepted, and the folder made here is the one the upkeep commands below run
    // against.
    EXPECT_EQ(runMkdata(code, "a\n").status, 0);
    // The upkeep commands likewise.
    EXPECT_EQ(runMkdata({"add-account", hospital.string(), "ion ana"}, "a\n").output,
              "mkdata: account 'ion ana': an account name may not hold a blank\n");
    EXPECT_EQ(runMkdata({"add-account", hospital.string(), "ion"}, "\n").output,
              "mkdata: standard input: the password for ion cannot be used: it is empty\n");
    EXPECT_EQ(runMkdata({"add-periods", hospital.string(), "2036", "--database-name", "../other/x.mdb"}, "").output,
              "mkdata: --database-name '../other/x.mdb': not a file name (one name in the folder, no '/')\n");
    // The refused add-account calls left "operator" as the only account.
    EXPECT_EQ(ado::workgroup::accountNames(hospital / "Velmora.mdw"), std::vector<std::string>{"operator"});
}

TEST_F(MkdataGuard, AGroupNumberMustNameAGroupAndFit) {
    const gid_t own = ::getegid();
    // A group is accepted either by number or by name, and both give the same gid.
    EXPECT_EQ(mkdata::groupNamed(std::to_string(own)), own);
    EXPECT_EQ(mkdata::groupNamed(::getgrgid(own)->gr_name), own);
    if (::getgrgid(4242) == nullptr) {
        EXPECT_EQ(failureOf([] { mkdata::groupNamed("4242"); }), "no group '4242': no group has that number");
    }
    // A value that wraps or equals (gid_t)-1 is refused as out of range rather than taken modulo
    // 2^32.
    for (const char* wraps : {"4294967296", "18446744073709551616", "4294967295"})
        EXPECT_NE(failureOf([&] { mkdata::groupNamed(wraps); }).find("a group number is below"), std::string::npos)
            << wraps;
}

// A create killed half-way: the rerun names what to remove, and nothing else blocks it.
TEST_F(MkdataGuard, ARerunAfterAKilledCreateSaysWhatToRemove) {
    using Step = mkdata::FolderStep;
    // Runs the create in a child that calls _exit(9) when the hook reaches `at`, so no cleanup
    // runs, as if the process had been killed there.
    const auto killedAt = [&](Step at) {
        return adotest::inChild([&] {
            mkdata::makeDataFolder(request(), passwordOf, [at](Step step) {
                if (step == at) ::_exit(9);
            });
            return 0;
        });
    };
    // A new folder: only its hidden self is left, beside it.
    ASSERT_EQ(killedAt(Step::Workgroup), 9);
    EXPECT_FALSE(fs::exists(hospital));
    const std::string leftover = failureOf([&] { mkdata::makeDataFolder(request(), passwordOf); });
    // The refusal begins with the leftover path followed by ':'.
    const auto hidden = leftover.substr(0, leftover.find(':'));
    EXPECT_EQ(fs::path(hidden).parent_path(), folder);
    // A new folder is built as a hidden sibling named ".spital.mkdata-…", so a killed run leaves
    // no "spital" folder, only that sibling.
    EXPECT_EQ(fs::path(hidden).filename().string().rfind(".spital.mkdata-", 0), 0u) << leftover;
    EXPECT_NE(leftover.find("left by an earlier mkdata create that stopped before it finished; remove it and run it "
                            "again: rm -r '" +
                            hidden + "'"),
              std::string::npos)
        << leftover;
    fs::remove_all(hidden);
    // An existing folder: what was made in it is listed.
    makeSharedFolder();
    // In an existing folder the run is killed after backup/, export/ and the marker file were
    // made, just as the workgroup step is reached.
    ASSERT_EQ(killedAt(Step::Workgroup), 9);
    const std::string unfinished = failureOf([&] { mkdata::makeDataFolder(request(), passwordOf); });
    // The rerun lists exactly what the stopped run made, in a form ready to paste as an rm
    // command.
    EXPECT_EQ(unfinished, hospital.string() +
                              ": an earlier mkdata create stopped here before it finished; remove what it made and "
                              "run it again: rm -r '" +
                              (hospital / "backup").string() + "' '" + (hospital / "export").string() + "' '" +
                              (hospital / "Velmora.mdw").string() + "' '" + (hospital / ".mkdata-unfinished").string() +
                              "'");
    for (const char* made : {"backup", "export", "Velmora.mdw", ".mkdata-unfinished"}) fs::remove_all(hospital / made);
    // Once those entries are removed, the create succeeds again.
    mkdata::makeDataFolder(request(), passwordOf);
}

// The upkeep names the process that holds the database, whatever it is.
TEST_F(MkdataGuard, TheUpkeepNamesWhatHoldsTheDatabase) {
    mkdata::makeDataFolder(request(false), passwordOf);
    const mkdata::FolderFiles files{hospital / "Velmora.mdb", hospital / "Velmora.mdw"};
    // The child writes one byte once its connection is open, so the refusal below is tested while
    // the database is surely held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto c = ado::Connection::create();
        c->Open(
            ado::buildConnectionString("operator", "pw-operator", files.database.string(), files.workgroup.string()));
        // The connection stays open because pause() waits until the parent kills the child.
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const std::string refusal = failureOf([&] { mkdata::addPeriods(files, 2036); });
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The message names the holder's program (the forked test binary), its pid and its user.
    EXPECT_EQ(refusal, files.database.string() + ": in use by ado_tests (pid " + std::to_string(holder) + ", user " +
                           ::getpwuid(::geteuid())->pw_name + "); close it and try again");
    // Once the holder has been killed and reaped, the same call succeeds, so nothing of the hold
    // is left.
    mkdata::addPeriods(files, 2036);
}

// At the password prompt of a terminal: an empty password is asked for again, and Ctrl+C
// ends the run with the terminal echoing again.
TEST_F(MkdataGuard, CtrlCAtAPasswordPromptLeavesTheEchoOn) {
    int terminal = -1;
    const std::string workgroup = (folder / "Sample.mdw").string();
    // forkpty gives the tool a terminal, so it prompts with echo off instead of reading a line
    // from a pipe.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(MKDATA_PATH, MKDATA_PATH, "--workgroup", workgroup.c_str(), "--account", "operator",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    // All reads share one 10-second deadline. A read of 0 or less stops the wait, and the ASSERT
    // below then reports what was shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.find("Password for operator: ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_NE(shown.find("Password for operator: "), std::string::npos) << shown;
    // An empty password is asked for again.
    ASSERT_EQ(::write(terminal, "\n", 1), 1);
    // After the empty line, the terminal's "\r\n" is followed by the prompt again.
    const std::string again = "That password cannot be used: it is empty. Type another one.\r\nPassword for operator: ";
    while (shown.find(again) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_NE(shown.find(again), std::string::npos) << shown;
    termios asked{};
    ASSERT_EQ(::tcgetattr(terminal, &asked), 0);
    // Echo is off while the tool waits for the second password.
    EXPECT_EQ(asked.c_lflag & ECHO, 0u);  // typing is not shown meanwhile
    // The byte 0x03 is the terminal's default interrupt character, so the line discipline sends
    // SIGINT to the tool.
    ASSERT_EQ(::write(terminal, "\x03", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The tool must die of SIGINT itself, not exit with a status.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    // Echo is back on after the signal, so the tool restores the terminal before it dies.
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    ::close(terminal);
    // No workgroup file is left, since no password was ever accepted.
    EXPECT_FALSE(fs::exists(workgroup));
}

}  // namespace
