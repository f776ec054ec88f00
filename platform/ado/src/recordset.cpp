/*
 * Reads a statement's rows in one of two ways. A forward-only recordset holds a live prepared
 * statement taken from the connection and steps it row by row; a keyset (buffered) recordset loads
 * every row into memory at Open. When the buffered recordset is updatable, the statement must
 * select from a single table, and each row also carries the table's row key. Collect and AddNew
 * gather pending values, Update writes them with an INSERT or UPDATE and then reads the row again,
 * and Delete removes the row and marks it. Every public call after Open goes through conn(), which
 * checks that the connection is still the one that was open at Open.
 */
#include "ado/recordset.h"

#include <mutex>
#include <optional>

#include "ado/error.h"
#include "ado/jetsql.h"
#include "column_values.h"
#include "connection_impl.h"
#include "money_sql.h"
#include "sql_tokens.h"

namespace ado {

namespace detail {

// For each result column that carries an untyped money column, raises UntypedMoney unless the
// caller named that result column, compared without regard to case. With an empty list, any
// untyped money column is refused. The loop stops at the shorter of the two vectors.
void PreparedStatement::refuseUntypedMoney(const std::vector<std::string>& typedByCaller) const {
    for (size_t i = 0; i < untypedMoney.size() && i < columns.size(); ++i) {
        if (untypedMoney[i].empty()) continue;
        const bool declared = std::any_of(typedByCaller.begin(), typedByCaller.end(), [&](const std::string& name) {
            return NoCaseEqual{}(name, columns[i].name);
        });
        if (!declared) raise(errc::UntypedMoney, text::untypedMoney(untypedMoney[i]));
    }
}

// Rebuilds the name index from scratch. emplace keeps the first entry for a name, so a duplicated
// column name finds its first position.
void PreparedStatement::describe(std::vector<ColumnInfo> described) {
    columns = std::move(described);
    byName.clear();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) byName.emplace(columns[static_cast<size_t>(i)].name, i);
}

}  // namespace detail

namespace {

// The one table of a keyset statement "SELECT <list> FROM <table> [AS] [alias] [WHERE ...]".
struct SingleTable {
    // selectList is the text between SELECT and the top-level FROM; fromOn is the text from FROM
    // to the end, including any WHERE or ORDER BY.
    std::string selectList, table, alias, fromOn;

    // The name that qualifies the key column: the alias when there is one, otherwise the table.
    std::string ref() const { return alias.empty() ? table : alias; }
    std::string fromClause() const { return " FROM " + table + (alias.empty() ? "" : " AS " + alias); }
};

// Accepts only "SELECT list FROM name [[AS] alias]" followed by nothing, WHERE or ORDER; any other
// shape gives nullopt. Example: "SELECT a, b FROM T x WHERE a=1" gives table "T" and alias "x",
// and fromOn starts at FROM.
std::optional<SingleTable> parseSingleTable(const std::string& sql) {
    using namespace detail;
    const auto tokens = tokenize(sql);
    size_t i = skipSpace(tokens, 0);
    if (i >= tokens.size() || !isWord(tokens[i], "select")) return std::nullopt;
    const size_t listStart = i + 1;
    size_t from = listStart;
    while (from < tokens.size() && !(tokens[from].depth == 0 && isWord(tokens[from], "from"))) ++from;
    if (from >= tokens.size()) return std::nullopt;
    SingleTable t;
    t.selectList = join(tokens, listStart, from);
    t.fromOn = join(tokens, from, tokens.size());
    size_t k = skipSpace(tokens, from + 1);
    // The table must be a word or a bracketed name, so a derived table "(SELECT ...)" is refused.
    if (k >= tokens.size() || (tokens[k].kind != TokenKind::Word && tokens[k].kind != TokenKind::Bracketed))
        return std::nullopt;
    t.table = tokens[k].text;
    k = skipSpace(tokens, k + 1);
    if (k < tokens.size() && isWord(tokens[k], "as")) k = skipSpace(tokens, k + 1);
    // A word after the table that is not WHERE or ORDER is the alias, so "FROM T x" needs no AS.
    if (k < tokens.size() && tokens[k].kind == TokenKind::Word && !isWord(tokens[k], "where") &&
        !isWord(tokens[k], "order")) {
        t.alias = tokens[k].text;
        k = skipSpace(tokens, k + 1);
    }
    // Whatever follows must start a WHERE or ORDER clause. "FROM T LEFT JOIN U" stops here: LEFT
    // is read as the alias and JOIN follows it.
    if (k < tokens.size() && !isWord(tokens[k], "where") && !isWord(tokens[k], "order")) return std::nullopt;
    // A top-level comma or JOIN later in the text also refuses the statement, so no second table
    // can follow.
    for (; k < tokens.size(); ++k)
        if (tokens[k].depth == 0 && (tokens[k].text == "," || isWord(tokens[k], "join"))) return std::nullopt;
    return t;
}

// The parse of a keyset statement, once per statement text.
std::optional<SingleTable> singleTable(const std::string& sql) {
    // The cache is shared by every recordset in the process and guarded by one mutex. The parse
    // runs outside the lock, so two threads may parse the same text; emplace keeps the first
    // result. A refused text is cached as nullopt too. Past 1024 entries the whole map is cleared.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::optional<SingleTable>> parsed;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = parsed.find(sql); it != parsed.end()) return it->second;
    }
    auto table = parseSingleTable(sql);
    const std::lock_guard lock(mutex);
    if (parsed.size() > 1024) parsed.clear();
    parsed.emplace(sql, table);
    return table;
}

// Quotes the origin column names written into INSERT and UPDATE statements.
std::string quoteName(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

struct Recordset::Impl {
    com::ComPtr<Connection> connection;
    // The connection's generation taken at Open; conn() compares it to detect that the connection
    // was closed or reopened since.
    uint64_t generation = 0;
    bool open = false;
    bool updatable = false;
    // True for every cursor type but forward-only. It decides which of the two groups of fields
    // below is in use.
    bool buffered = false;

    // Forward-only: the live statement.
    std::shared_ptr<detail::PreparedStatement> live;
    bool atEnd = true;
    size_t hint = 0;  // the column after the last one found by name

    // Keyset: the rows in memory and the one table they come from.
    struct Row {
        std::vector<com::Variant> values;
        int64_t rowid = 0;
        bool deleted = false;
    };
    SingleTable source;
    // Appended to the select list at Open, so the last loaded column is the row's rowid.
    std::string key;  // the column that names a row of the table again (the engine's)
    std::vector<detail::ColumnInfo> columns;
    std::unordered_map<std::string, int, detail::NoCaseHash, detail::NoCaseEqual> byName;
    std::vector<Row> rows;
    size_t position = 0;
    // Add while a new row is being built, Change once a field of the current row has been
    // collected.
    enum class Edit { None, Add, Change } edit = Edit::None;
    // One slot per column, set by Collect; only the slots that hold a value are written by Update.
    std::vector<std::optional<com::Variant>> pending;

    Impl() = default;
    Impl(Impl&&) = default;
    Impl& operator=(Impl&&) = default;
    // Gives the live statement back to its connection (reset, so that it holds no lock).
    ~Impl() { giveBack(); }

    // Starts afresh on `to`: raises 3705 when open, 3704 when the connection is closed.
    Connection::Impl& restart(const com::ComPtr<Connection>& to) {
        // Both checks run before any state is touched, so a failed restart leaves an open
        // recordset as it was.
        if (open) raise(errc::ObjectOpen, "Operation is not allowed when the object is open.");
        if (!to) raise(errc::ObjectClosed, "The recordset has no connection.");
        Connection::Impl& c = to->impl();
        // Called before the reset, so whatever it raises leaves this recordset unchanged.
        c.handle();
        *this = Impl{};
        connection = to;
        generation = c.generation;
        return c;
    }

    // Forward-only: runs the statement, its placeholders bound by `bind`, to its first row.
    template <typename Bind>
    void openLive(Connection::Impl& c, std::string_view sql, Bind&& bind,
                  const std::vector<std::string>& moneyColumns = {}) {
        // open is set first so that the catch below can give the statement back and close again on
        // any failure.
        live = c.acquire(sql);
        open = true;
        try {
            // The money check runs before binding and stepping, so a refused statement never runs.
            live->refuseUntypedMoney(moneyColumns);
            bind(*live->stmt);
            step();
        } catch (...) {
            giveBack();
            open = false;
            throw;
        }
    }

    void giveBack() noexcept {
        // The statement is released only to the connection generation it came from; a statement of
        // a closed connection is just dropped.
        if (live && connection && connection->impl().generation == generation) Connection::Impl::release(*live);
        live.reset();
    }

    Connection::Impl& conn() {
        if (!open) raise(errc::ObjectClosed, "Operation is not allowed when the object is closed.");
        Connection::Impl& c = connection->impl();
        // On a mismatch the recordset closes itself and drops its statement without releasing it,
        // then raises.
        if (c.generation != generation || !c.db) {
            open = false;
            live.reset();
            raise(errc::ObjectClosed, "Operation is not allowed: the recordset's connection was closed.");
        }
        return c;
    }

    int indexOf(std::string_view name) {
        // Callers mostly read the columns in order: try the one after the last found first.
        const auto& cols = buffered ? columns : live->columns;
        // Example: with columns a, b, c read in order, each lookup hits the hint (0, then 1, then
        // 2) and the map is never searched. An exact match is tried before the case-blind one.
        if (hint < cols.size() && (cols[hint].name == name || detail::NoCaseEqual()(cols[hint].name, name)))
            return static_cast<int>(hint++);
        int index = -1;
        if (buffered) {
            const auto it = byName.find(name);
            if (it != byName.end()) index = it->second;
        } else {
            index = live->find(name);
        }
        if (index < 0)
            raise(errc::ItemNotFound,
                  "Item cannot be found in the collection: no column \"" + std::string(name) + "\".");
        hint = static_cast<size_t>(index) + 1;
        return index;
    }

    int columnCount() const { return static_cast<int>(buffered ? columns.size() : live->columns.size()); }

    bool eof() const {
        // While AddNew is pending the recordset is never at EOF, so the new row's fields can be
        // read and set.
        if (buffered) return edit != Edit::Add && position >= rows.size();
        return atEnd;
    }

    com::Variant value(int index) {
        if (buffered) {
            // While editing, a collected value overrides the stored one. In Add mode, untouched
            // fields read as Null.
            if (edit != Edit::None && pending[static_cast<size_t>(index)]) return *pending[static_cast<size_t>(index)];
            if (edit == Edit::Add) return com::Variant::null();
            if (position >= rows.size() || rows[position].deleted)
                raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
            return rows[position].values[static_cast<size_t>(index)];
        }
        if (atEnd) raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
        return live->stmt->column(index, live->columns[static_cast<size_t>(index)].kind);
    }

    void step() {
        // Set to true before stepping, so the recordset reads as ended if step raises.
        atEnd = true;
        atEnd = !live->stmt->step();
    }

    // Runs the buffered statement's text and keeps its rows (the last column is the rowid).
    void load(Connection::Impl& c, const std::string& sql, std::vector<Row>& into,
              std::optional<int64_t> rowid = std::nullopt) {
        auto statement = c.acquire(sql);
        // Releases the statement on every exit, including a raise.
        struct Give {
            detail::PreparedStatement& s;
            ~Give() { Connection::Impl::release(s); }
        } give{*statement};
        // Passes no names, so any untyped money column is refused.
        statement->refuseUntypedMoney();
        detail::EngineStatement& s = *statement->stmt;
        if (rowid) s.bindInteger(0, *rowid);
        // Columns are fixed by the first load only; rereads reuse them. When updatable, the
        // trailing key column is left out of columns and read as the rowid.
        if (columns.empty()) {
            columns.assign(statement->columns.begin(), statement->columns.end() - (updatable ? 1 : 0));
            for (int i = 0; i < static_cast<int>(columns.size()); ++i)
                byName.emplace(columns[static_cast<size_t>(i)].name, i);
        }
        while (s.step()) {
            Row row;
            row.values.reserve(columns.size());
            for (int i = 0; i < static_cast<int>(columns.size()); ++i)
                row.values.push_back(s.column(i, columns[static_cast<size_t>(i)].kind));
            if (updatable) row.rowid = s.integerColumn(static_cast<int>(columns.size()));
            into.push_back(std::move(row));
        }
    }

    Row reread(Connection::Impl& c, int64_t rowid) {
        std::vector<Row> found;
        // Uses the FROM clause without the original WHERE, so a written row is found again even if
        // it no longer matches the filter.
        load(c,
             "SELECT " + source.selectList + ", " + source.ref() + "." + key + source.fromClause() + " WHERE " +
                 source.ref() + "." + key + "=?",
             found, rowid);
        if (found.empty()) raise(errc::NoCurrentRecord, "The row was removed by another user.");
        return std::move(found.front());
    }

    // Runs a write statement with the pending values bound in order, then the rowid if given.
    // Answers the rows changed, or for an insert the key of the new row.
    int64_t write(Connection::Impl& c, const std::string& sql, const std::vector<int>& changed,
                  std::optional<int64_t> rowid, bool insert = false) {
        auto statement = c.acquire(sql);
        struct Give {
            detail::PreparedStatement& s;
            ~Give() { Connection::Impl::release(s); }
        } give{*statement};
        detail::EngineStatement& s = *statement->stmt;
        int param = 0;
        for (const int i : changed)
            s.bind(param++, *pending[static_cast<size_t>(i)], columns[static_cast<size_t>(i)].kind);
        if (rowid) s.bindInteger(param, *rowid);
        const bool row = s.step();
        if (insert) return c.handle().insertedKey(s);
        if (row)
            while (s.step()) {}
        return s.changes();
    }
};

Recordset::Recordset() : impl_(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

void Recordset::Open(std::string_view sql, const com::ComPtr<Connection>& connection, CursorType cursor, LockType lock,
                     int32_t) {
    Impl& m = *impl_;
    Connection::Impl& c = m.restart(connection);
    // Any cursor other than forward-only buffers; only a buffered recordset can be updatable, and
    // only when the lock is not ReadOnly.
    m.buffered = cursor != CursorType::ForwardOnly;
    m.updatable = m.buffered && lock != LockType::ReadOnly;
    // Forward-only: the text goes to acquire as given, with nothing to bind.
    if (!m.buffered) return m.openLive(c, sql, [](detail::EngineStatement&) {});
    // The buffered path translates here because singleTable parses the translated text.
    const std::string translated = translateJetSql(sql);
    if (m.updatable) {
        auto table = singleTable(translated);
        if (!table)
            raise(errc::NotAllowed, "An updatable recordset needs a select from one table: " + std::string(sql));
        m.source = std::move(*table);
        m.key = c.handle().rowKey(m.source.table);
        // The key is appended after the select list so that load reads it as the last column.
        m.load(c, "SELECT " + m.source.selectList + ", " + m.source.ref() + "." + m.key + " " + m.source.fromOn,
               m.rows);
    } else {
        m.load(c, translated, m.rows);
    }
    // Sized after load, which is where the columns become known.
    m.pending.assign(m.columns.size(), std::nullopt);
    m.open = true;
}

// Always forward-only. The count of values must equal the statement's placeholders, and each value
// is bound as that placeholder's kind. moneyColumns names the result columns the caller reads as
// money.
void Recordset::Open(std::string_view sql, const com::ComPtr<Connection>& connection,
                     const std::vector<com::Variant>& parameters, const std::vector<std::string>& moneyColumns) {
    Impl& m = *impl_;
    Connection::Impl& c = m.restart(connection);
    m.openLive(
        c, sql,
        [&](detail::EngineStatement& s) {
            const int count = s.parameterCount();
            if (count != static_cast<int>(parameters.size()))
                raise(errc::BadArguments, "The statement has " + std::to_string(count) + " parameters; " +
                                              std::to_string(parameters.size()) + " values were given.");
            for (int i = 0; i < count; ++i) s.bind(i, parameters[static_cast<size_t>(i)], s.parameterKind(i));
        },
        moneyColumns);
}

void Recordset::Close() {
    Impl& m = *impl_;
    if (!m.open) raise(errc::ObjectClosed, "Operation is not allowed when the object is closed.");
    // Only the statement and the rows are dropped; columns and source stay until the next restart.
    m.giveBack();
    m.rows.clear();
    m.open = false;
}

int32_t Recordset::State() const { return impl_->open ? 1 : 0; }

bool Recordset::Eof() const {
    impl_->conn();
    return impl_->eof();
}

void Recordset::MoveNext() {
    Impl& m = *impl_;
    m.conn();
    // In buffered mode an unsaved edit is discarded. Deleted rows are not skipped: the position
    // can land on one, and reading it raises.
    if (m.eof()) raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    if (m.buffered) {
        m.edit = Impl::Edit::None;
        m.pending.assign(m.columns.size(), std::nullopt);
        ++m.position;
    } else {
        m.step();
    }
}

Field Recordset::Fields(std::string_view name) const {
    impl_->conn();
    const int index = impl_->indexOf(name);
    return {impl_->buffered ? impl_->columns[static_cast<size_t>(index)].name
                            : impl_->live->columns[static_cast<size_t>(index)].name,
            impl_->value(index)};
}

com::Variant Recordset::field(std::string_view name) const {
    impl_->conn();
    return impl_->value(impl_->indexOf(name));
}

int32_t Recordset::fieldCount() const {
    impl_->conn();
    return impl_->columnCount();
}

std::string Recordset::fieldName(int32_t index) const {
    impl_->conn();
    if (index < 0 || index >= impl_->columnCount())
        raise(errc::ItemNotFound, "No column at position " + std::to_string(index) + ".");
    return impl_->buffered ? impl_->columns[static_cast<size_t>(index)].name
                           : impl_->live->columns[static_cast<size_t>(index)].name;
}

com::Variant Recordset::field(int32_t index) const {
    impl_->conn();
    if (index < 0 || index >= impl_->columnCount())
        raise(errc::ItemNotFound, "No column at position " + std::to_string(index) + ".");
    return impl_->value(index);
}

void Recordset::Collect(std::string_view name, const com::Variant& value) {
    Impl& m = *impl_;
    m.conn();
    if (!m.updatable) raise(errc::NotUpdatable, "The recordset cannot be updated (read-only cursor or lock).");
    const int index = m.indexOf(name);
    // A column with no origin is computed by an expression and has no table column to write.
    if (m.columns[static_cast<size_t>(index)].origin.empty())
        raise(errc::NotUpdatable, "The column \"" + std::string(name) + "\" is an expression and cannot be written.");
    // The first Collect on a row starts a Change edit, which needs a current row that has not been
    // deleted.
    if (m.edit == Impl::Edit::None) {
        if (m.position >= m.rows.size() || m.rows[m.position].deleted)
            raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
        m.edit = Impl::Edit::Change;
    }
    m.pending[static_cast<size_t>(index)] = value;
}

void Recordset::AddNew() {
    Impl& m = *impl_;
    m.conn();
    if (!m.updatable) raise(errc::NotUpdatable, "The recordset cannot be updated (read-only cursor or lock).");
    m.edit = Impl::Edit::Add;
    // Any unsaved edit is discarded.
    m.pending.assign(m.columns.size(), std::nullopt);
}

void Recordset::Update() {
    Impl& m = *impl_;
    Connection::Impl& c = m.conn();
    if (!m.updatable) raise(errc::NotUpdatable, "The recordset cannot be updated (read-only cursor or lock).");
    if (m.edit == Impl::Edit::None) return;
    std::vector<int> changed;
    for (int i = 0; i < static_cast<int>(m.columns.size()); ++i)
        if (m.pending[static_cast<size_t>(i)]) changed.push_back(i);
    auto column = [&](int i) { return quoteName(m.columns[static_cast<size_t>(i)].origin); };
    if (m.edit == Impl::Edit::Add) {
        std::string sql = "INSERT INTO " + m.source.table;
        // With no values collected, the row takes the table's defaults.
        if (changed.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (const int i : changed) {
                if (!names.empty()) names += ',';
                names += column(i);
                marks += marks.empty() ? "?" : ",?";
            }
            sql += " (" + names + ") VALUES (" + marks + ")";
        }
        // Example: with columns 0 and 2, whose origins are A and C, collected, the statement is
        // INSERT INTO T ("A","C") VALUES (?,?) plus the tail. The key the write returns is reread,
        // appended to rows and made current.
        sql += c.handle().insertTail(m.source.table);
        m.rows.push_back(m.reread(c, m.write(c, sql, changed, std::nullopt, true)));
        m.position = m.rows.size() - 1;
    } else if (!changed.empty()) {
        std::string sets;
        for (const int i : changed) {
            if (!sets.empty()) sets += ',';
            sets += column(i);
            sets += "=?";
        }
        auto& row = m.rows[m.position];
        // Exactly one row must change. Otherwise this raises before the edit is cleared, so the
        // pending values remain.
        if (m.write(c, "UPDATE " + m.source.table + " SET " + sets + " WHERE " + m.key + "=?", changed, row.rowid) != 1)
            raise(errc::NoCurrentRecord, "The row was removed by another user; the change was not saved.");
        // Reread so that values the engine sets, such as defaults or triggers, appear in the row.
        row = m.reread(c, row.rowid);
    }
    m.edit = Impl::Edit::None;
    m.pending.assign(m.columns.size(), std::nullopt);
}

void Recordset::Delete(Affect) {
    Impl& m = *impl_;
    Connection::Impl& c = m.conn();
    if (!m.updatable) raise(errc::NotUpdatable, "The recordset cannot be updated (read-only cursor or lock).");
    // Deleting a row not yet added only cancels it; nothing is written.
    if (m.edit == Impl::Edit::Add) {
        m.edit = Impl::Edit::None;
        m.pending.assign(m.columns.size(), std::nullopt);
        return;
    }
    if (m.position >= m.rows.size() || m.rows[m.position].deleted)
        raise(errc::NoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    auto statement = c.acquire("DELETE FROM " + m.source.table + " WHERE " + m.key + "=?");
    struct Give {
        detail::PreparedStatement& s;
        ~Give() { Connection::Impl::release(s); }
    } give{*statement};
    statement->stmt->bindInteger(0, m.rows[m.position].rowid);
    while (statement->stmt->step()) {}
    // The row stays in rows, marked deleted, so the positions of the other rows do not shift.
    m.rows[m.position].deleted = true;
    m.edit = Impl::Edit::None;
}

// A negative numRows takes every remaining row. The cursor moves past each row it writes. Deleted
// buffered rows are skipped but still count toward numRows. Null values become nullExpr.
std::string Recordset::GetString(StringFormat, int32_t numRows, std::string_view columnDelimiter,
                                 std::string_view rowDelimiter, std::string_view nullExpr) {
    Impl& m = *impl_;
    m.conn();
    std::string out;
    const int count = m.columnCount();
    for (int32_t done = 0; (numRows < 0 || done < numRows) && !m.eof(); ++done) {
        if (!m.buffered || !m.rows[m.position].deleted) {
            for (int i = 0; i < count; ++i) {
                if (i > 0) out += columnDelimiter;
                const com::Variant v = m.value(i);
                if (v.isNull()) out += nullExpr;
                else out += detail::plainText(v);
            }
            out += rowDelimiter;
        }
        if (m.buffered) ++m.position;
        else m.step();
    }
    return out;
}

}  // namespace ado
