#include "sqlite_engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "ado/database_lock.h"
#include "ado/error.h"
#include "ado/jetsql.h"
#include "bounded_printf.h"
#include "column_values.h"
#include "money_sql.h"
#include "read_guard.h"
#include "sqlite_util.h"
#include "statement.h"

namespace ado::detail {

namespace {

// Jet's Cstr for the values SQLite holds: numbers in their plain text form, Null stays Null.
void cstrFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
        const std::string text = std::to_string(sqlite3_value_int64(argv[0]));
        sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_FLOAT: {
        if (!std::isfinite(sqlite3_value_double(argv[0]))) {
            sqlite3_result_error(ctx, com::standardDescription(com::errc::Overflow).c_str(), -1);
            return;
        }
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_value_double(argv[0]));
        sqlite3_result_text(ctx, buffer, static_cast<int>(r.ptr - buffer), SQLITE_TRANSIENT);
        return;
    }
    default: sqlite3_result_value(ctx, argv[0]); return;
    }
}

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(sqlite3* db, StmtHandle stmt) : db_(db), stmt_(std::move(stmt)) {}

    sqlite3_stmt* get() const { return stmt_.get(); }

    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_.get()); }
    ColumnKind parameterKind(int index) const override {
        return placeholderKind(sqlite3_bind_parameter_name(stmt_.get(), index + 1));
    }
    void bind(int index, const com::Variant& value, ColumnKind kind) override {
        bindValue(stmt_.get(), index + 1, value, kind);
    }
    void bindInteger(int index, int64_t value) override {
        check(db_, sqlite3_bind_int64(stmt_.get(), index + 1, value));
    }
    bool step() override {
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) raiseEngine(db_, rc);
        sqlite3_reset(stmt_.get());  // the run is over: let go of its lock at once
        return false;
    }
    com::Variant column(int index, ColumnKind kind) const override { return readColumn(stmt_.get(), index, kind); }
    int64_t integerColumn(int index) const override { return sqlite3_column_int64(stmt_.get(), index); }
    void reset() noexcept override {
        sqlite3_reset(stmt_.get());
        sqlite3_clear_bindings(stmt_.get());
    }
    int64_t changes() const override { return sqlite3_changes64(db_); }

private:
    sqlite3* db_;
    StmtHandle stmt_;
};

// The result columns' names, origins and declared types; an expression column takes the
// kind the money typer gave it when that is money.
std::vector<ColumnInfo> describeColumns(sqlite3_stmt* s, const std::vector<ColumnKind>& expressionKinds) {
    const int count = sqlite3_column_count(s);
    std::vector<ColumnInfo> columns;
    columns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(s, i);
        const char* origin = sqlite3_column_origin_name(s, i);
        const char* declared = sqlite3_column_decltype(s, i);
        ColumnKind kind = columnKindOf(declared ? declared : "");
        if (kind == ColumnKind::Untyped && static_cast<size_t>(i) < expressionKinds.size() &&
            expressionKinds[static_cast<size_t>(i)] == ColumnKind::Currency)
            kind = ColumnKind::Currency;
        columns.push_back({name ? name : "", origin ? origin : "", kind});
    }
    return columns;
}

class SqliteEngine final : public Engine {
public:
    SqliteEngine(DatabaseLock lock, DbHandle db, ConnectMode mode)
        : lock_(std::move(lock)), db_(std::move(db)), mode_(mode) {}
    ~SqliteEngine() override { close(); }

    void prepare(std::string_view jetSql, PreparedStatement& into) override {
        sqlite3* h = db_.get();
        auto [stmt, typed] = prepareTyped(h, translateJetSql(jetSql), untypedShapes_, mode_ == ConnectMode::Read);
        // The guard lets the engine declare json_each's columns; beyond the guard, a connection
        // that only reads runs no statement that would write.
        if (mode_ == ConnectMode::Read && !sqlite3_stmt_readonly(stmt.get()))
            raise(errc::NotAllowed,
                  "The statement was refused: the connection only reads (" + std::string(jetSql) + ").");
        const int count = sqlite3_column_count(stmt.get());
        into.describe(describeColumns(stmt.get(), typed.columnKinds(count)));
        into.untypedMoney = typed.columnMoney(count);
        into.stmt = std::make_unique<SqliteStatement>(h, std::move(stmt));
    }

    void begin(int32_t level) override {
        // The transaction takes the write lock at once, waiting for it up to the busy timeout:
        // one that began deferred, read and then wrote could not wait (SQLite refuses such an
        // upgrade at once, to avoid a deadlock) and would fail with "database is locked".
        if (level == 1) exec(db_.get(), "BEGIN IMMEDIATE");
        else exec(db_.get(), ("SAVEPOINT level" + std::to_string(level)).c_str());
    }
    void commit(int32_t level) override {
        if (level == 1) exec(db_.get(), "COMMIT");
        else exec(db_.get(), ("RELEASE level" + std::to_string(level)).c_str());
    }
    void rollback(int32_t level) override {
        if (level == 1) {
            if (sqlite3_get_autocommit(db_.get()) == 0) exec(db_.get(), "ROLLBACK");
        } else {
            const std::string name = "level" + std::to_string(level);
            exec(db_.get(), ("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
        }
    }

    void setProgressCheck(std::function<bool()> keepGoing) override {
        keepGoing_ = std::move(keepGoing);
        if (!keepGoing_) return sqlite3_progress_handler(db_.get(), 0, nullptr, nullptr);
        constexpr int steps = 10000;  // engine steps between two checks: a few hundred microseconds
        sqlite3_progress_handler(
            db_.get(), steps,
            [](void* engine) {
                try {
                    return static_cast<SqliteEngine*>(engine)->keepGoing_() ? 0 : 1;
                } catch (...) {
                    return 1;  // nothing may cross the engine: the statement stops as if told to
                }
            },
            this);
    }
    void interrupt() noexcept override { sqlite3_interrupt(db_.get()); }
    void limitValueLength(int32_t bytes) override {
        sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, bytes);
        check(db_.get(), registerBoundedPrintf(db_.get()));
    }

    std::string rowKey(const std::string&) override { return "rowid"; }
    std::string insertTail(const std::string&) override { return {}; }
    int64_t insertedKey(EngineStatement&) override { return sqlite3_last_insert_rowid(db_.get()); }

    void close() noexcept override {
        if (!db_) return;
        if (sqlite3_get_autocommit(db_.get()) == 0) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        db_.reset();
        lock_ = DatabaseLock();  // released after the handle has closed
    }

private:
    DatabaseLock lock_;
    DbHandle db_;
    ConnectMode mode_;
    std::unordered_set<std::string> untypedShapes_;  // statements the money typer leaves alone
    std::function<bool()> keepGoing_;
};

}  // namespace

std::unique_ptr<Engine> openSqliteEngine(const std::filesystem::path& dataFile, ConnectMode mode) {
    // The lock comes first: a compaction that holds it may still replace the file, and a
    // connection opened before that would write into the replaced one.
    // Only a user who may write the file can hold the lock, and a connection that may write
    // never goes on without it; one that only reads loses nothing when the file is replaced.
    const bool readOnly = mode == ConnectMode::Read;
    DatabaseLock lock(dataFile, DatabaseLock::Kind::Shared, std::chrono::seconds(5));
    if (!lock.held() && !(readOnly && lock.failure() == DatabaseLock::Failure::NotWritable))
        lock.raiseFailure(dataFile);
    auto db = openDatabase(dataFile, readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
    check(db.get(), sqlite3_create_function_v2(db.get(), "Cstr", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                               cstrFunction, nullptr, nullptr, nullptr));
    check(db.get(), registerMoneyFunctions(db.get()));
    if (readOnly) guardReads(db.get());
    return std::make_unique<SqliteEngine>(std::move(lock), std::move(db), mode);
}

}  // namespace ado::detail
