/*
 * Decides whether a path lies on a network file system and refuses such paths. askTheSystem climbs
 * from the path to the nearest ancestor that exists and reads its statfs type. For a FUSE mount it
 * also looks up the mount type in /proc/self/mountinfo by the folder's device numbers. networkKind
 * turns the statfs type and mount type into a display name, or nullopt for a local file system. A
 * classifier installed with setFileSystemClassifier replaces the system query; it is shared under
 * classifierMutex, so it can be swapped while other threads classify paths.
 */
#include "ado/file_system_kind.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "ado/error.h"

namespace ado {

namespace fs = std::filesystem;

namespace {

// statfs types of the kernel's network file systems.
constexpr std::array<std::pair<unsigned long, std::string_view>, 10> NetworkTypes{{
    {0x6969, "NFS"},
    {0x517B, "SMB/CIFS"},
    {0xFF534D42, "SMB/CIFS"},
    {0xFE534D42, "SMB/CIFS"},
    {0x5346414F, "AFS"},
    {0x6B414653, "AFS"},
    {0x00C36400, "Ceph"},
    {0x73757245, "Coda"},
    {0x564C, "NCP"},
    {0x01021997, "9P"},
}};
// For this statfs type alone, the mount type read from mountinfo decides whether the file system
// counts as a network one.
constexpr unsigned long FuseType = 0x65735546;
// FUSE file systems that reach their files over a network (mounted as "fuse.<name>").
constexpr std::array<std::string_view, 10> NetworkFuse{"sshfs",     "rclone", "s3fs",     "gcsfuse",   "glusterfs",
                                                       "ceph-fuse", "davfs",  "smbnetfs", "curlftpfs", "gvfsd-fuse"};

// Guards testClassifier. networkFileSystem copies the classifier under this lock and calls the
// copy outside it, so a concurrent replacement cannot change it during a call.
std::mutex classifierMutex;
FileSystemClassifier testClassifier;

// Returns nullopt when the path cannot be made absolute, or when statfs fails for any reason other
// than a missing component. Such failures are left for the later open to report.
std::optional<std::string> askTheSystem(const fs::path& path) {
    std::error_code ec;
    fs::path at = fs::absolute(path, ec).lexically_normal();
    if (ec) return std::nullopt;
    struct statfs info {};
    // Climbs one component per failure. For "/a/b/new.db" where only "/a" exists, statfs fails on
    // "new.db" and on "b", then succeeds on "/a".
    while (::statfs(at.c_str(), &info) != 0) {
        // Not there yet: the folder it is to be made in. Anything else is for the open to report.
        if ((errno != ENOENT && errno != ENOTDIR) || at == at.root_path()) return std::nullopt;
        // A path ending in a separator has an empty filename. Its parent_path only drops that
        // trailing separator, so a second parent_path is needed to move up a level.
        at = at.has_filename() ? at.parent_path() : at.parent_path().parent_path();
    }
    const auto type = static_cast<unsigned long>(info.f_type);
    std::string mount;
    struct stat status {};
    // If stat fails, the mount type stays empty, and networkKind then does not count the FUSE
    // mount as a network one.
    if (type == FuseType && ::stat(at.c_str(), &status) == 0) {
        std::ifstream in("/proc/self/mountinfo");
        std::ostringstream text;
        text << in.rdbuf();
        mount = mountTypeOf(text.str(), major(status.st_dev), minor(status.st_dev));
    }
    return networkKind(type, mount);
}

}  // namespace

// A known statfs type gives its fixed name. A FUSE mount qualifies only when its mount type is
// "fuse." followed by a listed name, and then the whole mount type is returned, such as
// "fuse.sshfs".
std::optional<std::string> networkKind(unsigned long statfsType, std::string_view mountType) {
    for (const auto& [type, name] : NetworkTypes)
        if (type == statfsType) return std::string(name);
    if (statfsType == FuseType && mountType.rfind("fuse.", 0) == 0)
        for (const auto name : NetworkFuse)
            if (mountType.substr(5) == name) return std::string(mountType);
    return std::nullopt;
}

// Finds the first line whose third field equals "major:minor", for example "0:52", and returns the
// field after its "-" separator. A matching line with no "-" is passed over. If no line matches,
// the result is empty.
std::string mountTypeOf(std::string_view mountinfo, unsigned major, unsigned minor) {
    const std::string device = std::to_string(major) + ":" + std::to_string(minor);
    std::istringstream lines{std::string(mountinfo)};
    for (std::string line; std::getline(lines, line);) {
        // "36 35 98:0 /root /mount options [optional fields] - fstype source super-options"
        std::istringstream fields(line);
        std::string id, parent, dev;
        // Lines with fewer than three fields, or belonging to another device, are skipped.
        if (!(fields >> id >> parent >> dev) || dev != device) continue;
        for (std::string field; fields >> field;)
            if (field == "-") {
                std::string type;
                fields >> type;
                return type;
            }
    }
    return {};
}

std::optional<std::string> networkFileSystem(const fs::path& path) {
    FileSystemClassifier classifier;
    {
        const std::lock_guard lock(classifierMutex);
        classifier = testClassifier;
    }
    // With no classifier installed, the real file system is queried.
    return classifier ? classifier(path) : askTheSystem(path);
}

void refuseNetworkFileSystem(const fs::path& file, NetworkFileRole role) {
    const auto kind = networkFileSystem(file);
    // Local files, and paths whose kind could not be determined, pass without an error.
    if (!kind) return;
    const bool database = role == NetworkFileRole::Database;
    // The message's subject and a trailing "a" on one word depend on the role. The "a" is added
    // only for a database file.
    raise(errc::NetworkFile, std::string(database ? "Baza de date " : "Fisierul de conturi ") + file.string() +
                                 " se afla pe un sistem de fisiere de retea (" + *kind + "), unde nu poate fi folosit" +
                                 (database ? "a" : "") +
                                 " in siguranta. Mai multe statii de lucru folosesc o baza de date pe server: vezi "
                                 "README.");
}

void setFileSystemClassifier(FileSystemClassifier classifier) {
    const std::lock_guard lock(classifierMutex);
    testClassifier = std::move(classifier);
}

}  // namespace ado
