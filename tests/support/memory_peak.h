#pragma once
// How much memory the process took at its peak since a point of the test, beyond what it held
// then, for tests that bound what a call may take.
//
// A plain build reads the resident memory (Linux: the peak is reset through
// /proc/self/clear_refs). Under AddressSanitizer the resident memory says little of the code
// (shadow memory, and freed blocks held back in quarantine): there the sanitizer's allocator
// reports every block given and taken back, and the peak is that of the bytes allocated.
#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <cstdint>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace test {

#if defined(__SANITIZE_ADDRESS__)

class MemoryPeak {
public:
    MemoryPeak() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(allocated, freed) != 0;
        (void)installed;
        start_ = live().load();
        highest().store(start_);
    }
    // Bytes allocated above those at construction, at the highest point since.
    std::size_t growth() const {
        const std::int64_t peak = highest().load();
        return peak > start_ ? static_cast<std::size_t>(peak - start_) : 0;
    }

private:
    // Blocks allocated before the hooks were installed may be freed after: only differences count.
    static std::atomic<std::int64_t>& live() {
        static std::atomic<std::int64_t> bytes{0};
        return bytes;
    }
    static std::atomic<std::int64_t>& highest() {
        static std::atomic<std::int64_t> bytes{0};
        return bytes;
    }
    static void allocated(const volatile void*, std::size_t size) {
        const std::int64_t now = live().fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
        std::int64_t top = highest().load();
        while (now > top && !highest().compare_exchange_weak(top, now)) {}
    }
    static void freed(const volatile void* block) {
        live().fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
    }

    std::int64_t start_ = 0;
};

#else

class MemoryPeak {
public:
    MemoryPeak() : start_(kilobytes("VmRSS:")) { std::ofstream("/proc/self/clear_refs") << "5"; }
    // Bytes above the resident memory at construction, at the highest point since.
    std::size_t growth() const {
        const std::size_t peak = kilobytes("VmHWM:");
        return peak > start_ ? (peak - start_) * 1024 : 0;
    }

private:
    static std::size_t kilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size()));
        return 0;
    }
    std::size_t start_;
};

#endif

}  // namespace test
