#include "store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "com/save_file.h"
#include "com/error.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

// The rights of a file made new: its maker's alone, whatever the umask (a workgroup file
// holds the accounts' password hashes).
com::FileRights newFileRights() { return {0600, static_cast<gid_t>(-1)}; }

}  // namespace

void writeWholeFile(const fs::path& target, const std::function<void(const fs::path&)>& fill) {
    // A hidden temporary of this run's own, which the program's clean-up removes if a crash
    // leaves it; a file that is replaced passes on its mode and group.
    std::error_code ec;
    const com::FileRights rights = fs::exists(target, ec) ? com::rightsOf(target) : newFileRights();
    com::SaveFile file(target, rights, com::TemporaryPurpose::Copy);
    const fs::path temporary = file.temporary();
    auto removeJournal = [&] { fs::remove(fs::path(temporary.string() + "-journal"), ec); };
    try {
        if (const auto& failure = file.failure())
            throw std::runtime_error(target.string() + ": cannot create it: " + std::strerror(failure->error));
        fill(temporary);
        removeJournal();
        if (const auto failure = file.commit())
            throw std::runtime_error(target.string() + ": cannot write it: " + std::strerror(failure->error));
    } catch (const std::exception& e) {
        removeJournal();
        // The file as the user named it: the temporary name means nothing to them.
        const auto* error = dynamic_cast<const com::Error*>(&e);
        std::string message = error ? error->description() : e.what();
        const std::string hidden = temporary.string();
        if (!hidden.empty())
            for (size_t at; (at = message.find(hidden)) != std::string::npos;)
                message.replace(at, hidden.size(), target.string());
        throw std::runtime_error(message);
    }
}

std::string inUse(const fs::path& database) {
    struct stat file {};
    if (::stat(database.c_str(), &file) != 0) return database.string() + ": in use; close what uses it and try again";
    // Every process this user may look at that has the file open; root sees them all.
    std::string holders;
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || std::stol(pid) == ::getpid()) continue;
        bool holds = false;
        std::error_code denied;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", denied)) {
            struct stat open {};
            if (::stat(fd.path().c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
                holds = true;
                break;
            }
        }
        if (!holds) continue;
        std::string command;
        std::getline(std::ifstream(process.path() / "comm"), command);
        struct stat owner {};
        ::stat(process.path().c_str(), &owner);
        const struct passwd* user = ::getpwuid(owner.st_uid);
        holders += std::string(holders.empty() ? "" : ", ") + command + " (pid " + pid + ", user " +
                   (user ? user->pw_name : std::to_string(owner.st_uid)) + ")";
    }
    if (holders.empty())
        return database.string() +
               ": in use: another process holds it (a run of the program, or any tool that has it open); close it "
               "and try again";
    return database.string() + ": in use by " + holders + "; close it and try again";
}

DatabaseHold holdDatabase(const fs::path& database) {
    std::error_code ec;
    if (!fs::exists(database, ec)) return DatabaseHold(ado::DatabaseLock());
    ado::DatabaseLock lock(database, ado::DatabaseLock::Kind::Exclusive);
    switch (lock.failure()) {
    case ado::DatabaseLock::Failure::None: return DatabaseHold(std::move(lock));
    case ado::DatabaseLock::Failure::Busy: throw std::runtime_error(inUse(database));
    case ado::DatabaseLock::Failure::NotWritable:
        throw std::runtime_error(database.string() + ": cannot take its lock: you may not write it");
    case ado::DatabaseLock::Failure::Missing:
        throw std::runtime_error(database.string() + ": cannot take its lock: not a plain file");
    case ado::DatabaseLock::Failure::Other: break;
    }
    throw std::runtime_error(database.string() + ": cannot take its lock: " + std::strerror(lock.error()));
}

}  // namespace mkdata
