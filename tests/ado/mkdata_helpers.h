#pragma once
// What the tests of mkdata's data folder share: the group they give it, the passwords they
// give its accounts, and how they look at what it made or refused.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace mkdatatest {

inline constexpr gid_t StaffGroup = 54321;  // a group that no account of the machine belongs to

inline std::string passwordOf(const std::string& account) { return "pw-" + account; }

// The permission bits and group of the file itself (a link's own).
inline std::pair<mode_t, gid_t> modeAndGroup(const std::filesystem::path& file) {
    struct stat st {};
    ::lstat(file.c_str(), &st);
    return {st.st_mode & 07777, st.st_gid};
}

// What `action` raised, empty when it did not.
inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace mkdatatest
