#include "datafolder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>

#include <charconv>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ado/file_system_kind.h"
#include "ado/workgroup.h"
#include "com/export_name.h"
#include "com/save_file.h"
#include "com/dispatch.h"
#include "database.h"
#include "folder.h"
#include "maintenance.h"
#include "passwords.h"
#include "store.h"
#include "values.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

constexpr mode_t GroupFolderMode = 02770;  // setgid: what is made in it later keeps the group
constexpr mode_t GroupFileMode = 0660;
constexpr mode_t OwnFolderMode = 0700;  // without a group, the maker's alone
constexpr mode_t OwnFileMode = 0600;
constexpr std::array<const char*, 2> Subfolders = {"backup", "export"};
// Lists, in an existing folder, what a create has made there so far; gone when it is done.
constexpr const char* UnfinishedMark = ".mkdata-unfinished";

// What was made so far, undone in reverse order unless the whole is done.
class Undo {
public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    ~Undo() {
        if (done_) return;
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) (*step)();
    }
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void done() { done_ = true; }

private:
    std::vector<std::function<void()>> steps_;
    bool done_ = false;
};

// A private folder of this run's own among the temporary files, where the two files are
// built by name (the engine opens names, not descriptors) before they are put in place.
class Workshop {
public:
    Workshop() {
        std::string pattern = (fs::temp_directory_path() / "mkdata-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error(pattern + ": cannot create a private folder: " + std::strerror(errno));
        path_ = pattern;
    }
    ~Workshop() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Workshop(const Workshop&) = delete;
    Workshop& operator=(const Workshop&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string groupText(gid_t id) {
    const struct group* entry = ::getgrgid(id);
    return entry ? std::string(entry->gr_name) : std::to_string(id);
}

// An existing folder is used as it is, its mode and group untouched: only where no one but
// its owner (root or the maker) and the group named may write it, and, with a group named,
// where that group may enter and write it.
void checkExistingFolder(const Folder& folder, const std::optional<gid_t>& group) {
    const struct stat st = folder.status();
    const std::string where =
        folder.path().string() + " (mode " + modeText(st.st_mode) + ", group " + groupText(st.st_gid) + ")";
    const bool groupWrites = (st.st_mode & S_IWGRP) != 0;
    if ((st.st_mode & S_IWOTH) != 0 || (groupWrites && (!group || st.st_gid != *group)) ||
        (st.st_uid != 0 && st.st_uid != ::geteuid()))
        throw std::runtime_error(where + ": others than " + (group ? "the group " + groupText(*group) : "you") +
                                 " may change what is in it; name a new folder, where mkdata makes a folder of "
                                 "its own");
    if (group && (st.st_gid != *group || (st.st_mode & (S_IWGRP | S_IXGRP)) != (S_IWGRP | S_IXGRP)))
        throw std::runtime_error(where + ": the group " + groupText(*group) +
                                 " may not write it, and mkdata changes no existing folder; give it to the group "
                                 "first (chgrp " +
                                 groupText(*group) + " " + folder.path().string() + " && chmod 2770 " +
                                 folder.path().string() + ") or name a new folder");
}

// The names that an earlier create which stopped left in `folder`, when its mark is there.
std::optional<std::vector<std::string>> unfinishedWork(const Folder& folder) {
    if (folder.lacks(UnfinishedMark)) return std::nullopt;
    std::vector<std::string> made;
    const Descriptor fd(::openat(folder.descriptor(), UnfinishedMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::string text;
    char buffer[4096];
    for (ssize_t got; fd.valid() && (got = ::read(fd.get(), buffer, sizeof buffer)) > 0 && text.size() < 65536;)
        text.append(buffer, static_cast<size_t>(got));
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string name = text.substr(at, end - at);
        if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..") made.push_back(name);
    }
    made.push_back(UnfinishedMark);
    return made;
}

// What an earlier create left: its mark in an existing folder, or its hidden folder (named
// after the folder and its process) beside a new one.
void checkNoLeftovers(const Folder& parent, const std::optional<Folder>& top, const std::string& name) {
    if (top) {
        if (const auto made = unfinishedWork(*top)) {
            std::string remove;
            for (const auto& entry : *made) remove += " '" + (top->path() / entry).string() + "'";
            throw std::runtime_error(top->path().string() +
                                     ": an earlier mkdata create stopped here before it finished; remove what it "
                                     "made and run it again: rm -r" +
                                     remove);
        }
        return;
    }
    const std::string prefix = "." + name + ".mkdata-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent.path(), ec)) {
        const std::string leftover = entry.path().filename().string();
        if (leftover.rfind(prefix, 0) != 0) continue;
        const std::string pid = leftover.substr(prefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH)
            throw std::runtime_error(entry.path().string() + ": another mkdata create of this folder is running");
        throw std::runtime_error(entry.path().string() +
                                 ": left by an earlier mkdata create that stopped before it "
                                 "finished; remove it and run it again: rm -r '" +
                                 entry.path().string() + "'");
    }
}

// The longest export file name of the hospital, with what its making adds to it: the
// export's temporary, the compaction's temporary of that, and the engine's journal.
size_t longestExportName(const std::string& county, const std::string& code) {
    std::string period;
    for (int month = 1; month <= 12; ++month)
        if (const std::string name = periodName(month, 9999); name.size() > period.size()) period = name;
    return com::exportFileName(county, code, period, {31, 12, 9999, 23, 59, 59}).size() + 2 * com::TemporaryNameGrowth +
           std::string_view("-journal").size();
}

// Refuses what the program could never use, before anything is asked or made.
void checkValues(const DataFolderRequest& r) {
    checkNotBlank("--code", r.hospitalCode);
    checkNotBlank("--name", r.hospitalName);
    checkFileName("--database-name", r.databaseName);
    checkFileName("--workgroup-name", r.workgroupName);
    if (r.databaseName == r.workgroupName)
        throw std::runtime_error("--database-name and --workgroup-name both name " + shown(r.databaseName) +
                                 "; the database and the workgroup file need two names");
    if (r.accounts.empty()) throw std::runtime_error("name at least one account (--account)");
    checkAccountNames(r.accounts);
}

void insertHospital(sqlite3* db, const DataFolderRequest& r, int64_t idJudet) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES (?1, ?2, ?3)", -1, &raw,
                       nullptr);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    sqlite3_bind_text(stmt.get(), 1, r.hospitalCode.data(), static_cast<int>(r.hospitalCode.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, r.hospitalName.data(), static_cast<int>(r.hospitalName.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt.get(), 3, idJudet);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        throw std::runtime_error(std::string("the hospital: ") + sqlite3_errmsg(db));
}

// Appends each name made in an existing folder to its mark, so that a run that is killed
// leaves the list of what to remove.
class Mark {
public:
    explicit Mark(const Folder& folder) : folder_(folder) {
        fd_ = Descriptor(
            ::openat(folder.descriptor(), UnfinishedMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd_.valid())
            throw std::runtime_error((folder.path() / UnfinishedMark).string() +
                                     ": cannot create it: " + std::strerror(errno));
    }
    void made(const std::string& name) {
        const std::string line = name + "\n";
        if (::write(fd_.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            ::fdatasync(fd_.get()) != 0)
            throw std::runtime_error((folder_.path() / UnfinishedMark).string() +
                                     ": cannot write it: " + std::strerror(errno));
    }
    ~Mark() { folder_.removeFile(UnfinishedMark); }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    const Folder& folder_;
    Descriptor fd_;
};

}  // namespace

fs::path referenceData() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "share" / "velmora";
}

const std::vector<std::string>& referenceScripts() {
    static const std::vector<std::string> scripts = {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql",
                                                     "rapoarte.sql"};
    return scripts;
}

void checkCodeFits(const std::string& code, const County& county) {
    const size_t longest = longestExportName(county.name, code);
    if (longest > NAME_MAX)
        throw std::runtime_error("--code " + shown(code) + ": too long for the names of the export files (" +
                                 std::to_string(code.size()) + " bytes; in the county " + county.name + " at most " +
                                 std::to_string(code.size() - (longest - NAME_MAX)) + ")");
}

gid_t groupNamed(const std::string& name) {
    if (const struct group* entry = ::getgrnam(name.c_str())) return entry->gr_gid;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("no group " + shown(name) + " (make it first: addgroup " + name + ")");
    // A number names a group only when it fits a group id (none wraps) and a group has it;
    // the largest id means "no group" to the system.
    gid_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || id == static_cast<gid_t>(-1))
        throw std::runtime_error("no group " + shown(name) + ": a group number is below " +
                                 std::to_string(static_cast<gid_t>(-1)));
    if (::getgrgid(id) == nullptr) throw std::runtime_error("no group " + shown(name) + ": no group has that number");
    return id;
}

void checkAccountNames(const std::vector<std::string>& accounts) {
    for (size_t i = 0; i < accounts.size(); ++i) {
        checkAccountName(accounts[i]);
        for (size_t j = 0; j < i; ++j)
            if (com::equalsIgnoreCase(accounts[i], accounts[j]))
                throw std::runtime_error(accounts[i] + ": the account is named twice");
    }
}

NewHospital makeDataFolder(const DataFolderRequest& r, const std::function<std::string(const std::string&)>& password,
                           const std::function<void(FolderStep)>& hook) {
    checkValues(r);
    const fs::path schema = r.data / "schema.sql";
    const County county = findCounty(schema, r.data / "judete.sql", r.county);
    checkCodeFits(r.hospitalCode, county);
    ado::refuseNetworkFileSystem(r.folder / r.databaseName, ado::NetworkFileRole::Database);

    // What is there, looked at without following a link, before anything is asked or made.
    const fs::path absolute = fs::absolute(r.folder).lexically_normal();
    const fs::path topPath = absolute.has_filename() ? absolute : absolute.parent_path();
    const std::string name = topPath.filename().string();
    if (name.empty() || name == "." || name == "..")
        throw std::runtime_error(r.folder.string() + ": name the data folder by its own name");
    const Folder parent = Folder::open(topPath.parent_path());
    std::optional<Folder> existing = parent.find(name);
    checkNoLeftovers(parent, existing, name);
    if (existing) {
        checkExistingFolder(*existing, r.group);
        for (const auto& file : {r.workgroupName, r.databaseName})
            if (!existing->lacks(file)) throw std::runtime_error((r.folder / file).string() + ": already exists");
        for (const char* sub : Subfolders)
            if (const auto folder = existing->find(sub)) checkExistingFolder(*folder, r.group);
    }

    std::vector<std::string> passwords;
    for (const auto& account : r.accounts) {
        passwords.push_back(password(account));
        checkPassword(account, passwords.back());
    }
    const auto step = [&](FolderStep done) {
        if (hook) hook(done);
    };

    // The two files, built where nobody else can reach them, and held open while their
    // private folder goes.
    NewHospital made{county.id, 0};
    Descriptor workgroup, database;
    {
        const Workshop workshop;
        const fs::path workgroupFile = workshop.path() / "workgroup", databaseFile = workshop.path() / "database";
        ado::workgroup::create(workgroupFile);
        for (size_t i = 0; i < r.accounts.size(); ++i)
            ado::workgroup::setAccount(workgroupFile, r.accounts[i], passwords[i]);
        std::vector<fs::path> scripts;
        for (const auto& script : referenceScripts()) scripts.push_back(r.data / script);
        buildDatabase(databaseFile, schema, scripts, [&](sqlite3* db) {
            insertHospital(db, r, county.id);
            made.idSpital = sqlite3_last_insert_rowid(db);
            step(FolderStep::Hospital);
        });
        workgroup = Descriptor::reading(workgroupFile);
        database = Descriptor::reading(databaseFile);
    }

    // A new folder is made under a hidden name, reachable by its maker alone, and takes its
    // name when whole; an existing one keeps a mark of what is made in it until then.
    const std::string hidden = "." + name + ".mkdata-" + std::to_string(::getpid());
    const bool isNew = !existing;
    const Folder top = existing ? std::move(*existing) : parent.make(hidden);
    std::optional<Mark> mark;
    if (!isNew) mark.emplace(top);
    Undo undo;
    if (isNew) undo.add([&] { parent.removeFolder(hidden); });
    // Each name goes on the mark before it is made (a kill in between leaves it listed),
    // and is undone only once it is ours.
    const auto toMake = [&](const std::string& entry) {
        if (mark) mark->made(entry);
    };
    const auto madeHere = [&](const std::string& entry, bool folder) {
        undo.add([&top, entry, folder] { folder ? top.removeFolder(entry) : top.removeFile(entry); });
    };
    step(FolderStep::Folder);
    for (const char* sub : Subfolders) {
        if (!top.lacks(sub)) continue;
        toMake(sub);
        const Folder folder = top.make(sub);
        madeHere(sub, true);
        folder.setGroupAndMode(r.group, r.group ? GroupFolderMode : OwnFolderMode);
    }
    step(FolderStep::Subfolders);
    // The workgroup file first: there is never a database without it.
    const mode_t fileMode = r.group ? GroupFileMode : OwnFileMode;
    toMake(r.workgroupName);
    top.placeNewFile(r.workgroupName, workgroup, fileMode, r.group);
    madeHere(r.workgroupName, false);
    step(FolderStep::Workgroup);
    toMake(r.databaseName);
    top.placeNewFile(r.databaseName, database, fileMode, r.group);
    madeHere(r.databaseName, false);
    step(FolderStep::DatabaseFile);
    // Last, the folder itself: the group reaches nothing before it is whole.
    if (isNew) {
        top.setGroupAndMode(r.group, r.group ? GroupFolderMode : OwnFolderMode);
        parent.rename(hidden, name);
    }
    undo.done();
    return made;
}

}  // namespace mkdata
