/*
 * Registers replacements for the SQL functions printf and format on a connection, so that a format
 * whose width or precision is larger than the connection's length limit fails as too big before
 * any text is made. Each call first scans the format with exceeds(). Only if that passes does it
 * run the engine's built-in printf on a private in-memory connection held by a Formatter. That
 * connection gets the calling connection's length limit and keeps one prepared statement per
 * argument count. Each registered name owns its Formatter, and the engine deletes it through the
 * destructor callback.
 */
#include "bounded_printf.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite_util.h"

namespace ado::detail {
namespace {

// The engine's own printf, called on a small connection of its own in memory.
class Formatter {
public:
    // The statement "SELECT printf(?1, ..., ?count)", or nullptr when it cannot be made.
    sqlite3_stmt* statement(int count, int limit) {
        // Opened on the first call; the handle is kept even when opening fails, so error() can
        // report its message.
        if (!own_) {
            sqlite3* db = nullptr;
            const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            own_.reset(db);
            if (rc != SQLITE_OK) return nullptr;
        }
        // Reset on every call, so the private connection refuses results at the same bound as the
        // calling one.
        sqlite3_limit(own_.get(), SQLITE_LIMIT_LENGTH, limit);
        // Statements are cached by argument count: count 3 builds "SELECT printf(?1,?2,?3)".
        if (statements_.size() <= static_cast<size_t>(count)) statements_.resize(static_cast<size_t>(count) + 1);
        StmtHandle& made = statements_[static_cast<size_t>(count)];
        if (!made) {
            std::string sql = "SELECT printf(";
            for (int i = 1; i <= count; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
            sql += ")";
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(own_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return nullptr;
            made.reset(s);
        }
        return made.get();
    }
    const char* error() const { return own_ ? sqlite3_errmsg(own_.get()) : "out of memory"; }

private:
    DbHandle own_;
    std::vector<StmtHandle> statements_;
};

// Whether any width or precision of the format (a number, or "*" taking the next argument)
// is above `limit`. Arguments are taken as the engine takes them: one for each "*" and one for
// each conversion but "%%" and "%n".
bool exceeds(std::string_view format, int argc, sqlite3_value** argv, int64_t limit) {
    // Starts at 1 because argv[0] is the format itself.
    int next = 1;
    const auto number = [&](size_t& at) -> int64_t {
        if (at < format.size() && format[at] == '*') {
            ++at;
            const int64_t value = next < argc ? sqlite3_value_int64(argv[next]) : 0;
            ++next;
            // A negative "*" argument counts by its size, as a left-aligned width: -5 gives 5.
            return value < 0 ? -(value + 1) + 1 : value;
        }
        int64_t value = 0;
        for (; at < format.size() && format[at] >= '0' && format[at] <= '9'; ++at)
            value = std::min<int64_t>(value * 10 + (format[at] - '0'), INT64_MAX / 20);
        return value;
    };
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') continue;
        ++at;
        while (at < format.size() && std::string_view("-+ 0#!,").find(format[at]) != std::string_view::npos) ++at;
        if (number(at) > limit) return true;
        if (at < format.size() && format[at] == '.') {
            ++at;
            if (number(at) > limit) return true;
        }
        while (at < format.size() && format[at] == 'l') ++at;
        if (at >= format.size()) break;
        // Each conversion except "%%" and "%n" uses one argument, so later "*" widths read the
        // right one.
        if (format[at] != '%' && format[at] != 'n') ++next;
    }
    return false;
}

void boundedPrintf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // Passing -1 reads the limit without changing it.
    const int limit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
    if (argc >= 1) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (text &&
            exceeds(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))), argc, argv, limit)) {
            // For example, "%.2000000000d" fails here without the engine ever allocating that
            // text.
            sqlite3_result_error_toobig(ctx);
            return;
        }
    }
    auto& formatter = *static_cast<Formatter*>(sqlite3_user_data(ctx));
    sqlite3_stmt* s = formatter.statement(argc, limit);
    if (!s) {
        sqlite3_result_error(ctx, formatter.error(), -1);
        return;
    }
    // The statement is reset and its bindings cleared afterwards, so the cached statement can be
    // reused and holds no argument values.
    for (int i = 0; i < argc; ++i) sqlite3_bind_value(s, i + 1, argv[i]);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(s, 0));
    else if ((rc & 0xff) == SQLITE_TOOBIG) sqlite3_result_error_toobig(ctx);
    else sqlite3_result_error(ctx, formatter.error(), -1);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

}  // namespace

int registerBoundedPrintf(sqlite3* db) {
    // A separate Formatter per name gives each function its own connection and statement cache.
    for (const char* name : {"printf", "format"}) {
        auto formatter = std::make_unique<Formatter>();
        const int rc = sqlite3_create_function_v2(db, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                  formatter.get(), boundedPrintf, nullptr, nullptr, [](void* p) {
                                                      std::unique_ptr<Formatter>(static_cast<Formatter*>(p)).reset();
                                                  });
        formatter.release();  // the engine owns it now, and deletes it even when registering failed
        // Stops at the first failure; a failure on "format" leaves "printf" already registered.
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace ado::detail
