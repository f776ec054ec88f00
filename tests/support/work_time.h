#pragma once
// The processor time the test's process spends, all its threads: the work a call does,
// however busy the machine is with other work. A bound on it is given as for a plain build
// and scaled in the sanitizer build, whose checks of every memory access make the same work
// a few times slower.
#include <ctime>

namespace test {

inline double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

#if defined(__SANITIZE_ADDRESS__)
inline constexpr double SanitizerSlowdown = 5;
#else
inline constexpr double SanitizerSlowdown = 1;
#endif

// The processor time allowed for work that takes at most `seconds` in a plain build.
constexpr double workSeconds(double seconds) { return seconds * SanitizerSlowdown; }

// Processor seconds since it was made.
class WorkTimer {
public:
    double elapsed() const { return processorSeconds() - start_; }

private:
    double start_ = processorSeconds();
};

}  // namespace test
