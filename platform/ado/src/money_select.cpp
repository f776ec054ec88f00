// The money typer's typing of one SELECT, in phases: its shape read, the names it reads
// resolved, its items typed, then its conditions and terms.
#include <algorithm>
#include <functional>
#include <utility>

#include "com/dispatch.h"
#include "money_typing.h"

namespace ado::detail {

void collectNames(const Typing& c, size_t from, size_t to, std::vector<std::string>& out,
                  std::unordered_set<std::string>& seen) {
    const auto& t = c.t;
    for (size_t i = from; i < to; ++i) {
        if (c.s.opensSubquery(i, to)) {
            i = c.s.match[i];
            continue;
        }
        if (!isName(t[i])) continue;
        if (i > from && t[i - 1].kind == TokenKind::Symbol && t[i - 1].text == ".") continue;
        const size_t next = skipSpace(t, i + 1);
        if (next < to && t[next].kind == TokenKind::Symbol && t[next].text == "(") continue;
        std::string name = t[i].text;
        if (i + 2 < to && t[i + 1].text == "." && isName(t[i + 2])) name += "." + t[i + 2].text;
        if (seen.insert(name).second) out.push_back(std::move(name));
    }
}

namespace {

ColumnKind declaredKind(sqlite3_stmt* probe, int index) {
    const char* declared = sqlite3_column_decltype(probe, index);
    return declared ? columnKindOf(declared) : ColumnKind::Untyped;
}

// A number item of one SELECT of a compound statement whose column is money: in units.
std::string inUnits(const std::string& text, ColumnKind kind) {
    if (!isNumeric(kind)) return text;
    std::string digits = text;
    const bool literal = digits.find_first_not_of("0123456789.-+") == std::string::npos;
    if (literal) {
        // The literal shifted as written, as a comparison does it.
        const size_t dot = digits.find('.');
        std::string whole = digits.substr(0, dot), fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
        std::string sign;
        if (!whole.empty() && (whole[0] == '-' || whole[0] == '+')) {
            if (whole[0] == '-') sign = "-";
            whole.erase(0, 1);
        }
        if (fraction.size() <= 4 && (!whole.empty() || !fraction.empty())) {
            fraction.append(4 - fraction.size(), '0');
            std::string units = whole + fraction;
            units.erase(0, std::min(units.find_first_not_of('0'), units.size() - 1));
            return sign + units;
        }
    }
    return "(" + text + ")*10000";
}

// The names one SELECT reads and their kinds: the columns of its derived tables and of the
// WITH tables it names (the kinds of their items), of its FROM clause's tables (SQLite
// resolves them), and of the statement around it (a correlated subquery).
class SelectScope {
public:
    SelectScope(Typing& c, const SelectShape& shape, const KindOf* outer, bool wantKinds, TypedSelect& result)
        : c_(c), outer_(outer), certain_(result.certain), fromClause_(join(c.t, shape.from.from, shape.from.to)) {
        std::vector<std::string> names;
        std::unordered_set<std::string> seen;
        for (const auto& item : shape.items)
            if (!item.star && (wantKinds || !item.plainName))
                collectNames(c, item.expression.from, item.expression.to, names, seen);
        for (const auto& r : shape.conditions) collectNames(c, r.from, r.to, names, seen);
        for (const auto& r : shape.terms) collectNames(c, r.from, r.to, names, seen);
        readSources(shape, result);
        if (!names.empty()) kinds_ = resolveNames(c.db, names, c.with, fromClause_, certain_);
        asked_.insert(names.begin(), names.end());
        kindOf_ = [this](const std::string& n) { return kindOf(n); };
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

    // A name: a column of a derived table, of the FROM clause's tables, or of the statement around.
    const KindOf& kinds() const { return kindOf_; }
    ColumnKind derivedKind(const std::string& n) const { return derivedItem(n).first; }
    // The item of a derived table that a name stands for: its kind, and the money column
    // under it when it could not be typed.
    std::pair<ColumnKind, std::string> derivedItem(const std::string& n) const {
        const size_t dot = n.find('.');
        const std::string qualifier = dot == std::string::npos ? std::string() : unquoted(n.substr(0, dot));
        const std::string column = unquoted(dot == std::string::npos ? n : n.substr(dot + 1));
        for (const auto& d : derived_) {
            if (!qualifier.empty() && !com::equalsIgnoreCase(qualifier, d.alias)) continue;
            for (size_t i = 0; i < d.typed.names.size() && i < d.typed.items.size(); ++i)
                if (com::equalsIgnoreCase(d.typed.names[i], column))
                    return {d.typed.items[i], i < d.typed.untypedMoney.size() ? d.typed.untypedMoney[i] : ""};
        }
        return {ColumnKind::Untyped, ""};
    }
    // A column of a derived table whose item is money the typer could not type makes whatever
    // [from, to) computes from it as untyped: the money column under it ("" none).
    std::string untypedDerivedIn(size_t from, size_t to) const {
        const KindOf untyped = [this](const std::string& n) {
            return derivedItem(n).second.empty() ? ColumnKind::Untyped : ColumnKind::Currency;
        };
        const std::string n = moneyNameIn(c_.t, from, to, untyped);
        return n.empty() ? n : derivedItem(n).second;
    }
    const std::vector<Derived>& derived() const { return derived_; }

private:
    // The derived tables typed, and the WITH tables named, in the FROM clause's order.
    void readSources(const SelectShape& shape, TypedSelect& result) {
        for (const auto& source : shape.sources) {
            if (source.derived()) {
                Derived d{source.open, source.close, source.alias,
                          typeStatement(c_, source.open + 1, source.close, outer_)};
                if (!d.typed.certain) result.certain = false;
                if (result.refusedColumn.empty()) result.refusedColumn = d.typed.refusedColumn;
                derived_.push_back(std::move(d));
                continue;
            }
            const auto cte = std::find_if(c_.tables.begin(), c_.tables.end(), [&](const Derived& d) {
                return com::equalsIgnoreCase(d.alias, source.table);
            });
            if (cte != c_.tables.end()) derived_.push_back({0, 0, source.alias, cte->typed});
        }
    }
    ColumnKind kindOf(const std::string& n) {
        if (const ColumnKind k = derivedKind(n); k != ColumnKind::Untyped) return k;
        // A name first met in a subquery (a correlated one) is looked up when it is asked for.
        if (asked_.insert(n).second) kinds_.merge(resolveNames(c_.db, {n}, c_.with, fromClause_, certain_));
        if (const auto it = kinds_.find(n); it != kinds_.end()) return it->second;
        return outer_ ? (*outer_)(n) : ColumnKind::Untyped;
    }

    Typing& c_;
    const KindOf* outer_;
    bool& certain_;
    const std::string fromClause_;
    std::vector<Derived> derived_;
    std::map<std::string, ColumnKind> kinds_;
    std::unordered_set<std::string> asked_;
    KindOf kindOf_;
};

// What a SELECT's typing needs beside its shape and scope.
struct SelectTyping {
    Typing& c;
    const SelectShape& shape;
    const SelectScope& scope;
    TypedSelect& result;
    std::vector<Replacement>& pieces;
    SubqueryTyper subquery;
};

// One item of the select list: its kind, its typed text, and the money column under it when
// it holds money it cannot type.
void typeItem(SelectTyping& s, const SelectShape::Item& item, bool wantKinds, bool scaled, bool keepName,
              bool resultColumns) {
    const auto& t = s.c.t;
    const size_t from = item.expression.from, to = item.expression.to;
    std::string text = join(t, from, to);
    const std::string written = text;
    ColumnKind kind = ColumnKind::Untyped;
    std::string untypedMoney;
    if (item.plainName) {
        kind = wantKinds ? s.scope.kinds()(text) : s.scope.derivedKind(text);
        untypedMoney = s.scope.derivedItem(text).second;
    } else if (!item.star) {
        const auto typed = typeExpression(t, from, to, s.scope.kinds(), s.subquery);
        if (typed) {
            kind = typed->kind;
            if (typed->rewrote) text = typed->text;
            if (typed->uncertain) s.result.certain = false;
            // An item's comparison over money that cannot be typed makes the item one.
            untypedMoney = typed->refusedColumn;
        }
        if (kind == ColumnKind::Untyped && untypedMoney.empty()) {
            untypedMoney = moneyNameIn(t, from, to, s.scope.kinds());
            if (untypedMoney.empty() && typed) untypedMoney = typed->untypedMoneyInside;
            if (untypedMoney.empty()) untypedMoney = s.scope.untypedDerivedIn(from, to);
        }
    }
    if (scaled) {
        text = inUnits(text, kind);
        if (keepName && !item.aliased) {  // the name SQLite gave the column as written
            std::string quoted;
            for (const char ch : item.plainName ? unquoted(t[to - 1].text) : written)
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            text += " AS \"" + quoted + "\"";
        }
        kind = ColumnKind::Currency;
    }
    if (text != written) s.pieces.push_back({from, to, text});
    // A caller may read a column of the statement's own that holds untyped money as money
    // itself; inside the statement, such an item is not typed.
    if (resultColumns || untypedMoney.empty()) s.c.mark(from, item.end);
    s.result.items.push_back(kind);
    std::string money = moneyNameIn(t, from, to, s.scope.kinds());
    s.result.itemMoney.push_back(money.empty() && kind == ColumnKind::Currency ? written : std::move(money));
    s.result.bareItems.push_back(com::equalsIgnoreCase(written, "null") || written == "?");
    s.result.untypedMoney.push_back(std::move(untypedMoney));
    s.result.stars.push_back(item.star);
}

// A condition (ON, WHERE, HAVING) or a GROUP BY / ORDER BY term: typed where it holds money,
// and refused where it holds money it cannot type.
void typeClause(SelectTyping& s, const Span& span, bool condition) {
    const auto& t = s.c.t;
    const size_t first = s.c.next(span.from, span.to);
    size_t last = span.to;
    while (last > first && t[last - 1].kind == TokenKind::Space) --last;
    if (first >= last) return;
    const auto typed = typeExpression(t, first, last, s.scope.kinds(), s.subquery);
    if (typed) {
        if (typed->rewrote) s.pieces.push_back({first, last, typed->text});
        if (typed->uncertain) s.result.certain = false;
    }
    std::string refused = typed ? typed->refusedColumn : moneyNameIn(t, first, last, s.scope.kinds());
    if (refused.empty() && typed && !condition && typed->kind == ColumnKind::Untyped)
        refused = moneyNameIn(t, first, last, s.scope.kinds());
    if (refused.empty()) refused = s.scope.untypedDerivedIn(first, last);
    if (s.result.refusedColumn.empty()) s.result.refusedColumn = refused;
    s.c.mark(span.from, span.to);
}

}  // namespace

TypedSelect typeSimple(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns, bool wantKinds,
                       const std::vector<char>* scale, bool name) {
    TypedSelect result(join(c.t, from, to));
    const SelectShape shape = readSelect(c.s, from, to);
    if (!shape.readable) return result;
    for (const auto& item : shape.items) result.names.push_back(item.name);
    SelectScope scope(c, shape, outer, wantKinds, result);
    std::vector<Replacement> pieces;
    SelectTyping typing{c,
                        shape,
                        scope,
                        result,
                        pieces,
                        [&c](size_t f, size_t e, const KindOf& around) {
                            return typeStatement(c, f, e, &around); }};
    for (size_t k = 0; k < shape.items.size(); ++k)
        typeItem(typing, shape.items[k], wantKinds, scale && k < scale->size() && (*scale)[k], name, resultColumns);
    bool derivedRewrote = false;
    for (const auto& d : scope.derived()) {
        if (d.open == d.close || !d.typed.rewrote) continue;
        pieces.push_back({d.open + 1, d.close, d.typed.sql});
        derivedRewrote = true;
    }
    for (const auto& span : shape.conditions) typeClause(typing, span, true);
    for (const auto& span : shape.terms) typeClause(typing, span, false);
    c.mark(shape.syntax);
    result.sql = rebuilt(c, from, to, pieces);
    result.rewrote = !pieces.empty() || derivedRewrote;
    return result;
}

std::map<std::string, ColumnKind> resolveNames(sqlite3* db, const std::vector<std::string>& names,
                                               const std::string& with, const std::string& fromClause, bool& certain) {
    // A probe statement selects the names from the same tables: SQLite does the resolution.
    std::map<std::string, ColumnKind> kinds;
    auto probe = [&](const std::string& list, auto&& onPrepared) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = with + "SELECT " + list + " " + fromClause;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
        if (rc == SQLITE_OK && stmt) onPrepared(stmt);
        else if ((rc & 0xff) != SQLITE_ERROR) certain = false;
        sqlite3_finalize(stmt);
        return stmt != nullptr;
    };
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    const bool all = probe(list, [&](sqlite3_stmt* s) {
        for (size_t i = 0; i < names.size(); ++i) kinds[names[i]] = declaredKind(s, static_cast<int>(i));
    });
    if (!all)  // one of them is no column (an alias, a misspelling): ask for each alone
        for (const auto& n : names) probe(n, [&](sqlite3_stmt* s) { kinds[n] = declaredKind(s, 0); });
    return kinds;
}

}  // namespace ado::detail
