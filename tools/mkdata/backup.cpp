/*
 * Writes a dated backup of a data folder's or a server's database, then prunes older ones.
 * backupDatabase picks the target folder and has copyOut make a consistent copy in a private
 * folder. replaceFile then puts the copy under the day's name with the folder's file rights. Only
 * after that does removeOldBackups list the folder through backupsIn and remove the files beyond
 * the kept count.
 */
#include "backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ado/compaction.h"
#include "ado/server.h"
#include "database_place.h"
#include "folder.h"
#include "private_folder.h"

namespace mkdata {

namespace fs = std::filesystem;

namespace {

// The day's backups in `folder` (plain files named as com::backupFileName makes them), the
// newest day first.
std::vector<std::pair<com::BackupDay, std::string>> backupsIn(const Folder& folder) {
    // Opening "." relative to the folder's descriptor lists the folder already opened, whatever
    // its path now names. fdopendir takes over fd, so closedir closes it.
    const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!listing) {
        // errno is saved before close can change it.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(folder.path().string() + ": cannot list it: " + std::strerror(error));
    }
    std::vector<std::pair<com::BackupDay, std::string>> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const auto day = com::backupDayOf(name);
        if (!day) continue;
        // Only entries that folder.entry reports as regular files count. Links and folders with a
        // backup's name stay out of the list and are never removed.
        if (const auto st = folder.entry(name); st && S_ISREG(st->st_mode)) found.emplace_back(*day, name);
    }
    ::closedir(listing);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return found;
}

void removeOldBackups(const Folder& folder, size_t keep, const std::string& written, std::ostream& out) {
    const auto backups = backupsIn(folder);
    // With keep 2 and backups of days 5, 4, 3 and 2, days 3 and 2 are removed. With keep 0, every
    // one except the file just written is removed.
    for (size_t i = keep; i < backups.size(); ++i) {
        // The file just written is spared even when its day sorts beyond `keep`.
        if (backups[i].second == written) continue;
        folder.removeExisting(backups[i].second);
        out << "Removed the older backup " << (folder.path() / backups[i].second).string() << '\n';
    }
}

}  // namespace

Folder backupFolderOf(const Folder& data) {
    auto backups = data.find("backup");
    if (!backups) throw std::runtime_error((data.path() / "backup").string() + ": no such folder");
    return std::move(*backups);
}

bool namesServer(const std::string& given) { return ado::isServerDatabase(given); }

void backupDatabase(const BackupRequest& r, const com::BackupDay& today, std::ostream& out) {
    // A server database has no data folder whose backup/ could take the file.
    if (r.place.server && r.to.empty())
        throw std::runtime_error("a server database's backup needs a folder (--to DIR)");
    const Folder target = r.to.empty() ? backupFolderOf(Folder::open(r.place.folder)) : Folder::open(r.to);
    const std::string name = com::backupFileName(today);
    const PrivateFolder work;
    // The copy is made whole before the target is touched, so a failure here leaves an earlier
    // backup of the name as it was.
    copyOut(r.place, work / name);
    target.replaceFile(name, Descriptor::reading(work / name), filesRightsIn(target));
    out << "Backup written: " << (target.path() / name).string() << '\n';
    // Pruning runs only after the new backup is in place.
    if (r.keep) removeOldBackups(target, *r.keep, name, out);
}

}  // namespace mkdata
