/*
 * Reads a whole regular file into a string under a byte limit. Each failure becomes a com::raise
 * whose message names the file. The descriptor is wrapped in OpenFile so that every raise after
 * the open still closes it. The size is checked once from fstat before reading and again as bytes
 * arrive.
 */
#include "session/textfile.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "com/error.h"

namespace GlobalUI {
namespace {

constexpr const char* kSource = "GlobalUI.ReadTextFile";

// The cause is appended directly after "citit", so it is either empty or starts with ": ".
[[noreturn]] void raiseUnreadable(int32_t number, const std::filesystem::path& file, const std::string& cause) {
    com::raise(number, kSource, "Fisierul " + file.string() + " nu poate fi citit" + cause + ".");
}

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Closes on scope exit, including when a raise unwinds the stack.
    ~OpenFile() { ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadTextFile(const std::filesystem::path& file, std::size_t mostBytes) {
    // Not blocking: a pipe at that name must not hold the caller up.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is saved at once, before any later call can overwrite it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            com::raise(com::errc::FileNotFound, kSource, "Fisierul " + file.string() + " nu a fost gasit.");
        if (error == EACCES || error == EPERM) raiseUnreadable(com::errc::PermissionDenied, file, ": acces refuzat");
        raiseUnreadable(com::errc::PathFileAccessError, file, "");
    }
    const OpenFile in(fd);
    struct stat status {};
    // fstat on the open descriptor, so the checks apply to the very file that will be read, not to
    // whatever the name points to later.
    if (::fstat(in.get(), &status) != 0) raiseUnreadable(com::errc::PathFileAccessError, file, "");
    if (S_ISDIR(status.st_mode)) raiseUnreadable(com::errc::PathFileAccessError, file, ": este un folder");
    if (!S_ISREG(status.st_mode)) raiseUnreadable(com::errc::PathFileAccessError, file, "");
    const auto tooLong = [&] {
        raiseUnreadable(com::errc::PathFileAccessError, file,
                        ": are mai mult de " + std::to_string(mostBytes) + " de octeti");
    };
    // With mostBytes 65536 and st_size 70000, this raises before the first read.
    if (static_cast<std::uintmax_t>(status.st_size) > mostBytes) tooLong();
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) raiseUnreadable(com::errc::PathFileAccessError, file, "");
        // A read of zero bytes marks the end of the file.
        if (got == 0) return text;
        // A file that grows while it is read is held to the limit too.
        if (text.size() + static_cast<std::size_t>(got) > mostBytes) tooLong();
        // Reached only within the limit: with 60000 bytes held and 8192 more read, the check above
        // raises before this append.
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace GlobalUI
