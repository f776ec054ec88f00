#pragma once
// Internal: the data of one run: each query's rows, with the declared column types applied
// and the computed columns added.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "definition.h"

namespace ado {
class Connection;
}

namespace reports {

struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<com::Variant> cells;  // row after row
    size_t rowCount = 0;

    size_t width() const { return columns.size(); }
    const com::Variant& at(size_t row, size_t column) const { return cells[row * columns.size() + column]; }
    // The column's index (names compared without regard to case, as SQL does), or -1.
    int find(std::string_view column) const;
};

struct LogOn {
    std::filesystem::path database, workgroup;
    std::string user, password;
};

// What one run may hold: the cells of all its queries (computed columns included), the bytes
// of their text, and the length of any one value the database hands over. A run beyond the
// first two is refused with TooLargeText; a longer value, by the connection itself.
inline constexpr size_t MaxCells = 2'000'000;
inline constexpr size_t MaxTextBytes = 64u * 1024u * 1024u;
inline constexpr int32_t MaxValueBytes = 1'000'000;
inline constexpr const char* TooLargeText = "Raportul este prea mare pentru a fi afisat; restrangeti parametrii.";
// A query of more than MaxRows rows is refused (errc::QueryFailed) before it is read further.
inline constexpr size_t MaxRows = 1'000'000;

// A request to stop a run, made on one thread (the one that waits) and honoured on the one
// that reads: the reading checks it between rows and queries, and the statement running when
// it is made is interrupted.
class RunStop {
public:
    void request() noexcept;
    bool requested() const noexcept { return requested_.load(); }
    // The reading thread: the connection a request interrupts (nullptr: none any more).
    void watch(ado::Connection* connection) noexcept;

private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;
    ado::Connection* connection_ = nullptr;
};

// Opens a read-only connection with the account, binds each query's parameters and reads
// every query. Raises errc::QueryFailed (log-on, SQL, the bounds above), errc::UnknownColumn
// (a computed column's operand), com::errc::Overflow from money arithmetic, errc::Cancelled
// once `stop` (when given) is requested.
std::vector<Table> readData(const Definition& definition, const LogOn& logOn, const std::vector<com::Variant>& values,
                            RunStop* stop = nullptr);

// The same on a thread of its own, while the calling thread asks `keepGoing` about every
// 20 ms (it may handle the window's events meanwhile). When it answers false the statement
// running is interrupted and the run ends with errc::Cancelled, without asking it again.
std::vector<Table> readDataWatched(const Definition& definition, const LogOn& logOn,
                                   const std::vector<com::Variant>& values, const std::function<bool()>& keepGoing);

}  // namespace reports
