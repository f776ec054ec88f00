// A statement is prepared only when every money column it reads is one the typer has typed.
#include <algorithm>
#include <cctype>

#include "ado/error.h"
#include "money_sql.h"
#include "read_guard.h"

namespace ado::detail {

namespace {

// The per-item values of a select list laid on the statement's `count` result columns: items
// before the first star at the start, those after the last star at the end; `fallback`
// where a star's columns stand or the items cannot be matched.
template <class T>
std::vector<T> onColumns(const std::vector<T>& perItem, const std::vector<bool>& stars, int count, const T& fallback) {
    const auto n = static_cast<int>(perItem.size());
    std::vector<T> out(static_cast<size_t>(count > 0 ? count : 0), fallback);
    const auto first = std::find(stars.begin(), stars.end(), true);
    const int before = static_cast<int>(first - stars.begin());
    const int after =
        first == stars.end() ? 0 : static_cast<int>(stars.rend() - std::find(stars.rbegin(), stars.rend(), true));
    if (first == stars.end() && n != count) return out;
    if (first != stars.end() && n - 1 > count) return out;
    for (int i = 0; i < before && i < count; ++i) out[static_cast<size_t>(i)] = perItem[static_cast<size_t>(i)];
    for (int i = after; first != stars.end() && i < n; ++i)
        out[static_cast<size_t>(count - (n - i))] = perItem[static_cast<size_t>(i)];
    return out;
}

// The columns a statement reads while it is prepared, the guard of a reading connection
// still deciding what it may do.
struct ReadColumns {
    bool guarded;
    std::vector<std::pair<std::string, std::string>> reads;  // table, column

    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* inner) {
        auto& r = *static_cast<ReadColumns*>(self);
        if (action == SQLITE_READ && first && second && *second) r.reads.emplace_back(first, second);
        return r.guarded ? guardAuthorizer(nullptr, action, first, second, database, inner) : SQLITE_OK;
    }
};

// Collects the reads for as long as it lives; then the connection's own authorizer again.
class Collecting {
public:
    Collecting(sqlite3* db, ReadColumns& columns) : db_(db), guarded_(columns.guarded) {
        sqlite3_set_authorizer(db, &ReadColumns::authorize, &columns);
    }
    ~Collecting() { sqlite3_set_authorizer(db_, guarded_ ? guardAuthorizer : nullptr, nullptr); }
    Collecting(const Collecting&) = delete;
    Collecting& operator=(const Collecting&) = delete;

private:
    sqlite3* db_;
    bool guarded_;
};

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::vector<ColumnKind> TypedSelect::columnKinds(int count) const {
    std::vector<ColumnKind> kinds = items;
    for (size_t i = 0; i < kinds.size() && i < untypedMoney.size(); ++i)
        if (!untypedMoney[i].empty()) kinds[i] = ColumnKind::Currency;
    return onColumns(kinds, stars, count, ColumnKind::Untyped);
}

std::vector<std::string> TypedSelect::columnMoney(int count) const {
    return onColumns(untypedMoney, stars, count, std::string());
}

std::string literalShape(std::string_view sql) {
    std::string shape;
    shape.reserve(sql.size());
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !isNameChar(sql[i - 1]))) {
            while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
            shape += '#';
        } else {
            shape += c;
            ++i;
        }
    }
    return shape;
}

TypedStatement prepareTyped(sqlite3* db, const std::string& sql, std::unordered_set<std::string>& untypedShapes,
                            bool readOnly) {
    if (readOnly && !isReadStatement(sql))
        raise(errc::NotAllowed, "The statement was refused: the connection only reads (" + sql + ").");
    std::string shape = literalShape(sql);
    const bool known = untypedShapes.contains(shape);
    TypedSelect typed = known ? TypedSelect(sql) : typeSelectList(db, sql);
    if (!typed.refusedColumn.empty()) raise(errc::UntypedMoney, text::untypedMoney(typed.refusedColumn));
    ReadColumns columns{readOnly, {}};
    StmtHandle stmt;
    {
        const Collecting collecting(db, columns);
        stmt = prepare(db, typed.sql, true);
    }
    // Each money column read must be one the typer has reached wherever the statement names it.
    bool readsMoney = false;
    std::unordered_set<std::string> checked;
    for (const auto& [table, column] : columns.reads) {
        std::string name = lowered(column);
        if (!checked.insert(table + "." + name).second) continue;
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &declared, nullptr, nullptr,
                                          nullptr, nullptr) != SQLITE_OK ||
            !declared || columnKindOf(declared) != ColumnKind::Currency)
            continue;
        readsMoney = true;
        const auto untyped = std::find_if(typed.unreached.begin(), typed.unreached.end(),
                                          [&](const TypedSelect::Reference& r) { return r.column == name; });
        if (untyped != typed.unreached.end()) raise(errc::UntypedMoney, text::untypedMoney(untyped->written));
    }
    const bool untouched = !typed.rewrote && std::none_of(typed.items.begin(), typed.items.end(), [](ColumnKind k) {
        return k == ColumnKind::Currency;
    }) && std::all_of(typed.untypedMoney.begin(), typed.untypedMoney.end(), [](const std::string& c) {
        return c.empty();
    }) && (typed.unreached.empty() || !readsMoney);
    if (!known && untouched && typed.certain && untypedShapes.size() < 1024) untypedShapes.insert(std::move(shape));
    return {std::move(stmt), std::move(typed)};
}

}  // namespace ado::detail
