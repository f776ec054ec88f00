/*
 * Implements the Connection object: parsing connection strings, opening a SQLite data file or a
 * server database behind the Engine seam, nested transactions, and a per-connection cache of
 * prepared statements. Open parses the string into ordered pairs, authenticates, opens an engine
 * and hands it, with the pairs and the account, to Impl::adopt. Close finalizes every statement
 * before it closes the engine. Callers borrow statements through acquire and give them back with
 * release, as Execute does. engineMutex is taken only where db is swapped or interrupted, so
 * interrupt() from another thread finds the engine either open or gone.
 */
#include "ado/connection.h"

#include "ado/error.h"
#include "ado/server.h"
#include "ado/workgroup.h"
#include "connection_impl.h"
#include "server_engine.h"
#include "sqlite_engine.h"

namespace ado {

namespace {

// The value of one property of a connection, as Properties(name) hands it out late-bound.
class Property final : public com::Dispatchable<Property, com::IDispatch> {
public:
    Property(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    // Value is registered under com::dispid::Value and Name under 1. Both answer the strings
    // copied in when the object was made, so later changes to the connection do not show in it.
    static const com::DispatchTable<Property>& dispatchTable() {
        static const com::DispatchTable<Property> table{
            {"Value", com::dispid::Value, [](Property& p, com::Args) { return com::Variant(p.value_); }},
            {"Name", 1, [](Property& p, com::Args) { return com::Variant(p.name_); }},
        };
        return table;
    }

private:
    std::string name_, value_;
};

// Strips spaces and tabs only, from both ends; any other whitespace stays part of the key or
// value.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits on every ';' with no quoting, so no value here can hold one. Parts that trim to empty are
// skipped, so "A=1;;B = 2;" gives (A,1) and (B,2). A part without '=', or with an empty key,
// raises BadConnectionString. A value of exactly two double quotes stands for the empty string.
std::vector<std::pair<std::string, std::string>> parsePairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    // The loop runs while pos <= size, so a last part with no closing ';' is still read; after
    // that part, pos is size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos || trim(part.substr(0, eq)).empty())
            raise(errc::BadConnectionString, "The connection string is malformed near \"" + std::string(part) + "\".");
        std::string_view value = trim(part.substr(eq + 1));
        if (value == "\"\"") value = {};
        pairs.emplace_back(std::string(trim(part.substr(0, eq))), std::string(value));
    }
    return pairs;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseConnectionString(std::string_view text) {
    // The system's own layout (the provider literal, then the account and the two files) is
    // read by position, so that a user name or password may hold any text, ";" and "key="
    // included, and still can neither break the string nor redirect the files after it.
    constexpr std::string_view userKey = ";User ID=", passwordKey = ";Password=", sourceKey = ";Data Source=",
                               systemKey = ";Jet OLEDB:System database=";
    // Example: after the provider literal and ";User ID=", the tail "bob;Password=a;b;Data
    // Source=/d.db;Jet OLEDB:System database=/s.mdw" gives User ID "bob", Password "a;b", Data
    // Source "/d.db" and the system file "/s.mdw". Values read this way are not trimmed.
    if (text.starts_with(ProviderLiteral) && text.substr(ProviderLiteral.size()).starts_with(userKey)) {
        const std::string_view tail = text.substr(ProviderLiteral.size() + userKey.size());
        // The system key is the last one in the tail, and the source key is the last one before
        // it. The password between them may therefore hold either key, while the user name ends at
        // the first ";Password=".
        const size_t system = tail.rfind(systemKey);
        const size_t source = system == std::string_view::npos ? system : tail.rfind(sourceKey, system);
        const size_t password = tail.find(passwordKey);
        // npos compares greater than any position, so a missing password key fails password <
        // source and the whole text falls back to parsePairs.
        if (system != std::string_view::npos && source != std::string_view::npos && password < source) {
            // The provider literal's own pairs come first, parsed as ordinary text.
            auto pairs = parsePairs(ProviderLiteral);
            pairs.emplace_back("User ID", tail.substr(0, password));
            pairs.emplace_back("Password",
                               tail.substr(password + passwordKey.size(), source - password - passwordKey.size()));
            pairs.emplace_back("Data Source",
                               tail.substr(source + sourceKey.size(), system - source - sourceKey.size()));
            pairs.emplace_back("Jet OLEDB:System database", tail.substr(system + systemKey.size()));
            return pairs;
        }
    }
    return parsePairs(text);
}

// Searches from the end, so a repeated key answers its last value; Open relies on this when it
// appends the server's password-free Data Source.
std::string connectionValue(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view key) {
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        if (com::equalsIgnoreCase(it->first, key)) return it->second;
    return {};
}

// Produces exactly the layout parseConnectionString reads by position, with the values appended as
// they are.
std::string buildConnectionString(std::string_view user, std::string_view password, std::string_view dataSource,
                                  std::string_view systemDatabase) {
    std::string s(ProviderLiteral);
    s.append(";User ID=").append(user).append(";Password=").append(password);
    s.append(";Data Source=").append(dataSource).append(";Jet OLEDB:System database=").append(systemDatabase);
    return s;
}

detail::Engine& Connection::Impl::handle() const {
    if (!db) raise(errc::ObjectClosed, "Operation is not allowed when the connection is closed.");
    return *db;
}

// The cache is keyed by the exact text. A cached statement busy with another caller is not shared:
// a second one is prepared and kept only in loose, as a weak pointer. It lives as long as its
// caller holds it, and finalizeAll can still reach it.
std::shared_ptr<detail::PreparedStatement> Connection::Impl::acquire(std::string_view jetSql) {
    constexpr size_t CacheSize = 256;
    detail::Engine& engine = handle();
    const std::string key(jetSql);
    auto it = cache.find(key);
    if (it != cache.end() && !it->second->inUse) {
        it->second->inUse = true;
        it->second->lastUse = ++uses;
        return it->second;
    }
    auto statement = std::make_shared<detail::PreparedStatement>();
    // Prepared before the cache is touched, so a text that fails to prepare leaves the cache as it
    // was.
    engine.prepare(jetSql, *statement);
    statement->inUse = true;
    statement->lastUse = ++uses;
    // Eviction is tried only for a new text on a full cache. When all 256 entries are in use,
    // nothing is evicted and the new statement goes to loose.
    if (it == cache.end() && cache.size() >= CacheSize) {
        // A session opening sheet after sheet (each its own text) keeps the statements it
        // uses again and again prepared: the text used longest ago, and not in use, goes.
        auto oldest = cache.end();
        for (auto c = cache.begin(); c != cache.end(); ++c)
            if (!c->second->inUse && (oldest == cache.end() || c->second->lastUse < oldest->second->lastUse))
                oldest = c;
        if (oldest != cache.end()) {
            cache.erase(oldest);
            it = cache.end();
        }
    }
    // Example: a busy cached text asked for again keeps its old entry, and the new statement goes
    // to loose.
    if (it == cache.end() && cache.size() < CacheSize) {
        cache.emplace(key, statement);
    } else {
        // Expired weak pointers are pruned here, so loose grows only with statements still held.
        std::erase_if(loose, [](const auto& w) { return w.expired(); });
        loose.push_back(statement);
    }
    return statement;
}

// stmt may be null when finalizeAll ran while the caller still held the statement; then only the
// in-use flag is cleared.
void Connection::Impl::release(detail::PreparedStatement& statement) noexcept {
    if (statement.stmt) statement.stmt->reset();
    statement.inUse = false;
}

// Destroys every engine statement, cached or still borrowed, so none outlives the engine that
// Close then closes. A borrower keeps its PreparedStatement, now without stmt.
void Connection::Impl::finalizeAll() noexcept {
    for (auto& [text, statement] : cache) statement->stmt.reset();
    for (auto& w : loose)
        if (auto s = w.lock()) s->stmt.reset();
    cache.clear();
    loose.clear();
}

com::ComPtr<Connection> Connection::create() { return com::make<Connection>(); }

// A null object gives an empty pointer.
com::ComPtr<Connection> Connection::from(const com::ComPtr<com::IUnknown>& object) {
    if (!object) return {};
    auto marker = object.query<IConnection>();
    return com::ComPtr<Connection>(static_cast<Connection*>(marker.get()));
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
    if (impl_->db) {
        try {
            Close();
        } catch (const com::Error&) {
            // A destructor cannot report; Close has released the file whatever failed.
        }
    }
}

int32_t Connection::CursorLocation() const { return impl_->cursorLocation; }
// Accepts 1, 2 or 3 only; the connection starts at 2.
void Connection::CursorLocation(int32_t location) {
    if (location != 2 && location != 3 && location != 1)
        raise(errc::NotAllowed, "The cursor location " + std::to_string(location) + " is not valid.");
    impl_->cursorLocation = location;
}

int32_t Connection::Mode() const { return static_cast<int32_t>(impl_->mode); }

// The mode may change only while the connection is closed, since Open hands it to the engine; only
// 0, 1 and 3 are accepted.
void Connection::Mode(int32_t mode) {
    if (impl_->db) raise(errc::ObjectOpen, "Operation is not allowed when the connection is open.");
    if (mode != 0 && mode != 1 && mode != 3)
        raise(errc::BadArguments, "The connection mode " + std::to_string(mode) + " is not valid.");
    impl_->mode = static_cast<ConnectMode>(mode);
}

void Connection::Open(std::string_view connectionString, std::string_view user, std::string_view password, int32_t) {
    if (impl_->db) raise(errc::ObjectOpen, "Operation is not allowed when the connection is open.");
    auto pairs = parseConnectionString(connectionString);
    const std::string dataSource = connectionValue(pairs, "Data Source");
    const std::string systemDatabase = connectionValue(pairs, "Jet OLEDB:System database");
    // The data file is always required; the workgroup file only when the data source is not a
    // server database.
    if (dataSource.empty()) raise(errc::BadConnectionString, "The connection string names no data file (Data Source).");
    const bool server = isServerDatabase(dataSource);
    if (systemDatabase.empty() && !server)
        raise(errc::BadConnectionString, "The connection string names no workgroup file (Jet OLEDB:System database).");
    // An account handed over apart is taken whole, its password too (an empty one included):
    // a name holding ";Password=" would split the string elsewhere.
    const bool apart = !user.empty();
    const std::string account = apart ? std::string(user) : connectionValue(pairs, "User ID");
    // Example: Open(text, "", "pw") takes the user name from the string and the password "pw".
    // Open(text, "ann", "") takes "ann" with an empty password, ignoring the string's.
    const std::string secret = apart || !password.empty() ? std::string(password) : connectionValue(pairs, "Password");

    std::unique_ptr<detail::Engine> db;
    if (server) {
        // The server checks the login itself; its URI is kept without a password.
        db = detail::openServerEngine(dataSource, account, secret, impl_->mode);
        pairs.emplace_back("Data Source", withoutPassword(dataSource));
    } else {
        // Authentication comes before the data file is opened, so a refused login opens nothing.
        workgroup::authenticate(systemDatabase, account, secret);
        db = detail::openSqliteEngine(dataSource, impl_->mode);
    }
    // Nothing is stored on the connection before adopt, so any raise above leaves it closed.
    impl_->adopt(std::move(db), std::move(pairs), account, secret);
}

// Swaps all state under engineMutex and resets the transaction level. Bumping generation lets
// recordsets of an earlier open see they are stale. DatabaseCopy::connect also comes through here,
// with an empty account and password.
void Connection::Impl::adopt(std::unique_ptr<detail::Engine> engine,
                             std::vector<std::pair<std::string, std::string>> pairs, std::string account,
                             std::string secret) {
    const std::lock_guard lock(engineMutex);
    db = std::move(engine);
    properties = std::move(pairs);
    user = std::move(account);
    password = std::move(secret);
    transactionLevel = 0;
    ++generation;
}

void Connection::Close() {
    if (!impl_->db) raise(errc::ObjectClosed, "Operation is not allowed when the connection is closed.");
    // Statements go before the engine closes, and the engine's close rolls back a pending
    // transaction.
    impl_->finalizeAll();
    impl_->transactionLevel = 0;
    // interrupt() may be called from another thread meanwhile: it finds the engine open or gone.
    const std::lock_guard lock(impl_->engineMutex);
    impl_->db->close();
    impl_->db.reset();
    // Counted again on close, so a recordset notices the close even before any reopen.
    ++impl_->generation;
}

int32_t Connection::State() const { return impl_->db ? 1 : 0; }

// The level is stored only after engine.begin succeeds, so a failed begin leaves it unchanged.
// From 0, the first call opens level 1, the outer transaction, and the next opens level 2, a
// savepoint.
int32_t Connection::BeginTrans() {
    detail::Engine& engine = impl_->handle();
    const int32_t level = impl_->transactionLevel + 1;
    engine.begin(level);
    impl_->transactionLevel = level;
    return level;
}

void Connection::CommitTrans() {
    detail::Engine& engine = impl_->handle();
    const int32_t level = impl_->transactionLevel;
    if (level == 0) raise(errc::NoTransaction, "There is no transaction to commit.");
    // As in BeginTrans, the level drops only after the engine succeeds.
    engine.commit(level);
    impl_->transactionLevel = level - 1;
}

void Connection::RollbackTrans() {
    detail::Engine& engine = impl_->handle();
    const int32_t level = impl_->transactionLevel;
    if (level == 0) raise(errc::NoTransaction, "There is no transaction to roll back.");
    engine.rollback(level);
    impl_->transactionLevel = level - 1;
}

int32_t Connection::transactionLevel() const { return impl_->transactionLevel; }

std::string Connection::Properties(std::string_view name) const {
    // The stored account wins when it is not empty, since it may have been handed to Open apart
    // from the string; otherwise the string's own pairs answer.
    if (com::equalsIgnoreCase(name, "User ID") && !impl_->user.empty()) return impl_->user;
    if (com::equalsIgnoreCase(name, "Password") && !impl_->password.empty()) return impl_->password;
    return connectionValue(impl_->properties, name);
}

// The Give guard releases the statement even when step raises. The return value is read before the
// guard's destructor resets the statement, so changes() still reports this run.
int64_t Connection::Execute(std::string_view sql) {
    auto statement = impl_->acquire(sql);
    struct Give {
        detail::PreparedStatement& s;
        ~Give() { Impl::release(s); }
    } give{*statement};
    // Every row is stepped through and discarded.
    while (statement->stmt->step()) {}
    return statement->stmt->changes();
}

void Connection::interrupt() {
    // Holding engineMutex keeps Close from resetting db between the test and the call.
    const std::lock_guard lock(impl_->engineMutex);
    if (impl_->db) impl_->db->interrupt();
}

void Connection::limitValueLength(int32_t bytes) {
    // handle() comes first, so a closed connection raises ObjectClosed before the argument is
    // checked.
    detail::Engine& engine = impl_->handle();
    if (bytes <= 0) raise(errc::BadArguments, "The value length limit " + std::to_string(bytes) + " is not valid.");
    engine.limitValueLength(bytes);
}

void Connection::setProgressCheck(std::function<bool()> keepGoing) {
    impl_->handle().setProgressCheck(std::move(keepGoing));
}

void Connection::setRowLimit(int64_t rows) { impl_->handle().setRowLimit(rows); }

const com::DispatchTable<Connection>& Connection::dispatchTable() {
    using com::Args;
    using com::Variant;
    static const com::DispatchTable<Connection> table{
        {"Properties", 1,
         [](Connection& c, Args a) {
             const std::string name = a[0].toString();
             // Each call makes a new Property holding the value at that moment.
             return Variant(com::make<Property, com::IDispatch>(name, c.Properties(name)));
         },
         nullptr, nullptr, nullptr, 1, 1},
        {"State", 2, [](Connection& c, Args) { return Variant(c.State()); }},
        {"CursorLocation", 3, [](Connection& c, Args) { return Variant(c.CursorLocation()); },
         [](Connection& c, Args, const Variant& v) { c.CursorLocation(v.toLong()); }},
        {"Open", 4, nullptr, nullptr,
         [](Connection& c, Args a) {
             // Missing or empty arguments become empty strings, and a missing or empty fourth one
             // becomes -1.
             auto text = [&](size_t i) { return i < a.size() && !a[i].isEmpty() ? a[i].toString() : std::string(); };
             c.Open(text(0), text(1), text(2), a.size() > 3 && !a[3].isEmpty() ? a[3].toLong() : -1);
             return Variant();
         },
         nullptr, 1, 4},
        {"Close", 5, nullptr, nullptr,
         [](Connection& c, Args) {
             c.Close();
             return Variant();
         }},
        {"BeginTrans", 6, nullptr, nullptr, [](Connection& c, Args) { return Variant(c.BeginTrans()); }},
        {"CommitTrans", 7, nullptr, nullptr,
         [](Connection& c, Args) {
             c.CommitTrans();
             return Variant();
         }},
        {"RollbackTrans", 8, nullptr, nullptr,
         [](Connection& c, Args) {
             c.RollbackTrans();
             return Variant();
         }},
        {"Execute", 9, nullptr, nullptr,
         [](Connection& c, Args a) {
             // The change count is dropped, and only the first argument is used.
             c.Execute(a[0].toString());
             return Variant();
         },
         nullptr, 1, 3},
    };
    return table;
}

}  // namespace ado
