#pragma once
// How much the process's resident memory rose at its peak since a point of the test (Linux:
// the peak is reset through /proc/self/clear_refs), for tests that bound what a call may take.
#include <cstddef>
#include <fstream>
#include <string>

namespace test {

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

}  // namespace test
