#pragma once
// Folders reached by descriptor, for the commands that run as root in a folder others may
// write: each folder is opened relative to the one holding it without following a link, and
// what is made, checked or given to a group in it is reached through that descriptor, so a
// name swapped for a link meanwhile leads nothing elsewhere.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "com/save_file.h"

namespace mkdata {

// An open descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // Opens `file` for reading, no link followed; raises naming it.
    static Descriptor reading(const std::filesystem::path& file);

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class Folder {
public:
    // The folder `path` names, links followed: the path is the caller's, the folders it
    // reaches are found in it by name.
    static Folder open(const std::filesystem::path& path);

    // The folder `name` in this one; nullopt when nothing has that name. Raises, naming it,
    // for a link or anything else that is not a folder.
    std::optional<Folder> find(const std::string& name) const;
    // Makes the folder `name` here, reachable by its maker only (0700), and opens it; raises
    // when the name is taken or what is opened is not the folder just made.
    Folder make(const std::string& name) const;
    // Nothing has the name `name` here (a link counts, whatever it points to).
    bool lacks(const std::string& name) const;

    struct stat status() const;
    // Gives the folder to `group` (when one is named), then sets its mode.
    void setGroupAndMode(std::optional<gid_t> group, mode_t mode) const;

    // Puts a new plain file `name` here holding the bytes read from `source` (open for
    // reading, at its start): written under no name, given `mode` and `group` through its
    // descriptor, flushed, and only then given its name, which must still be free. Raises
    // naming the file and the cause.
    void placeNewFile(const std::string& name, const Descriptor& source, mode_t mode, std::optional<gid_t> group) const;

    // What has the name `name` here, no link followed; nullopt when nothing has it.
    std::optional<struct stat> entry(const std::string& name) const;

    // Writes the file `name` here whole with the bytes read from `source` and `rights`,
    // replacing a file of that name: through com::SaveFile reached by this folder's
    // descriptor, so a failure leaves the earlier file whole. Raises naming the file and the
    // cause.
    void replaceFile(const std::string& name, const Descriptor& source, const com::FileRights& rights) const;

    // Removes the file `name` (a link itself, never what it leads to); raises naming it.
    void removeExisting(const std::string& name) const;

    // Remove a file or an empty folder of this folder; quiet, for undoing what was made.
    void removeFile(const std::string& name) const noexcept;
    void removeFolder(const std::string& name) const noexcept;
    // Renames `from` here to `to` here, never over anything; raises naming both.
    void rename(const std::string& from, const std::string& to) const;

    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return fd_.get(); }

private:
    Folder(Descriptor fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

    Descriptor fd_;
    std::filesystem::path path_;
};

// The rights of the files kept in `folder` (com::rightsInFolder), read through its descriptor.
com::FileRights filesRightsIn(const Folder& folder);

// The permission bits of a mode as chmod writes them (e.g. "2770").
std::string modeText(mode_t mode);

}  // namespace mkdata
