/*
 * Runs the layer's statements on a PostgreSQL server through libpq. openServerEngine connects and
 * wraps the connection in ServerEngine. Its prepare rewrites the statement with writeServerSql,
 * then prepares and describes it on the server and hands back a ServerStatement. That statement
 * keeps its bound values as text, runs through the engine's run on its first step and walks the
 * whole result row by row, converting each value by a reading chosen from the column's server
 * type. A generation number, raised by each reconnection, marks statements that must be prepared
 * again. Level 1 maps to BEGIN, deeper levels to savepoints, and check turns the server's SQLSTATE
 * codes into the layer's errors.
 */
#include "server_engine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "ado/error.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "server_sql.h"
#include "statement.h"

namespace ado::detail {

namespace {

// The server's type numbers the layer reads.
enum : Oid {
    BoolOid = 16,
    TextOid = 25,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// The key of the lock the outer transaction of every writer takes: one writer at a time,
// as SQLite's write lock serialises the writers of a file.
constexpr int64_t WriterLockKey = 0x56454c4d;

// Lets a unique_ptr free a libpq result with PQclear.
struct ResultDeleter {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;
// Closing through PQfinish also makes the server roll back any transaction the session left open.
struct ConnDeleter {
    void operator()(PGconn* c) const noexcept { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// How a result column is read.
enum class Reading { Int32, Int64, Money, Numeric, Real, Date, Bool, Text };

// Chooses how readColumn-style conversion reads a column from its server type and type modifier;
// unknown types, such as text or varchar, are read as text.
Reading readingOf(Oid type, int modifier) {
    switch (type) {
    case Int2Oid:
    case Int4Oid: return Reading::Int32;
    case Int8Oid: return Reading::Int64;
    case NumericOid:
        // numeric(p, 4) is money; any other numeric is read by its value.
        return modifier >= 4 && ((modifier - 4) & 0xffff) == 4 ? Reading::Money : Reading::Numeric;
    case Float4Oid:
    case Float8Oid: return Reading::Real;
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: return Reading::Date;
    case BoolOid: return Reading::Bool;
    default: return Reading::Text;
    }
}

// Int64, Numeric and Bool map to Untyped because their values may come back as different variant
// types, depending on the value.
ColumnKind kindOf(Reading r) {
    switch (r) {
    case Reading::Int32: return ColumnKind::Integer;
    case Reading::Money: return ColumnKind::Currency;
    case Reading::Real: return ColumnKind::Real;
    case Reading::Date: return ColumnKind::Date;
    case Reading::Text: return ColumnKind::Text;
    default: return ColumnKind::Untyped;
    }
}

// A bigint that fits in 32 bits becomes an int32, and a larger one a double. So 3000000000 comes
// back as a double, with no integer wider than 32 bits.
com::Variant integerValue(int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
    return static_cast<double>(v);
}

// Text that is not a number leaves v at 0, since std::from_chars leaves its target unchanged when
// it fails.
int64_t parseInteger(std::string_view text) {
    int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The server's plain numeric text ("-123.4500") as a count of 1/10 000, read without the
// locale's rules; nullopt for any other text (more than four decimals, beyond the money
// range, NaN), which Currency::parse then reads or refuses.
std::optional<int64_t> moneyUnits(std::string_view text) {
    // The sign is taken off first, and the digits are counted up as an unsigned magnitude.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t units = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A fifth decimal digit, any character other than a digit or the first point, or a
        // magnitude about to pass 64 bits all give nullopt.
        if (c < '0' || c > '9' || decimals == 4 || units > (UINT64_MAX - 9) / 10) return std::nullopt;
        units = units * 10 + static_cast<unsigned>(c - '0');
        if (decimals >= 0) ++decimals;
    }
    // The count is scaled to four decimals. "-123.45" gives 12345 with 2 decimals, then two
    // multiplications by 10 give 1234500, returned as -1234500.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) {
        if (units > UINT64_MAX / 10) return std::nullopt;
        units *= 10;
    }
    constexpr uint64_t largest = static_cast<uint64_t>(INT64_MAX);
    // A negative amount may reach one past INT64_MAX, so INT64_MIN is accepted.
    if (units > largest + (negative ? 1 : 0)) return std::nullopt;
    // Subtracting from 0 in unsigned arithmetic and then converting gives the negative value,
    // including INT64_MIN, without a signed overflow.
    return negative ? static_cast<int64_t>(0 - units) : static_cast<int64_t>(units);
}

com::Currency moneyValue(std::string_view text) {
    if (const auto units = moneyUnits(text)) return com::Currency::fromUnits(*units);
    return com::Currency::parse(text);
}

// std::to_chars writes the shortest text that reads back as the same double, in the C locale.
std::string numberText(double d) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, r.ptr);
}

// A value as the server reads it from text, converted to `kind` (Untyped: as it is).
std::optional<std::string> serverText(const com::Variant& v, ColumnKind kind) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    switch (kind) {
    case ColumnKind::Integer: return std::to_string(v.toLong());
    case ColumnKind::Currency: return v.toCurrency().toString(".");
    case ColumnKind::Date: return v.toDate().toIso();
    case ColumnKind::Text: return v.toString();
    case ColumnKind::Real: return numberText(v.toDouble());
    case ColumnKind::Untyped: break;
    }
    switch (v.type()) {
    // An untyped Boolean is written as -1 or 0, not as a server boolean.
    case com::VarType::Boolean: return std::string(v.toBool() ? "-1" : "0");
    case com::VarType::Integer:
    case com::VarType::Long: return std::to_string(v.toLong());
    case com::VarType::Currency: return v.get<com::Currency>()->toString(".");
    case com::VarType::Double: return numberText(*v.get<double>());
    case com::VarType::Date: return v.get<com::Date>()->toIso();
    case com::VarType::String: return *v.get<std::string>();
    default:
        raise(com::errc::TypeMismatch,
              com::standardDescription(com::errc::TypeMismatch, "Un obiect nu poate fi scris intr-o coloana."));
    }
}

class ServerEngine;

// Keeps one optional text per parameter until it runs; the result of the current run and the
// current row index make up its cursor.
class ServerStatement final : public EngineStatement {
public:
    ServerStatement(ServerEngine& engine, std::string name, int parameters, std::vector<Reading> readings)
        : engine_(engine),
          name_(std::move(name)),
          values_(static_cast<size_t>(parameters)),
          readings_(std::move(readings)) {}
    ~ServerStatement() override;

    int parameterCount() const override { return static_cast<int>(values_.size()); }
    ColumnKind parameterKind(int) const override { return ColumnKind::Untyped; }
    // Values are held as the server's text form and sent in text format; .at throws
    // std::out_of_range for an index past the parameter count.
    void bind(int index, const com::Variant& value, ColumnKind kind) override {
        values_.at(static_cast<size_t>(index)) = serverText(value, kind);
    }
    void bindInteger(int index, int64_t value) override {
        values_.at(static_cast<size_t>(index)) = std::to_string(value);
    }
    bool step() override;
    com::Variant column(int index, ColumnKind kind) const override;
    int64_t integerColumn(int index) const override { return parseInteger(text(index)); }
    // Drops both the result and every bound value, so the next step runs the statement again with
    // NULL for any parameter not bound anew.
    void reset() noexcept override {
        result_.reset();
        row_ = -1;
        for (auto& v : values_) v.reset();
    }
    int64_t changes() const override { return changes_; }

    const std::string& name() const { return name_; }
    // Compared with the engine's generation_ to tell whether the name still exists on the server.
    uint64_t generation = 0;  // the session the statement was prepared in

private:
    // A view into the current result row; it is valid only while result_ holds that result.
    std::string_view text(int index) const {
        return {PQgetvalue(result_.get(), row_, index), static_cast<size_t>(PQgetlength(result_.get(), row_, index))};
    }

    ServerEngine& engine_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    std::vector<Reading> readings_;
    Result result_;
    int row_ = -1;
    int64_t changes_ = 0;
};

// One server connection and its state: the transaction depth, the cancel handle, the prepared
// statements' texts and the results cached per statement. The connection is shared by every
// ServerStatement it prepared, and each of them refers back to the engine.
class ServerEngine final : public Engine {
public:
    ServerEngine(Conn conn, ConnectMode mode, std::string server)
        : conn_(std::move(conn)), mode_(mode), server_(std::move(server)) {
        // The cancel handle is made before anything runs, so interrupt can work from the first
        // statement.
        renewCancel();
        loadSpellings();
    }
    ~ServerEngine() override { close(); }

    void prepare(std::string_view jetSql, PreparedStatement& into) override {
        ServerSql written = writeServerSql(jetSql, mode_ == ConnectMode::Read);
        // Only a reader's statements are wrapped, because only a query can be used as a subquery
        // with a LIMIT. The whole result arrives at once, so the bound has to be on the server's
        // side.
        if (rowLimit_ > 0 && mode_ == ConnectMode::Read)
            written.sql = "SELECT * FROM (" + written.sql + "\n) AS bounded LIMIT " + std::to_string(rowLimit_);
        usable();
        // The counter gives each statement a unique name ("v1", "v2", …) within the engine's life,
        // across reconnections.
        const std::string name = "v" + std::to_string(++statements_);
        // A placeholder whose type the server cannot tell from its place ("? IS NULL") is text.
        std::vector<Oid> types(static_cast<size_t>(written.parameters), 0);
        Result described;
        // The server reports code 42P18 when it cannot infer a parameter's type, naming it as "$n"
        // in the message. That parameter is typed as text and the prepare is tried again. Any
        // other failure, a number out of range, or a parameter already retried is raised.
        for (;;) {
            Prepared prepared = prepareAndDescribe(name, written.sql, types, runsEarly(written));
            if (!prepared.failed) {
                described = std::move(prepared.described);
                if (prepared.ran) {
                    early_ = std::move(prepared.ran);
                    earlyName_ = name;
                }
                break;
            }
            const char* state = PQresultErrorField(prepared.failed.get(), PG_DIAG_SQLSTATE);
            const char* message = PQresultErrorField(prepared.failed.get(), PG_DIAG_MESSAGE_PRIMARY);
            const std::string_view text = message ? message : "";
            const size_t dollar = text.find('$');
            int index = 0;
            if (state && std::string_view(state) == "42P18" && dollar != std::string_view::npos)
                std::from_chars(text.data() + dollar + 1, text.data() + text.size(), index);
            if (index < 1 || index > written.parameters || types[static_cast<size_t>(index - 1)] != 0) {
                // check raises for any failed result, so control does not come back here.
                check(std::move(prepared.failed));  // raises: the result is a failure
                lost();
            }
            types[static_cast<size_t>(index - 1)] = TextOid;
        }
        const int count = PQnfields(described.get());
        std::vector<ColumnInfo> columns;
        std::vector<Reading> readings;
        for (int i = 0; i < count; ++i) {
            const std::string given = PQfname(described.get(), i);
            std::string spelled = given;
            const std::string folded = foldName(given);
            // The spelling the statement itself gives for a name wins, then the schema's spelling
            // from the column comments; otherwise the server's folded name is used.
            if (const auto it = written.spellings.find(folded); it != written.spellings.end()) spelled = it->second;
            else if (const auto s = spellings_.find(folded); s != spellings_.end()) spelled = s->second;
            const Reading reading = readingOf(PQftype(described.get(), i), PQfmod(described.get(), i));
            readings.push_back(reading);
            columns.push_back(
                {spelled, PQftable(described.get(), i) != InvalidOid ? spelled : std::string(), kindOf(reading)});
        }
        into.describe(std::move(columns));
        into.untypedMoney.clear();
        auto statement =
            std::make_unique<ServerStatement>(*this, name, PQnparams(described.get()), std::move(readings));
        statement->generation = generation_;
        // The text is kept under the statement's name, so run can prepare it again in a new
        // session after a reconnection.
        sql_[name] = std::move(written.sql);
        into.stmt = std::move(statement);
    }

    void begin(int32_t level) override {
        if (level == 1) {
            usable();
            command("BEGIN");
            level_ = 1;
            try {
                // Writers wait for one another here, up to the session's lock timeout.
                if (mode_ != ConnectMode::Read)
                    command("SELECT pg_advisory_xact_lock(" + std::to_string(WriterLockKey) + ")");
            } catch (...) {
                // Without this rollback a failed lock would leave the server transaction open
                // while level_ still says 1.
                rollback(1);
                throw;
            }
        } else {
            command("SAVEPOINT level" + std::to_string(level));
            level_ = level;
        }
    }
    void commit(int32_t level) override {
        if (level == 1) {
            Result r = command("COMMIT");
            level_ = 0;
            // The server answers COMMIT with the ROLLBACK tag when the transaction had already
            // failed. level_ is set to 0 before the raise because the transaction is over either
            // way.
            if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
                raise(errc::Engine, "The transaction failed earlier and was rolled back.");
        } else {
            command("RELEASE level" + std::to_string(level));
            level_ = level - 1;
        }
    }
    void rollback(int32_t level) override {
        // With the connection gone there is nothing to send, but level_ still steps down so that
        // usable may reconnect once no transaction is left.
        if (PQstatus(conn_.get()) != CONNECTION_OK) {
            // The server rolled back what the lost session had begun.
            level_ = level - 1;
            return;
        }
        if (level == 1) command("ROLLBACK");
        else command("ROLLBACK TO level" + std::to_string(level) + "; RELEASE level" + std::to_string(level));
        level_ = level - 1;
    }

    void setProgressCheck(std::function<bool()> keepGoing) override { keepGoing_ = std::move(keepGoing); }
    // The server sends a statement's whole result at once: a bounded statement is asked for
    // no more rows than the bound (a reader only reads, so the statement is a query).
    void setRowLimit(int64_t rows) override { rowLimit_ = rows; }
    // Checked as each value is read.
    void limitValueLength(int32_t bytes) override { valueLimit_ = static_cast<size_t>(bytes); }
    size_t valueLimit() const { return valueLimit_; }
    // Can be called from another thread while a statement waits. The mutex keeps cancel_ from
    // being freed or replaced during PQcancel. The cancel's error text is not used.
    void interrupt() noexcept override {
        const std::lock_guard lock(cancelMutex_);
        char error[256];
        if (cancel_) PQcancel(cancel_, error, sizeof error);
    }

    // Answers the first column of the table's primary key, cached by folded name. A table without
    // a primary key, or one to_regclass cannot find, gives no row and raises NotAllowed.
    std::string rowKey(const std::string& table) override {
        const std::string folded = foldName(table);
        if (const auto it = keys_.find(folded); it != keys_.end()) return it->second;
        // Any other round trip means a waiting first run is no longer the next thing its statement
        // will see, so it is dropped.
        early_.reset();
        usable();
        const char* values[] = {folded.c_str()};
        Result r = check(Result(PQexecParams(conn_.get(),
                                             "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                                             "i.indrelid AND a.attnum = i.indkey[0] WHERE i.indrelid = "
                                             "to_regclass($1) AND i.indisprimary",
                                             1, nullptr, values, nullptr, nullptr, 0)));
        if (PQntuples(r.get()) != 1)
            raise(errc::NotAllowed, "The table " + table + " has no key by which a row can be saved.");
        return keys_[folded] = PQgetvalue(r.get(), 0, 0);
    }
    // The insert returns its key column, so the inserted row's key is read as column 0 of the
    // insert's own result.
    std::string insertTail(const std::string& table) override { return " RETURNING " + rowKey(table); }
    int64_t insertedKey(EngineStatement& insert) override { return insert.integerColumn(0); }

    // The cancel handle is freed under the lock before the connection closes, so a concurrent
    // interrupt cannot use it against a finished connection.
    void close() noexcept override {
        {
            const std::lock_guard lock(cancelMutex_);
            if (cancel_) PQfreeCancel(cancel_);
            cancel_ = nullptr;
        }
        conn_.reset();  // the server rolls back a pending transaction
    }

    // Runs a prepared statement with its values to its whole result.
    Result run(ServerStatement& s, const std::vector<std::optional<std::string>>& values) {
        // The result made with the prepare is used once, and only for the statement it belongs to,
        // without parameters, in the same session. Otherwise it is dropped and the statement is
        // sent again.
        if (early_ && earlyName_ == s.name() && values.empty() && s.generation == generation_)
            return check(std::move(early_));  // its first run, made with its prepare
        early_.reset();
        usable();
        // usable may have just reconnected and raised generation_, so the check follows it. The
        // statement is prepared again from its kept text under the same name.
        if (s.generation != generation_) {  // prepared in a session that was lost
            check(Result(PQprepare(conn_.get(), s.name().c_str(), sql_[s.name()].c_str(), 0, nullptr)));
            s.generation = generation_;
        }
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const auto& v : values) pointers.push_back(v ? v->c_str() : nullptr);
        if (!PQsendQueryPrepared(conn_.get(), s.name().c_str(), static_cast<int>(pointers.size()), pointers.data(),
                                 nullptr, nullptr, 0))
            lost();
        return check(await());
    }

    // A statement let go is deallocated on the server with the next prepare, in its round trip.
    void forget(const ServerStatement& s) noexcept {
        sql_.erase(s.name());
        if (conn_ && s.generation == generation_) {
            try {
                unused_.push_back(s.name());
            } catch (...) {
                // Without memory the name stays prepared until the session ends.
            }
        }
    }

private:
    // The prepare's failure, or the prepared statement's description (and its first run's
    // result, when asked and the prepare succeeded).
    struct Prepared {
        Result failed, described, ran;
    };

    // A statement whose first run goes with its prepare, in the same round trip: a query
    // without parameters, outside a transaction (a failure there would end it), on a
    // connection no progress check watches (a run in a prepare cannot be stopped). A caller
    // runs a text just prepared at once; were anything sent in between, it runs again.
    bool runsEarly(const ServerSql& written) const {
        // Only a query whose text starts with "select " qualifies. The size test makes sure at
        // least seven characters remain after the leading blanks.
        if (written.parameters != 0 || keepGoing_ || PQtransactionStatus(conn_.get()) != PQTRANS_IDLE) return false;
        const size_t first = written.sql.find_first_not_of(" \t\r\n");
        return first != std::string::npos && written.sql.size() - first > 6 &&
               com::equalsIgnoreCase(std::string_view(written.sql).substr(first, 7), "select ");
    }

    // Prepares `sql` as `name` with the parameters' `types` (0: the server's guess) and
    // describes it (and runs it, when `run`), in one round trip with the deallocation of the
    // statements let go since the last prepare (outside a transaction, where none can fail for
    // another reason).
    Prepared prepareAndDescribe(const std::string& name, const std::string& sql, const std::vector<Oid>& types,
                                bool run) {
        early_.reset();
        PGconn* c = conn_.get();
        std::vector<std::string> dropped;
        // Deallocations are sent only outside a transaction; inside one, the queued names wait for
        // a later prepare.
        if (PQtransactionStatus(c) == PQTRANS_IDLE) dropped.swap(unused_);
        if (!PQenterPipelineMode(c)) lost();
        bool sent = true;
        for (const std::string& old : dropped)
            sent =
                sent && PQsendQueryParams(c, ("DEALLOCATE " + old).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent = sent && PQsendPrepare(c, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()) &&
               PQsendDescribePrepared(c, name.c_str()) &&
               (!run || PQsendQueryPrepared(c, name.c_str(), 0, nullptr, nullptr, nullptr, 0)) && PQpipelineSync(c);
        if (!sent) {
            PQexitPipelineMode(c);
            lost();
        }
        // One result (then a null) per command, then the sync's; the run's, failed or not, is
        // the caller's first run to tell.
        Result failed, described, ran;
        // The commands are counted in order: the deallocations, then the prepare, then the
        // describe, then the run. With two names dropped, 0 and 1 are deallocations, 2 the
        // prepare, 3 the describe and 4 the run.
        const size_t describe = dropped.size() + 1;
        for (size_t command = 0; command < describe + (run ? 2 : 1); ++command) {
            Result r(PQgetResult(c));
            if (!r) break;
            while (PGresult* more = PQgetResult(c)) PQclear(more);
            const auto status = PQresultStatus(r.get());
            if (command > describe) {
                // A run after a failed prepare comes back as pipeline-aborted, and is not kept as
                // a run result.
                if (status == PGRES_TUPLES_OK || status == PGRES_FATAL_ERROR) ran = std::move(r);
            } else if (status == PGRES_FATAL_ERROR && !failed) {
                failed = std::move(r);
            } else if (command == describe) {
                described = std::move(r);
            }
        }
        bool synced = false;
        // Reads up to the sync's result. Leaving pipeline mode needs every result consumed, and a
        // missing sync means the connection broke.
        while (PGresult* r = PQgetResult(c)) {
            synced = synced || PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced) break;
        }
        PQexitPipelineMode(c);
        if (!synced || PQstatus(c) != CONNECTION_OK) lost();
        if (!failed && !described) lost();
        return {std::move(failed), std::move(described), std::move(ran)};
    }

    // Waits for the statement sent, asking the caller's progress check between waits and
    // cancelling on the server when it says stop; answers the first failure or the last result.
    Result await() {
        bool cancelled = false;
        const int socket = PQsocket(conn_.get());
        while (PQisBusy(conn_.get())) {
            pollfd p{socket, POLLIN, 0};
            ::poll(&p, 1, 50);
            // PQconsumeInput fails when the connection breaks, and the wait stops so the reading
            // of results below can report it.
            if (!PQconsumeInput(conn_.get())) break;
            if (!cancelled && keepGoing_) {
                bool go = false;
                try {
                    go = keepGoing_();
                } catch (...) {
                    // A progress check that throws is taken as a request to stop.
                    go = false;
                }
                if (!go) {
                    interrupt();
                    cancelled = true;
                }
            }
        }
        Result kept;
        while (PGresult* r = PQgetResult(conn_.get())) {
            Result result(r);
            const auto status = PQresultStatus(r);
            const bool failed = status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE;
            // Keeps the first failure, otherwise the last result. Results ok, failed, ok keep the
            // failed one.
            if (!kept || (failed && PQresultStatus(kept.get()) != PGRES_FATAL_ERROR)) kept = std::move(result);
        }
        if (!kept) lost();
        return kept;
    }

    Result command(const std::string& sql) {
        early_.reset();
        usable();
        if (!PQsendQuery(conn_.get(), sql.c_str())) lost();
        return check(await());
    }

    // Reconnects a lost session outside a transaction; inside one, says the server is gone.
    void usable() {
        if (!conn_) raise(errc::ObjectClosed, "Operation is not allowed when the connection is closed.");
        if (PQstatus(conn_.get()) == CONNECTION_OK) return;
        if (level_ > 0) raise(errc::Engine, text::serverUnreachable(server_));
        PQreset(conn_.get());
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            raise(errc::Engine, text::withDetail(text::serverUnreachable(server_), PQerrorMessage(conn_.get())));
        // The new session holds none of the prepared names, so generation_ is raised to mark every
        // statement for preparing again, and the cancel handle is made for the new server process.
        ++generation_;
        unused_.clear();  // the new session holds none of them
        renewCancel();
    }

    [[noreturn]] void lost() {
        raise(errc::Engine, text::withDetail(text::serverUnreachable(server_), PQerrorMessage(conn_.get())));
    }

    Result check(Result r) {
        // A missing result counts as a failure. PGRES_NONFATAL_ERROR is also turned into an error.
        const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_FATAL_ERROR && status != PGRES_BAD_RESPONSE && status != PGRES_NONFATAL_ERROR) return r;
        if (!r || PQstatus(conn_.get()) != CONNECTION_OK) lost();
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        const std::string code = state ? state : "";
        const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        const std::string message = primary ? primary : PQresultErrorMessage(r.get());
        // The standard SQLSTATE codes are mapped in turn: unique violation; lock not available,
        // deadlock and serialization failure as in use; query cancelled; read-only transaction or
        // insufficient privilege; numeric value out of range.
        if (code == "23505")
            raise(errc::Engine,
                  "The changes were not made because they would create duplicate values in a unique index (" + message +
                      ").");
        if (code == "55P03" || code == "40P01" || code == "40001")
            raise(errc::Engine, text::withDetail(text::inUse(), message));
        if (code == "57014") raise(errc::Cancelled, "The statement was stopped before it ended.");
        if (code == "25006" || code == "42501")
            raise(errc::NotAllowed, "The statement was refused: the connection only reads (" + message + ").");
        if (code == "22003") raise(com::errc::Overflow, com::standardDescription(com::errc::Overflow, message));
        // Connection exceptions (class 08) and operator intervention (57P…) mean the session is
        // gone.
        if (code.starts_with("08") || code.starts_with("57P")) lost();
        raise(errc::Engine, message);
    }

    // A PGcancel is tied to the server process it was made for, so it is made again after each
    // reconnection.
    void renewCancel() {
        const std::lock_guard lock(cancelMutex_);
        if (cancel_) PQfreeCancel(cancel_);
        cancel_ = PQgetCancel(conn_.get());
    }

    // The schema's spelling of each column name (kept by the schema as the column's comment).
    void loadSpellings() {
        // The comment on each column in schema public holds the schema's spelling of its name; it
        // is read once, at connection.
        Result r(PQexec(conn_.get(),
                        "SELECT d.description FROM pg_description d JOIN pg_class c ON c.oid = d.objoid "
                        "WHERE d.classoid = 'pg_class'::regclass AND d.objsubid > 0 "
                        "AND c.relnamespace = 'public'::regnamespace"));
        // If the query fails, no spellings are known, and columns keep the server's folded names.
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) return;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const std::string spelled = PQgetvalue(r.get(), i, 0);
            // try_emplace keeps the first row for names that fold alike, and the query sets no
            // order on its rows.
            spellings_.try_emplace(foldName(spelled), spelled);
        }
    }

    Conn conn_;
    ConnectMode mode_;
    std::string server_;
    std::mutex cancelMutex_;
    PGcancel* cancel_ = nullptr;
    // Starts at 1, and each statement is stamped with the value current when it was prepared.
    uint64_t generation_ = 1;
    uint64_t statements_ = 0;
    // 0 outside a transaction; otherwise the level most recently begun and not yet ended.
    int32_t level_ = 0;
    std::function<bool()> keepGoing_;
    int64_t rowLimit_ = 0;
    // The first run of the statement prepared last, made with its prepare (see runsEarly).
    Result early_;
    std::string earlyName_;
    size_t valueLimit_ = SIZE_MAX;  // of a value read, in bytes
    std::unordered_map<std::string, std::string> spellings_, keys_, sql_;
    std::vector<std::string> unused_;  // statements to deallocate on the server
};

// Hands the statement's name to the engine, which deallocates it on the server later.
ServerStatement::~ServerStatement() { engine_.forget(*this); }

bool ServerStatement::step() {
    if (!result_) {
        result_ = engine_.run(*this, values_);
        row_ = -1;
        const char* tuples = PQcmdTuples(result_.get());
        // The count comes from the command tag, such as "UPDATE 3"; it is 0 when the tag has none.
        changes_ = tuples && *tuples ? parseInteger(tuples) : 0;
    }
    if (++row_ < PQntuples(result_.get())) return true;
    // After the last row, the next step runs the statement again with the values still bound.
    result_.reset();  // the run is over
    row_ = -1;
    return false;
}

com::Variant ServerStatement::column(int index, ColumnKind) const {
    // Reading before the first step, or after step has returned false, raises this error.
    if (!result_ || row_ < 0)
        raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    if (PQgetisnull(result_.get(), row_, index)) return com::Variant::null();
    const std::string_view value = text(index);
    // The limit is checked on the value's byte length, before any conversion.
    if (value.size() > engine_.valueLimit()) raise(errc::Engine, text::valueTooLong());
    switch (readings_[static_cast<size_t>(index)]) {
    case Reading::Int32: return static_cast<int32_t>(parseInteger(value));
    case Reading::Int64: return integerValue(parseInteger(value));
    case Reading::Money: return moneyValue(value);
    case Reading::Numeric: {
        // An amount (at most four decimals, as a sum or a product of money) is money.
        const size_t point = value.find('.');
        // Numeric text with no point or at most four decimals is read as money. "12.5" becomes
        // money, while "1.23456" becomes a double.
        if (point == std::string_view::npos || value.size() - point - 1 <= 4) return moneyValue(value);
        return std::strtod(std::string(value).c_str(), nullptr);
    }
    case Reading::Real: return std::strtod(std::string(value).c_str(), nullptr);
    // With DateStyle ISO, the first 19 characters are "YYYY-MM-DD HH:MM:SS", and any fraction or
    // zone is dropped. A date of 10 characters is passed whole.
    case Reading::Date: return com::Date::fromIso(value.substr(0, 19));
    // The server writes booleans as "t" or "f", which become 1 or 0.
    case Reading::Bool: return value == "t" ? 1 : 0;
    case Reading::Text: break;
    }
    return std::string(value);
}

// "host:port" as the session names them (a socket folder for a local socket).
std::string serverName(PGconn* conn, std::string_view uri) {
    const char* host = conn ? PQhost(conn) : nullptr;
    const char* port = conn ? PQport(conn) : nullptr;
    // A session with no host name falls back to the URI given; 5432 is used when the session
    // reports no port.
    if (host && *host) return std::string(host) + ":" + (port && *port ? port : "5432");
    return std::string(uri);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Connects, or raises why not.
Conn connect(std::string_view uri, std::string_view user, std::string_view password, ConnectMode mode) {
    const std::string dbname(uri), login(user), secret(password);
    // ISO dates match the reading of dates above. The lock timeout of 5000 ms bounds a writer's
    // wait for the advisory lock. extra_float_digits=1 makes the server send floats in their
    // shortest exact text. Only warnings and errors are sent as notices.
    std::string options =
        "-c DateStyle=ISO,YMD -c lock_timeout=5000 -c extra_float_digits=1 -c client_min_messages=warning";
    // In Read mode every transaction is read-only on the server, so a write fails with SQLSTATE
    // 25006, which check reports as NotAllowed.
    if (mode == ConnectMode::Read) options += " -c default_transaction_read_only=on";
    const char* keys[] = {"dbname",          "user",    "password",         "connect_timeout",
                          "client_encoding", "options", "application_name", nullptr};
    // A user that is not given is passed as null so libpq uses its defaults. The password is null
    // only when both the user and the password are empty.
    const char* values[] = {dbname.c_str(),
                            login.empty() ? nullptr : login.c_str(),
                            secret.empty() && login.empty() ? nullptr : secret.c_str(),
                            "5",
                            "UTF8",
                            options.c_str(),
                            "velmora",
                            nullptr};
    // The final 1 tells libpq to expand dbname, so it may hold a whole connection URI or string.
    Conn conn(PQconnectdbParams(keys, values, 1));
    if (!conn) raise(errc::Engine, text::serverUnreachable(uri));
    const std::string server = serverName(conn.get(), uri);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const std::string error = PQerrorMessage(conn.get());
        const std::string detail = text::firstLine(error);
        // Failures are sorted by the text of libpq's message into a refused account, a missing
        // database, refused TLS or an unreachable server.
        if (contains(error, "password authentication failed") || contains(error, "no password supplied") ||
            (contains(error, "role \"") && contains(error, "does not exist")))
            raise(errc::NotAuthorised, text::withDetail(text::refusedAccount(), detail));
        if (contains(error, "database \"") && contains(error, "does not exist")) {
            const char* database = PQdb(conn.get());
            raise(errc::FileNotFound,
                  text::withDetail(text::serverDatabaseMissing(database ? database : "", server), detail));
        }
        if (contains(error, "does not support SSL"))
            raise(errc::Engine, text::withDetail(text::serverRefusesTls(server), detail));
        raise(errc::Engine, text::withDetail(text::serverUnreachable(server), detail));
    }
    // PQserverVersion gives the major version times 10000, so 120005 is below 130000 and is
    // reported as 12.
    if (const int version = PQserverVersion(conn.get()); version < 130000)
        raise(errc::Engine, text::serverTooOld(server, version / 10000));
    return conn;
}

}  // namespace

std::unique_ptr<Engine> openServerEngine(std::string_view uri, std::string_view user, std::string_view password,
                                         ConnectMode mode) {
    // connect raises on any failure, so the engine is only built around a working connection.
    Conn conn = connect(uri, user, password, mode);
    std::string server = serverName(conn.get(), uri);
    return std::make_unique<ServerEngine>(std::move(conn), mode, std::move(server));
}

void ServerSessionCloser::operator()(pg_conn* session) const noexcept { PQfinish(session); }

ServerSession openServerSession(std::string_view uri, std::string_view user, std::string_view password,
                                ConnectMode mode) {
    // Ownership passes from Conn to ServerSession, whose closer finishes the connection.
    return ServerSession(connect(uri, user, password, mode).release());
}

void runServerScript(std::string_view uri, std::string_view user, std::string_view password,
                     const std::string& script) {
    Conn conn = connect(uri, user, password, ConnectMode::ReadWrite);
    // The whole script runs in one simple-query call inside BEGIN and COMMIT. The "\n;" ends the
    // script's last statement even when it has no terminator.
    Result r(PQexec(conn.get(), ("BEGIN;\n" + script + "\n;COMMIT;").c_str()));
    // PQexec gives the last statement's result, so a failure in the middle is seen through the
    // last status.
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        const char* primary = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        raise(errc::Engine, primary ? primary : PQerrorMessage(conn.get()));
    }
}

}  // namespace ado::detail
