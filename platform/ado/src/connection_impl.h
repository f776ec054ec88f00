#pragma once
// Internal: the state of a Connection, shared with Recordset and Command.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ado/connection.h"
#include "engine.h"
#include "statement.h"

namespace ado {

// The `key=value` pairs of a connection string, in order; raises 3706 when malformed.
std::vector<std::pair<std::string, std::string>> parseConnectionString(std::string_view text);
// The last value of a key (compared without regard to case), or "".
std::string connectionValue(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key);

struct Connection::Impl {
    std::unique_ptr<detail::Engine> db;  // the open database (none when closed)
    std::mutex engineMutex;              // held while `db` changes, and by interrupt()
    std::vector<std::pair<std::string, std::string>> properties;
    std::string user, password;
    int32_t cursorLocation = 2;
    ConnectMode mode = ConnectMode::Unknown;
    int32_t transactionLevel = 0;
    uint64_t generation = 0;  // counts opens, so that a recordset notices its connection closed
    // The statements prepared for the texts used last; the one used longest ago makes way.
    std::unordered_map<std::string, std::shared_ptr<detail::PreparedStatement>> cache;
    uint64_t uses = 0;
    std::vector<std::weak_ptr<detail::PreparedStatement>> loose;  // borrowed, not cached

    // Raises 3704 when the connection is closed.
    detail::Engine& handle() const;
    // Takes the open engine as the connection's, with the properties and the account it shows.
    void adopt(std::unique_ptr<detail::Engine> engine, std::vector<std::pair<std::string, std::string>> pairs,
               std::string account, std::string secret);
    // A prepared statement for the Jet text, marked in use; give it back with release().
    std::shared_ptr<detail::PreparedStatement> acquire(std::string_view jetSql);
    static void release(detail::PreparedStatement& statement) noexcept;
    void finalizeAll() noexcept;
};

}  // namespace ado
