/*
 * Wraps descriptors and folders so that every name below a starting folder is reached with the *at
 * system calls through an open descriptor, never through a rebuilt path. Folder::open takes the
 * caller's path once, find and make descend by name without following links, and lacks, entry and
 * status look through the same descriptor. New files are written whole and flushed before they get
 * a name (placeNewFile), existing ones are replaced through com::SaveFile (replaceFile), and each
 * error raises a runtime_error whose text begins with the path concerned.
 */
#include "folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mkdata {

namespace fs = std::filesystem;

namespace {

// The message is path, step and the system's text for the error, e.g. "/srv/data/backup: cannot
// create it: File exists"; callers pass errno as read right after the failing call.
[[noreturn]] void fail(const fs::path& file, const std::string& what, int error) {
    throw std::runtime_error(file.string() + ": " + what + ": " + std::strerror(error));
}

[[noreturn]] void refuseLink(const fs::path& file) {
    throw std::runtime_error(file.string() +
                             ": a link where a folder is expected; mkdata follows no link: "
                             "name the folder itself or remove the link");
}

// Opens the folder `name` in `parent` (AT_FDCWD: a path) without following a link at it.
std::optional<Descriptor> openFolder(int parent, const fs::path& name, const fs::path& shown) {
    Descriptor fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) return fd;
    // errno is saved at once because the fstatat below would overwrite it, and the message must
    // report why the open failed.
    const int error = errno;
    struct stat st {};
    if (error == ENOENT) return std::nullopt;
    // A second look that does not follow links tells a link, which is refused, from a plain file,
    // which is not a folder; if that look also fails, the open's own error is reported.
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) refuseLink(shown);
        if (!S_ISDIR(st.st_mode)) throw std::runtime_error(shown.string() + ": exists and is not a folder");
    }
    fail(shown, "cannot open it", error);
}

// Writes all of `bytes` to `fd`; false on failure (errno set).
bool writeAll(int fd, const char* bytes, size_t size) {
    // Loops because write may take fewer bytes than asked; an interrupted call is retried, and a
    // write of zero bytes is reported as EIO so the loop cannot spin forever.
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::string modeText(mode_t mode) {
    char text[8];
    // Only the permission and set-id/sticky bits are kept and the file type is dropped: a folder's
    // st_mode of 042770 prints as "2770".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

Folder Folder::open(const fs::path& path) {
    // Unlike find, this open follows links: the path is the caller's own, and only what lies below
    // it is reached without them.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) fail(path, "cannot open it", errno);
    return Folder(std::move(fd), path);
}

std::optional<Folder> Folder::find(const std::string& name) const {
    auto fd = openFolder(fd_.get(), name, path_ / name);
    if (!fd) return std::nullopt;
    return Folder(std::move(*fd), path_ / name);
}

Folder Folder::make(const std::string& name) const {
    const fs::path shown = path_ / name;
    // mkdirat fails with EEXIST when anything, a link included, already has the name, so an
    // existing entry is never reused.
    if (::mkdirat(fd_.get(), name.c_str(), 0700) != 0) fail(shown, "cannot create it", errno);
    auto made = find(name);
    if (!made) fail(shown, "cannot open it", ENOENT);
    // Another folder swapped in between would not be the maker's, or would not be private.
    const struct stat st = made->status();
    // mkdir with 0700 leaves no group or other bits whatever the umask, and the new folder belongs
    // to the effective user; a folder that fails either test is not the one just made.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw std::runtime_error(shown.string() + ": replaced by another folder while it was being made");
    return std::move(*made);
}

bool Folder::lacks(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
    if (errno != ENOENT) fail(path_ / name, "cannot read it", errno);
    return true;
}

struct stat Folder::status() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) fail(path_, "cannot read it", errno);
    return st;
}

void Folder::setGroupAndMode(std::optional<gid_t> group, mode_t mode) const {
    // An owner id of -1 leaves the owner unchanged. The group goes first because a change of group
    // can clear set-id bits, so a mode such as 02770 applied afterwards stays.
    if (group && ::fchown(fd_.get(), static_cast<uid_t>(-1), *group) != 0)
        fail(path_, "cannot give it to the group", errno);
    if (::fchmod(fd_.get(), mode) != 0) fail(path_, "cannot set its mode", errno);
}

Descriptor Descriptor::reading(const fs::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) fail(file, "cannot read it", errno);
    return fd;
}

void Folder::placeNewFile(const std::string& name, const Descriptor& from, mode_t mode,
                          std::optional<gid_t> group) const {
    const fs::path shown = path_ / name;
    // Unnamed while it is written where the file system allows it; else under a hidden name
    // of this run's own, made new (never an existing file or a link).
    Descriptor to(::openat(fd_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    // For "Velmora.mdb" in a run with pid 4242 the hidden name is ".Velmora.mdb.mkdata-4242".
    const std::string hidden = "." + name + ".mkdata-" + std::to_string(::getpid());
    // Not every file system supports O_TMPFILE, so its failure only selects the named path here.
    const bool named = !to.valid();
    if (named)
        to =
            Descriptor(::openat(fd_.get(), hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid()) fail(shown, "cannot create it", errno);
    try {
        // Group and mode are set through the descriptor before any byte is written, so the file
        // never holds data under looser rights than asked.
        if (group && ::fchown(to.get(), static_cast<uid_t>(-1), *group) != 0)
            fail(shown, "cannot give it to the group", errno);
        if (::fchmod(to.get(), mode) != 0) fail(shown, "cannot set its mode", errno);
        std::array<char, 1 << 16> buffer{};
        // Copies until read returns zero, starting wherever `from` stands, so the source must be
        // at its start; interrupted reads are retried.
        for (;;) {
            const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail(shown, "cannot read what it is made of", errno);
            if (got == 0) break;
            if (!writeAll(to.get(), buffer.data(), static_cast<size_t>(got))) fail(shown, "cannot write it", errno);
        }
        // The data reach the disk before the file gets its name, so the name never leads to a
        // partly written file; after naming, the folder is flushed too, its result unchecked.
        if (::fsync(to.get()) != 0) fail(shown, "cannot write it", errno);
        if (named) {
            // RENAME_NOREPLACE makes the rename fail with EEXIST if the name was taken meanwhile,
            // instead of replacing it.
            if (::renameat2(fd_.get(), hidden.c_str(), fd_.get(), name.c_str(), RENAME_NOREPLACE) != 0)
                fail(shown, "cannot give it its name", errno);
        } else {
            const std::string self = "/proc/self/fd/" + std::to_string(to.get());
            // linkat with AT_EMPTY_PATH names the unnamed file directly but needs a privilege on
            // Linux; the second form reaches it through its /proc entry. Either fails with EEXIST
            // if the name is taken, and the errno reported is the second call's.
            if (::linkat(to.get(), "", fd_.get(), name.c_str(), AT_EMPTY_PATH) != 0 &&
                ::linkat(AT_FDCWD, self.c_str(), fd_.get(), name.c_str(), AT_SYMLINK_FOLLOW) != 0)
                fail(shown, "cannot give it its name", errno);
        }
    } catch (...) {
        // Only the named form leaves an entry to remove; an unnamed O_TMPFILE file vanishes when
        // its descriptor closes.
        if (named) ::unlinkat(fd_.get(), hidden.c_str(), 0);
        throw;
    }
    ::fsync(fd_.get());
}

std::optional<struct stat> Folder::entry(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
    if (errno != ENOENT) fail(path_ / name, "cannot read it", errno);
    return std::nullopt;
}

void Folder::replaceFile(const std::string& name, const Descriptor& source, const com::FileRights& rights) const {
    const fs::path shown = path_ / name;
    // The name through the held descriptor: whatever the folder's path leads to meanwhile.
    com::SaveFile file(fs::path("/proc/self/fd") / std::to_string(fd_.get()) / name, rights,
                       com::TemporaryPurpose::Copy);
    if (const auto& failure = file.failure()) fail(shown, "cannot write it", failure->error);
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail(shown, "cannot read what it is made of", errno);
        if (got == 0) break;
        if (!file.write({buffer.data(), static_cast<size_t>(got)}))
            fail(shown, "cannot write it", file.failure()->error);
    }
    if (const auto failure = file.commit()) fail(shown, "cannot write it", failure->error);
}

void Folder::removeExisting(const std::string& name) const {
    // Flag 0 removes only a non-folder entry; a folder under this name makes unlinkat fail and
    // raises.
    if (::unlinkat(fd_.get(), name.c_str(), 0) != 0) fail(path_ / name, "cannot remove it", errno);
}

// The folder's status is read through its descriptor, and com::rightsInFolder derives the files'
// rights from it.
com::FileRights filesRightsIn(const Folder& folder) { return com::rightsInFolder(folder.status()); }

void Folder::removeFile(const std::string& name) const noexcept { ::unlinkat(fd_.get(), name.c_str(), 0); }

// AT_REMOVEDIR removes only an empty folder; one still holding entries stays, with no error
// raised.
void Folder::removeFolder(const std::string& name) const noexcept { ::unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR); }

void Folder::rename(const std::string& from, const std::string& to) const {
    // The message names the target first, e.g. "F/b: cannot give F/a this name: File exists" when
    // `to` is taken.
    if (::renameat2(fd_.get(), from.c_str(), fd_.get(), to.c_str(), RENAME_NOREPLACE) != 0)
        fail(path_ / to, "cannot give " + (path_ / from).string() + " this name", errno);
}

}  // namespace mkdata
