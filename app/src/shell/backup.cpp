/*
 * Names the day's backup file and copies a database, either a file or a server source, to that
 * name inside the backup folder. Both overloads call backupTarget first, so an empty folder raises
 * before any copy starts, and both return the target path.
 */
#include "shell/backup.h"

#include "ado/compaction.h"
#include "com/backup_name.h"
#include "com/error.h"

namespace velmora {

std::string backupFileName(QDate date) { return com::backupFileName({date.year(), date.month(), date.day()}); }

namespace {

std::filesystem::path backupTarget(const std::filesystem::path& folder, QDate date) {
    // No configured folder would put the copy wherever the program happens to run from.
    if (folder.empty()) com::raise(com::errc::PathNotFound, "Backup", "Folderul de backup nu este configurat.");
    return folder / backupFileName(date);
}

}  // namespace

std::filesystem::path backupDatabase(const std::filesystem::path& source, const std::filesystem::path& folder,
                                     QDate date) {
    const std::filesystem::path target = backupTarget(folder, date);
    ado::copyDatabase(source, target, ado::CopyRights::OfFolder);
    return target;
}

std::filesystem::path backupDatabase(const ado::ServerSource& source, const std::filesystem::path& folder, QDate date) {
    const std::filesystem::path target = backupTarget(folder, date);
    ado::copyDatabase(source, target);
    return target;
}

}  // namespace velmora
