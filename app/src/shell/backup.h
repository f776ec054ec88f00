#pragma once
// The backup of the database file.
#include <filesystem>
#include <string>

#include <QDate>

#include "ado/compaction.h"

namespace velmora {

// The day's backup name (com::backupFileName), "VelmoraBck__dd.mm.yyyy.mdb".
std::string backupFileName(QDate date);

// Copies the open database `source` into `folder` under the day's backup name, through the
// data layer (a consistent copy of a live database, written under a temporary name and then
// renamed), with the rights of the files of `folder` (com::rightsInFolder), as mkdata's
// backups have them. A same-day backup is replaced; a failure leaves it intact and raises
// com::Error, as does an empty `folder`.
// Returns the target's path.
std::filesystem::path backupDatabase(const std::filesystem::path& source, const std::filesystem::path& folder,
                                     QDate date);
// Likewise for a database on a server: the whole database, read in one consistent snapshot of
// the server with the login given, written as a database file.
std::filesystem::path backupDatabase(const ado::ServerSource& source, const std::filesystem::path& folder, QDate date);

}  // namespace velmora
