/*
 * Reads the data of one report run. readData opens a single read-only connection with the log-on
 * and runs the definition's queries in order through read. read binds parameter values by
 * position, collects rows into a flat row-major Table, converts declared column types and appends
 * computed sum columns. One Budget per run caps cells and text bytes over every query, and a row
 * limit one past MaxRows reveals a query with too many rows. RunStop lets another thread interrupt
 * the running statement; readDataWatched runs readData on a thread of its own and asks keepGoing
 * every 20 ms on the caller's thread. Failures raise com errors naming the report file and the
 * query.
 */
#include "data.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <thread>

#include "ado/connection.h"
#include "ado/error.h"
#include "ado/recordset.h"
#include "ado/server.h"
#include "com/dispatch.h"
#include "com/error.h"

namespace reports {

// Returns the first column whose name matches ignoring case, or -1.
int Table::find(std::string_view column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (com::equalsIgnoreCase(columns[i], column)) return static_cast<int>(i);
    return -1;
}

void RunStop::request() noexcept {
    // The flag is set before the lock, so read sees the stop at its next row even with no
    // connection watched; a watched connection has its statement interrupted at once.
    requested_ = true;
    const std::lock_guard guard(mutex_);
    if (connection_) connection_->interrupt();
}

void RunStop::watch(ado::Connection* connection) noexcept {
    // Under the same mutex as request, so once readData stops watching, a late request no longer
    // reaches a connection that is closed or released.
    const std::lock_guard guard(mutex_);
    connection_ = connection;
}

namespace {

// What the run holds so far, against MaxCells and MaxTextBytes.
class Budget {
public:
    // Counts accumulate over all queries of a run, since readData keeps one Budget for them.
    void take(size_t cells) {
        cells_ += cells;
        if (cells_ > MaxCells) tooLarge();
    }
    void take(const com::Variant& value) {
        take(1);
        if (const auto* text = value.get<std::string>()) {
            bytes_ += text->size();
            if (bytes_ > MaxTextBytes) tooLarge();
        }
    }

private:
    // Raised with the source "reports", so read's handler rethrows it as it is instead of wrapping
    // it as a failed query.
    [[noreturn]] static void tooLarge() { com::raise(errc::QueryFailed, "reports", TooLargeText); }
    size_t cells_ = 0, bytes_ = 0;
};

[[noreturn]] void cancelled(const std::string& file, const std::string& query) {
    fail(errc::Cancelled, file, "rularea a fost oprita inainte de sfarsitul interogarii \"" + query + "\".");
}

// A value of a column declared money: money as it is (the data layer gives a stored count it
// could not type as money too); an integer, as a column without a declared type yields it,
// is the stored count of 1/10 000 (the data layer gives one past a Long's range as a Double
// with no fraction); any other floating-point number is an amount the layer has already
// computed in lei (`TCP / 2`, `TCP * 1.5`); text is a decimal amount.
com::Variant asMoney(const com::Variant& v) {
    switch (v.type()) {
    case com::VarType::Currency:
    case com::VarType::Null:
    case com::VarType::Empty: return v;
    case com::VarType::Integer:
    // An integer is a count of 1/10 000: a Long 15000 becomes 1.5.
    case com::VarType::Long: return com::Currency::fromUnits(v.toLong());
    case com::VarType::Double: {
        const double d = *v.get<double>();
        // Only a whole number beyond a Long's range is a stored count: 3e9 gives 300 000. By
        // contrast, 2.5, or a whole 7.0 within range, is already an amount.
        const bool wideInteger = std::trunc(d) == d && (d > INT32_MAX || d < INT32_MIN);
        return wideInteger ? com::Currency::fromUnits(com::roundHalfEven(d)) : com::Currency::fromDouble(d);
    }
    default: return com::Currency::parse(v.toString());
    }
}

com::Variant convert(const com::Variant& v, ColumnType type) {
    // Null and Empty pass through for every declared type.
    if (v.isNull() || v.isEmpty()) return v;
    switch (type) {
    case ColumnType::Auto: return v;
    case ColumnType::Money: return asMoney(v);
    case ColumnType::Integer: return v.toLong();
    case ColumnType::Number: return v.type() == com::VarType::Currency ? v : com::Variant(v.toDouble());
    case ColumnType::Date:
        // Text dates are read as ISO; other values go through toDate.
        if (const auto* text = v.get<std::string>()) return com::Date::fromIso(*text);
        return v.toDate();
    case ColumnType::Text: return v.toString();
    }
    return v;
}

com::Variant add(const com::Variant& a, const com::Variant& b, ColumnType type, bool minus) {
    // A Null or Empty operand is skipped, so it counts as zero.
    if (b.isNull() || b.isEmpty()) return a;
    switch (type) {
    case ColumnType::Integer: {
        // Summed in 64 bits before the range check: 2147483647 plus 1 gives 2147483648, above
        // INT32_MAX, and raises Overflow instead of wrapping.
        const int64_t r = static_cast<int64_t>(a.toLong()) + (minus ? -1 : 1) * static_cast<int64_t>(b.toLong());
        if (r < INT32_MIN || r > INT32_MAX) com::raise(com::errc::Overflow, "reports");
        return static_cast<int32_t>(r);
    }
    case ColumnType::Number: return a.toDouble() + (minus ? -b.toDouble() : b.toDouble());
    // Money and any other type add as Currency.
    default: {
        const com::Currency x = a.toCurrency(), y = b.toCurrency();
        return minus ? x - y : x + y;
    }
    }
}

Table read(const QueryDecl& query, const com::ComPtr<ado::Connection>& connection,
           const std::vector<com::Variant>& values, const std::string& file, Budget& budget, const RunStop* stop) {
    const auto stopped = [stop] { return stop && stop->requested(); };
    if (stopped()) cancelled(file, query.name);
    std::vector<com::Variant> bound;
    bound.reserve(query.parameters.size());
    // query.parameters holds indexes into values in binding order; the same index may appear more
    // than once.
    for (const int p : query.parameters) bound.push_back(values[static_cast<size_t>(p)]);
    Table t;
    t.name = query.name;
    // The columns the report reads as money itself: the data layer lets them through untyped.
    std::vector<std::string> declaredMoney;
    for (const auto& d : query.columns)
        if (!d.computed && d.type == ColumnType::Money) declaredMoney.push_back(d.name);
    ado::Recordset rs;
    try {
        rs.Open(query.sql, connection, bound, declaredMoney);
        const int count = rs.fieldCount();
        for (int i = 0; i < count; ++i) t.columns.push_back(rs.fieldName(i));
        while (!rs.Eof()) {
            // Checked before a row is added: the connection yields at most MaxRows + 1 rows, and
            // reaching that extra one means the query has too many.
            if (t.rowCount == MaxRows)
                com::raise(errc::QueryFailed, "reports",
                           "Raportul are prea multe randuri pentru a fi afisat. Restrangeti parametrii raportului.");
            if (stopped()) cancelled(file, query.name);
            for (int i = 0; i < count; ++i) {
                t.cells.push_back(rs.field(i));
                budget.take(t.cells.back());
            }
            ++t.rowCount;
            rs.MoveNext();
        }
        rs.Close();
    } catch (const com::Error& e) {
        // Errors this code raised itself (budget, row limit or stop) pass through unchanged.
        if (e.source() == "reports") throw;
        // A stop interrupts whatever the engine does; whatever it then raises, the run was stopped.
        if (e.number() == ado::errc::Cancelled || stopped()) cancelled(file, query.name);
        if (ado::text::firstLine(e.description()) == ado::text::valueTooLong())
            fail(errc::QueryFailed, file,
                 "interogarea \"" + query.name + "\" citeste o valoare mai lunga de " +
                     std::to_string(MaxValueBytes / 1'000'000) + " MB, pe care un raport nu o poate arata.");
        if (e.number() == ado::errc::NotAllowed)
            fail(errc::QueryFailed, file,
                 "interogarea \"" + query.name + "\" nu a fost rulata: un raport poate numai citi baza de date.");
        fail(errc::QueryFailed, file, "interogarea \"" + query.name + "\" a esuat: " + e.description());
    }
    // Declared types, then the computed columns in their order (each may use the ones before).
    std::vector<std::pair<int, ColumnType>> typed;
    for (const auto& d : query.columns) {
        if (d.computed) continue;
        const int index = t.find(d.name);
        // A declared column must be one the query yields; computed ones are checked later.
        if (index < 0)
            fail(errc::UnknownColumn, file,
                 "coloana \"" + d.name + "\" declarata nu exista in interogarea \"" + query.name + "\".");
        typed.emplace_back(index, d.type);
    }
    const size_t width = t.columns.size();
    try {
        for (size_t r = 0; r < t.rowCount; ++r)
            for (const auto& [index, type] : typed) {
                auto& cell = t.cells[r * width + static_cast<size_t>(index)];
                // Converted in place, row by row, for declared columns only.
                cell = convert(cell, type);
            }
    } catch (const com::Error& e) {
        fail(errc::QueryFailed, file,
             "o valoare a interogarii \"" + query.name + "\" nu are tipul declarat: " + e.description());
    }
    std::vector<const ColumnDecl*> computed;
    for (const auto& d : query.columns)
        if (d.computed) computed.push_back(&d);
    if (computed.empty()) return t;
    struct Operand {
        int index;
        bool minus;
    };
    std::vector<std::vector<Operand>> operands;
    for (const ColumnDecl* d : computed) {
        std::vector<Operand> ops;
        auto resolve = [&](const std::string& name, bool minus) {
            // Query columns are searched first, then only the computed columns already resolved,
            // whose index lies past width. With columns A and B, a computed C = A - B may be used
            // by a later D as index 2, but C cannot use D or itself.
            int index = t.find(name);
            if (index < 0) {
                for (size_t k = 0; k < operands.size(); ++k)
                    if (com::equalsIgnoreCase(computed[k]->name, name)) index = static_cast<int>(width + k);
            }
            if (index < 0)
                fail(errc::UnknownColumn, file,
                     "coloana calculata \"" + d->name + "\" foloseste coloana \"" + name +
                         "\", care nu exista in interogarea \"" + query.name + "\".");
            ops.push_back({index, minus});
        };
        for (const auto& n : d->add) resolve(n, false);
        for (const auto& n : d->subtract) resolve(n, true);
        operands.push_back(std::move(ops));
        t.columns.push_back(d->name);
    }
    const size_t wide = t.columns.size();
    // Computed cells count against the budget like read ones.
    budget.take(t.rowCount * computed.size());
    std::vector<com::Variant> cells;
    cells.reserve(t.rowCount * wide);
    try {
        for (size_t r = 0; r < t.rowCount; ++r) {
            const size_t start = cells.size();
            // Each row's read cells move into the wider array and its computed cells follow, so
            // earlier sums are already in place for later ones.
            for (size_t c = 0; c < width; ++c) cells.push_back(std::move(t.cells[r * width + c]));
            for (size_t k = 0; k < computed.size(); ++k) {
                const ColumnType type = computed[k]->type;
                // Each sum starts from zero of its column's type.
                com::Variant sum = type == ColumnType::Integer  ? com::Variant(int32_t{0})
                                   : type == ColumnType::Number ? com::Variant(0.0)
                                                                : com::Variant(com::Currency());
                for (const Operand& op : operands[k])
                    sum = add(sum, cells[start + static_cast<size_t>(op.index)], type, op.minus);
                cells.push_back(std::move(sum));
            }
        }
    } catch (const com::Error& e) {
        fail(errc::QueryFailed, file,
             "o coloana calculata a interogarii \"" + query.name + "\" nu poate fi calculata: " + e.description());
    }
    t.cells = std::move(cells);
    return t;
}

}  // namespace

std::vector<Table> readData(const Definition& definition, const LogOn& logOn, const std::vector<com::Variant>& values,
                            RunStop* stop) {
    auto connection = ado::Connection::create();
    try {
        // The report only reads: the engine opens the file read-only and the connection
        // refuses, before it runs, every statement of a query that is not a read.
        connection->Mode(static_cast<int32_t>(ado::ConnectMode::Read));
        connection->Open(ado::buildConnectionString(logOn.user, logOn.password, logOn.database.string(),
                                                    logOn.workgroup.string()),
                         logOn.user, logOn.password);
        // Values longer than MaxValueBytes make the engine fail; read turns that error into its
        // own message.
        connection->limitValueLength(MaxValueBytes);
    } catch (const com::Error& e) {
        const std::string database = logOn.database.string();
        // A server database's URI is shown without its password.
        fail(errc::QueryFailed, definition.file,
             "conectarea la baza de date \"" +
                 (ado::isServerDatabase(database) ? ado::withoutPassword(database) : database) +
                 "\" a esuat: " + e.description());
    }
    connection->setRowLimit(MaxRows + 1);  // one more tells a query that has too many
    // Registers the connection with the stop and clears it on every exit, exceptions included, so
    // request never reaches the connection after readData is done with it.
    struct Watch {
        RunStop* stop;
        Watch(RunStop* s, ado::Connection* c) : stop(s) {
            if (stop) stop->watch(c);
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() {
            if (stop) stop->watch(nullptr);
        }
    } watch(stop, connection.get());
    Budget budget;
    std::vector<Table> tables;
    for (const auto& q : definition.queries)
        tables.push_back(read(q, connection, values, definition.file, budget, stop));
    connection->Close();
    return tables;
}

std::vector<Table> readDataWatched(const Definition& definition, const LogOn& logOn,
                                   const std::vector<com::Variant>& values, const std::function<bool()>& keepGoing) {
    RunStop stop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::vector<Table> tables;
    std::exception_ptr failure;
    // The reader only writes tables and failure; this thread reads them only after join.
    std::thread reader([&] {
        try {
            tables = readData(definition, logOn, values, &stop);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard guard(mutex);
        done = true;
        ended.notify_one();
    });
    // Whatever happens on this thread, the reader is stopped and waited for before its
    // data goes out of scope.
    struct Join {
        std::thread& reader;
        RunStop& stop;
        ~Join() {
            if (!reader.joinable()) return;
            stop.request();
            reader.join();
        }
    } join{reader, stop};
    constexpr auto tick = std::chrono::milliseconds(20);
    bool asking = true;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            // Returns true once the reader has set done; otherwise the 20 ms tick has passed and
            // keepGoing is asked.
            if (ended.wait_for(lock, tick, [&] { return done; })) break;
        }
        // keepGoing is asked until its first false and never again after it.
        if (asking && !keepGoing()) asking = false;
        // Asked again at each tick: a request made between two statements finds none to interrupt.
        if (!asking) stop.request();
    }
    reader.join();
    // An error raised on the reader thread is raised again on the caller's thread.
    if (failure) std::rethrow_exception(failure);
    // Stopped as the last query ended: the user's choice still holds.
    if (!asking) fail(errc::Cancelled, definition.file, "rularea a fost oprita.");
    return tables;
}

}  // namespace reports
