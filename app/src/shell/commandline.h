#pragma once
// What the program settles before Qt starts: the usage line asked for by --help or -h, and
// a start without a display, which Qt would end in an abort.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>

namespace velmora {

// The value of an environment variable, nullptr when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Answers the exit code when the run ends before any window (after writing its one line:
// the usage to `out`, the refusal to `err`), nothing when the program may start. `program`
// is the program's folder, where the README is found relative to it.
std::optional<int> settleBeforeWindows(std::span<char* const> arguments, const EnvironmentLookup& environment,
                                       const std::filesystem::path& program, std::ostream& out, std::ostream& err);

// The README of an installation (or of the build tree) whose program folder is `program`.
std::filesystem::path readmeFile(const std::filesystem::path& program);

}  // namespace velmora
