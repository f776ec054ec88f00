#pragma once
// Internal: the seam between the data layer and a database engine. Connection, Recordset
// and Command speak to an Engine and its Statements alone; each engine (SQLite for a data
// file, PostgreSQL for a server database) reads the Jet dialect and writes its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/connection.h"
#include "ado/values.h"
#include "com/variant.h"

namespace ado::detail {

struct PreparedStatement;

// One prepared statement of an engine, run again and again with new values.
class EngineStatement {
public:
    virtual ~EngineStatement() = default;

    virtual int parameterCount() const = 0;
    // The kind a placeholder's value is bound as when the caller names no column (0-based).
    virtual ColumnKind parameterKind(int index) const = 0;
    // Binds a value to a placeholder (0-based), converted to `kind` (Untyped: as it is).
    virtual void bind(int index, const com::Variant& value, ColumnKind kind) = 0;
    virtual void bindInteger(int index, int64_t value) = 0;
    // Runs to the next row: true when a row stands, false at the end; raises the engine's error.
    virtual bool step() = 0;
    // A column of the row that stands (0-based), read by the kind the statement described.
    virtual com::Variant column(int index, ColumnKind kind) const = 0;
    virtual int64_t integerColumn(int index) const = 0;
    // Ends the run (letting go of what it holds) and forgets the bound values.
    virtual void reset() noexcept = 0;
    // The rows the last run changed.
    virtual int64_t changes() const = 0;
};

// One open database.
class Engine {
public:
    virtual ~Engine() = default;

    // Reads the Jet text, prepares it and describes its result columns into `into`
    // (statement, columns, untyped money). Raises 3709, 3464, 3219 or the engine's error.
    virtual void prepare(std::string_view jetSql, PreparedStatement& into) = 0;

    // Transactions: level 1 is the outer one, deeper levels are savepoints.
    virtual void begin(int32_t level) = 0;
    virtual void commit(int32_t level) = 0;
    virtual void rollback(int32_t level) = 0;

    // The caller's progress check (empty: none), asked while a statement runs.
    virtual void setProgressCheck(std::function<bool()> keepGoing) = 0;
    // Stops the statement that runs now; callable from any thread.
    virtual void interrupt() noexcept = 0;
    // The rows a statement prepared from now on reads at most (0: no bound). An engine that
    // reads row by row as the caller steps needs none.
    virtual void setRowLimit(int64_t) {}
    // Refuses every text or blob value longer than `bytes` (> 0) that a statement reads or
    // makes, with text::valueTooLong() first in the description.
    virtual void limitValueLength(int32_t bytes) = 0;

    // How a row of `table` is named again by a keyset recordset: the column that keys it,
    // the text an insert ends with to hand back that key, and the key of the row inserted.
    virtual std::string rowKey(const std::string& table) = 0;
    virtual std::string insertTail(const std::string& table) = 0;
    virtual int64_t insertedKey(EngineStatement& insert) = 0;

    // A pending transaction is rolled back; nothing raises.
    virtual void close() noexcept = 0;
};

}  // namespace ado::detail
