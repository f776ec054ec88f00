#pragma once
// Database and workgroup files are refused on a network file system: SQLite's locks do not
// hold there, so two workstations could write one file at once and corrupt it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ado/ado_export.h"

namespace ado {

// The network file system that holds `path`, as the user is told it ("NFS", "SMB/CIFS",
// "fuse.sshfs", ...), or nothing for a local one or one that cannot be examined. A path
// that does not exist yet is judged by its nearest existing folder.
VELMORA_ADO_EXPORT std::optional<std::string> networkFileSystem(const std::filesystem::path& path);

enum class NetworkFileRole { Database, Workgroup };

// Raises 3043 naming `file`, the kind of file system and the remedy when `file` (or the
// folder it is to be made in) lies on a network file system; nothing otherwise.
VELMORA_ADO_EXPORT void refuseNetworkFileSystem(const std::filesystem::path& file, NetworkFileRole role);

// Which network file system a statfs type is, with the mount's type from /proc/self/mountinfo
// for FUSE (whose statfs type is the same for every FUSE file system); nothing for a local one.
VELMORA_ADO_EXPORT std::optional<std::string> networkKind(unsigned long statfsType, std::string_view mountType);

// The mount's type ("ext4", "fuse.sshfs") in a /proc/self/mountinfo text of the file system
// whose device is major:minor; empty when none is listed.
VELMORA_ADO_EXPORT std::string mountTypeOf(std::string_view mountinfo, unsigned major, unsigned minor);

// Tests: answers networkFileSystem in place of the system (an empty function restores it).
using FileSystemClassifier = std::function<std::optional<std::string>(const std::filesystem::path&)>;
VELMORA_ADO_EXPORT void setFileSystemClassifier(FileSystemClassifier classifier);

}  // namespace ado
