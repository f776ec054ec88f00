#include "money_sql.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <cctype>
#include <functional>
#include <map>
#include <unordered_set>

#include "com/dispatch.h"
#include "com/error.h"
#include "money_expression.h"
#include "sql_tokens.h"

namespace ado::detail {

namespace {

struct Item {
    size_t from, to;  // the expression (blanks trimmed)
    size_t itemTo;    // the end of the item, its alias included
    bool star = false;
    bool plainName = false;
    bool aliased = false;  // named with AS
};

// A name without its [brackets] or "quotes".
std::string unquoted(std::string name) {
    if (name.size() >= 2 &&
        ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"')))
        return name.substr(1, name.size() - 2);
    return name;
}

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

ColumnKind declaredKind(sqlite3_stmt* probe, int index) {
    const char* declared = sqlite3_column_decltype(probe, index);
    return declared ? columnKindOf(declared) : ColumnKind::Untyped;
}

// A table the statement reads by a name: a derived table "(SELECT ...) w" or a table of
// the WITH clause; its columns have the kinds of its items.
struct Derived {
    size_t open = 0, close = 0;  // the parentheses of a derived table (0, 0 for a WITH table)
    std::string alias;
    TypedSelect typed;
};

// The statement being typed: its tokens, which of them the typer has typed, and the tables of
// the WITH clause in force.
struct Typing {
    sqlite3* db;
    const std::vector<Token>& t;
    std::vector<size_t> match;  // the parenthesis that pairs with each one
    std::vector<char> reached;  // tokens of expressions typed (or left to the engine rightly)
    std::string with;           // the WITH clause, put before every probe of names
    std::vector<Derived> tables;

    // Whether the token opens a subquery: "(" then SELECT, WITH or VALUES.
    bool opensSubquery(size_t i, size_t to) const {
        if (!(t[i].kind == TokenKind::Symbol && t[i].text == "(")) return false;
        const size_t next = skipSpace(t, i + 1);
        return next < to && (isWord(t[next], "select") || isWord(t[next], "with") || isWord(t[next], "values"));
    }
    // Marks [from, to) typed, but for the subqueries in it: each is typed (and marked) on its own.
    void mark(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (opensSubquery(i, to)) i = match[i];
            else reached[i] = 1;
        }
    }
    size_t next(size_t i, size_t to) const { return std::min(skipSpace(t, i), to); }
};

// The names in an expression that are not functions: "a.TCP", "TCP", "[Name]". Those of a
// subquery are its own (resolved when it is typed).
void collectNames(const Typing& c, size_t from, size_t to, std::vector<std::string>& out,
                  std::unordered_set<std::string>& seen) {
    const auto& t = c.t;
    for (size_t i = from; i < to; ++i) {
        if (c.opensSubquery(i, to)) {
            i = c.match[i];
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

// The declared kinds of the names, as the statement's FROM clause resolves them: a probe
// statement selects them from the same tables (SQLite does the name resolution). A name
// that is no column there (an alias, a name of the statement around) has no entry.
// `certain` turns false when a probe failed for another reason than a name it cannot
// resolve (the schema locked by another writer): the answer holds for this time only.
std::map<std::string, ColumnKind> resolveNames(sqlite3* db, const std::vector<std::string>& names,
                                               const std::string& with, const std::string& fromClause,
                                               bool& certain) {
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

// A piece of the statement's text replaced by its typed form.
struct Replacement {
    size_t from, to;
    std::string text;
};

std::string rebuilt(const Typing& c, size_t from, size_t to, std::vector<Replacement>& pieces) {
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    std::string out;
    size_t done = from;
    for (auto& p : pieces) {
        out += join(c.t, done, p.from);
        out += p.text;
        done = p.to;
    }
    out += join(c.t, done, to);
    return out;
}

TypedSelect typeStatement(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns = false);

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

// One SELECT (no compound): its select list, the conditions of its FROM (ON), WHERE and
// HAVING, its GROUP BY and ORDER BY terms, and its derived tables. `resultColumns`: its items
// are the statement's own columns (a caller may read one the typer cannot type as money
// itself); `scale`: items of a compound's column that is money, to be given in units;
// `name`: items to keep their name when scaled (the compound's first SELECT).
TypedSelect typeSimple(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns, bool wantKinds,
                       const std::vector<char>* scale = nullptr, bool name = false) {
    const auto& t = c.t;
    TypedSelect result(join(t, from, to));
    size_t listFrom = c.next(from, to);
    if (listFrom >= to || !isWord(t[listFrom], "select")) return result;
    const int base = t[listFrom].depth;
    const auto top = [&](size_t k) { return t[k].depth == base; };
    const auto clauseEnd = [&](size_t k) {
        return top(k) && (isWord(t[k], "where") || isWord(t[k], "group") || isWord(t[k], "having") ||
                          isWord(t[k], "order") || isWord(t[k], "limit") || isWord(t[k], "window"));
    };
    c.reached[listFrom] = 1;
    listFrom = c.next(listFrom + 1, to);
    if (listFrom < to && (isWord(t[listFrom], "distinct") || isWord(t[listFrom], "all")))
        listFrom = c.next(listFrom + 1, to);
    size_t listTo = listFrom;
    while (listTo < to && !(top(listTo) && isWord(t[listTo], "from")) && !clauseEnd(listTo)) ++listTo;
    size_t fromTo = listTo;
    while (fromTo < to && !clauseEnd(fromTo)) ++fromTo;

    std::vector<Item> items;
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    for (size_t start = listFrom; start <= listTo;) {
        size_t stop = start;
        while (stop < listTo && !(top(stop) && t[stop].text == ",")) ++stop;
        Item item{c.next(start, stop), stop, stop};
        for (size_t k = item.from; k < stop; ++k)
            if (top(k) && isWord(t[k], "as")) {
                item.to = k;
                item.aliased = true;
            }
        while (item.to > item.from && t[item.to - 1].kind == TokenKind::Space) --item.to;
        if (item.from >= item.to) return result;
        const size_t n = item.to - item.from;
        const Token& last = t[item.to - 1];
        item.star = last.text == "*" && (n == 1 || (n == 3 && t[item.from + 1].text == "."));
        item.plainName = isName(t[item.from]) && (n == 1 || (n == 3 && t[item.from + 1].text == "." && isName(last)));
        // The name the item yields: its alias, or a plain name's column.
        std::string yielded = item.plainName ? last.text : std::string();
        if (item.to < item.itemTo) {
            const size_t alias = c.next(c.next(item.to, stop) + 1, stop);
            if (alias < item.itemTo && isName(t[alias])) yielded = t[alias].text;
        }
        result.names.push_back(unquoted(yielded));
        if (!item.star && (wantKinds || !item.plainName)) collectNames(c, item.from, item.to, names, seen);
        items.push_back(item);
        start = stop + 1;
    }

    // Conditions: ON in the FROM clause, WHERE and HAVING. Terms: GROUP BY and ORDER BY.
    struct Range {
        size_t from, to;
    };
    std::vector<Range> conditions, terms;
    std::vector<Derived> derived;
    for (size_t k = listTo; k < fromTo; ++k) {
        if (c.opensSubquery(k, fromTo)) {
            const size_t close = c.match[k];
            size_t alias = c.next(close + 1, fromTo);
            if (alias < fromTo && isWord(t[alias], "as")) alias = c.next(alias + 1, fromTo);
            Derived d{k, close, alias < fromTo && isName(t[alias]) ? unquoted(t[alias].text) : std::string(),
                      typeStatement(c, k + 1, close, outer)};
            if (!d.typed.certain) result.certain = false;
            if (result.refusedColumn.empty()) result.refusedColumn = d.typed.refusedColumn;
            derived.push_back(std::move(d));
            k = close;
            continue;
        }
        if (isWord(t[k], "using")) {  // the same column of two tables, equal in units as in amounts
            const size_t open = c.next(k + 1, fromTo);
            if (open < fromTo && t[open].text == "(") {
                c.mark(k, c.match[open] + 1);
                k = c.match[open];
            }
            continue;
        }
        if (isName(t[k])) {  // a table of the WITH clause, under its alias or its own name
            const std::string table = unquoted(t[k].text);
            const auto cte = std::find_if(c.tables.begin(), c.tables.end(),
                                          [&](const Derived& d) { return com::equalsIgnoreCase(d.alias, table); });
            const size_t previous = k > listTo ? k - 1 : k;
            if (cte != c.tables.end() && t[previous].text != ".") {
                size_t alias = c.next(k + 1, fromTo);
                if (alias < fromTo && isWord(t[alias], "as")) alias = c.next(alias + 1, fromTo);
                const bool aliased = alias < fromTo && isName(t[alias]) && !isWord(t[alias], "inner") &&
                                     !isWord(t[alias], "left") && !isWord(t[alias], "cross") &&
                                     !isWord(t[alias], "natural") && !isWord(t[alias], "join") &&
                                     !isWord(t[alias], "full") && !isWord(t[alias], "right");
                derived.push_back({0, 0, aliased ? unquoted(t[alias].text) : table, cte->typed});
            }
        }
        if (!isWord(t[k], "on")) continue;
        const int depth = t[k].depth;
        size_t end = k + 1;
        for (; end < fromTo; ++end) {
            if (c.opensSubquery(end, fromTo)) {
                end = c.match[end];
                continue;
            }
            if (t[end].depth < depth) break;
            if (t[end].depth == depth &&
                (t[end].text == "," || isWord(t[end], "join") || isWord(t[end], "inner") || isWord(t[end], "left") ||
                 isWord(t[end], "right") || isWord(t[end], "full") || isWord(t[end], "cross") ||
                 isWord(t[end], "natural") || isWord(t[end], "on")))
                break;
        }
        conditions.push_back({k + 1, end});
        c.reached[k] = 1;
        k = end - 1;
    }
    for (size_t k = fromTo; k < to;) {
        const bool condition = top(k) && (isWord(t[k], "where") || isWord(t[k], "having"));
        const bool byTerms = top(k) && (isWord(t[k], "group") || isWord(t[k], "order"));
        if (!condition && !byTerms) {
            ++k;
            continue;
        }
        c.reached[k] = 1;
        size_t start = k + 1;
        if (byTerms) {
            start = c.next(start, to);
            if (start < to && isWord(t[start], "by")) c.reached[start++] = 1;
        }
        size_t end = start;
        while (end < to && !clauseEnd(end)) ++end;
        if (condition) {
            conditions.push_back({start, end});
        } else {
            // Each term, less its ASC / DESC / NULLS FIRST / COLLATE.
            for (size_t s = start; s <= end;) {
                size_t stop = s;
                while (stop < end && !(top(stop) && t[stop].text == ",")) ++stop;
                size_t termTo = s;
                while (termTo < stop && !(top(termTo) && (isWord(t[termTo], "asc") || isWord(t[termTo], "desc") ||
                                                          isWord(t[termTo], "nulls") || isWord(t[termTo], "collate"))))
                    ++termTo;
                terms.push_back({s, termTo});
                c.mark(termTo, stop);
                if (stop < end) c.reached[stop] = 1;
                s = stop + 1;
            }
        }
        k = end;
    }
    for (const auto& r : conditions) collectNames(c, r.from, r.to, names, seen);
    for (const auto& r : terms) collectNames(c, r.from, r.to, names, seen);
    c.mark(listTo, std::min(listTo + 1, fromTo));  // FROM

    const std::string fromClause = join(t, listTo, fromTo);
    auto kinds = names.empty() ? std::map<std::string, ColumnKind>{}
                               : resolveNames(c.db, names, c.with, fromClause, result.certain);
    // A name first met in a subquery (a correlated one) is looked up when it is asked for.
    std::unordered_set<std::string> asked(names.begin(), names.end());
    const auto known = [&](const std::string& n) {
        if (asked.insert(n).second) kinds.merge(resolveNames(c.db, {n}, c.with, fromClause, result.certain));
        return kinds.find(n);
    };
    // The item of a derived table that a name stands for: its kind, and the money column
    // under it when it could not be typed.
    const auto derivedItem = [&](const std::string& n) -> std::pair<ColumnKind, std::string> {
        const size_t dot = n.find('.');
        const std::string qualifier = dot == std::string::npos ? std::string() : unquoted(n.substr(0, dot));
        const std::string column = unquoted(dot == std::string::npos ? n : n.substr(dot + 1));
        for (const auto& d : derived) {
            if (!qualifier.empty() && !com::equalsIgnoreCase(qualifier, d.alias)) continue;
            for (size_t i = 0; i < d.typed.names.size() && i < d.typed.items.size(); ++i)
                if (com::equalsIgnoreCase(d.typed.names[i], column))
                    return {d.typed.items[i], i < d.typed.untypedMoney.size() ? d.typed.untypedMoney[i] : ""};
        }
        return {ColumnKind::Untyped, ""};
    };
    const auto derivedKind = [&](const std::string& n) { return derivedItem(n).first; };
    // A column of a derived table whose item is money the typer could not type: whatever the
    // outer statement computes from it is as untyped; named by the money column under it.
    const KindOf untypedDerived = [&](const std::string& n) {
        return derivedItem(n).second.empty() ? ColumnKind::Untyped : ColumnKind::Currency;
    };
    const auto untypedDerivedIn = [&](size_t f, size_t e) {
        const std::string n = moneyNameIn(t, f, e, untypedDerived);
        return n.empty() ? n : derivedItem(n).second;
    };
    // A name: a column of a derived table, of the FROM clause's tables, or of the statement
    // around (a correlated subquery).
    const KindOf kindOf = [&](const std::string& n) {
        if (const ColumnKind k = derivedKind(n); k != ColumnKind::Untyped) return k;
        const auto it = known(n);
        if (it != kinds.end()) return it->second;
        return outer ? (*outer)(n) : ColumnKind::Untyped;
    };
    const SubqueryTyper subquery = [&c](size_t f, size_t e, const KindOf& around) {
        return typeStatement(c, f, e, &around);
    };

    std::vector<Replacement> pieces;
    for (size_t k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        std::string text = join(t, item.from, item.to);
        const std::string written = text;
        ColumnKind kind = ColumnKind::Untyped;
        std::string untypedMoney;
        if (item.plainName) {
            kind = wantKinds ? kindOf(text) : derivedKind(text);
            untypedMoney = derivedItem(text).second;
        } else if (!item.star) {
            const auto typed = typeExpression(t, item.from, item.to, kindOf, subquery);
            if (typed) {
                kind = typed->kind;
                if (typed->rewrote) text = typed->text;
                if (typed->uncertain) result.certain = false;
                // An item's comparison over money that cannot be typed makes the item one.
                untypedMoney = typed->refusedColumn;
            }
            if (kind == ColumnKind::Untyped && untypedMoney.empty()) {
                untypedMoney = moneyNameIn(t, item.from, item.to, kindOf);
                if (untypedMoney.empty() && typed) untypedMoney = typed->untypedMoneyInside;
                if (untypedMoney.empty()) untypedMoney = untypedDerivedIn(item.from, item.to);
            }
        }
        if (scale && k < scale->size() && (*scale)[k]) {
            text = inUnits(text, kind);
            if (name && !item.aliased) {  // the name SQLite gave the column as written
                std::string quoted;
                for (const char ch : item.plainName ? unquoted(t[item.to - 1].text) : written)
                    quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                text += " AS \"" + quoted + "\"";
            }
            kind = ColumnKind::Currency;
        }
        if (text != written) pieces.push_back({item.from, item.to, text});
        // A caller may read a column of the statement's own that holds untyped money as money
        // itself; inside the statement, such an item is not typed.
        if (resultColumns || untypedMoney.empty()) c.mark(item.from, item.itemTo);
        if (k + 1 < items.size()) c.reached[item.itemTo] = 1;
        result.items.push_back(kind);
        std::string money = moneyNameIn(t, item.from, item.to, kindOf);
        result.itemMoney.push_back(money.empty() && kind == ColumnKind::Currency ? written : std::move(money));
        result.bareItems.push_back(com::equalsIgnoreCase(written, "null") || written == "?");
        result.untypedMoney.push_back(std::move(untypedMoney));
        result.stars.push_back(item.star);
    }
    for (const auto& d : derived) {
        if (d.open == d.close) continue;
        if (d.typed.rewrote) pieces.push_back({d.open + 1, d.close, d.typed.sql});
    }
    const auto typeRange = [&](const Range& r, bool condition) {
        const size_t first = c.next(r.from, r.to);
        size_t last = r.to;
        while (last > first && t[last - 1].kind == TokenKind::Space) --last;
        if (first >= last) return;
        const auto typed = typeExpression(t, first, last, kindOf, subquery);
        if (typed) {
            if (typed->rewrote) pieces.push_back({first, last, typed->text});
            if (typed->uncertain) result.certain = false;
        }
        std::string refused = typed ? typed->refusedColumn : moneyNameIn(t, first, last, kindOf);
        if (refused.empty() && typed && !condition && typed->kind == ColumnKind::Untyped)
            refused = moneyNameIn(t, first, last, kindOf);
        if (refused.empty()) refused = untypedDerivedIn(first, last);
        if (result.refusedColumn.empty()) result.refusedColumn = refused;
        c.mark(r.from, r.to);
    };
    for (const auto& r : conditions) typeRange(r, true);
    for (const auto& r : terms) typeRange(r, false);
    result.sql = rebuilt(c, from, to, pieces);
    result.rewrote = !pieces.empty() || std::any_of(derived.begin(), derived.end(), [](const Derived& d) {
                         return d.open != d.close && d.typed.rewrote;
                     });
    return result;
}

// A compound statement: each SELECT typed on its own; a column is money when one SELECT gives
// money there and the others numbers or Null (those then in units), and is refused when
// another gives something else. The first SELECT names the columns.
TypedSelect typeCompound(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns) {
    const auto& t = c.t;
    const int base = t[c.next(from, to)].depth;
    struct Part {
        size_t from, to;   // the SELECT
        size_t joinTo;     // the end of the operator after it
    };
    std::vector<Part> parts;
    size_t start = from;
    for (size_t k = from; k < to; ++k) {
        if (t[k].depth != base || !(isWord(t[k], "union") || isWord(t[k], "except") || isWord(t[k], "intersect")))
            continue;
        size_t next = c.next(k + 1, to);
        if (next < to && isWord(t[next], "all")) next = c.next(next + 1, to);
        c.mark(k, next);
        parts.push_back({start, k, next});
        start = next;
        k = next - 1;
    }
    parts.push_back({start, to, to});
    std::vector<TypedSelect> typed;
    typed.reserve(parts.size());
    const bool wantKinds = parts.size() > 1 || !resultColumns;
    for (const auto& p : parts) typed.push_back(typeSimple(c, p.from, p.to, outer, resultColumns, wantKinds));
    if (parts.size() == 1) return std::move(typed[0]);

    TypedSelect result = typed[0];
    const size_t width = typed[0].items.size();
    const bool aligned = std::all_of(typed.begin(), typed.end(), [&](const TypedSelect& s) {
        return s.items.size() == width && std::none_of(s.stars.begin(), s.stars.end(), [](bool b) { return b; });
    });
    std::vector<std::vector<char>> scale(parts.size(), std::vector<char>(width, 0));
    bool rescale = false;
    for (size_t col = 0; aligned && col < width; ++col) {
        const auto money = std::find_if(typed.begin(), typed.end(),
                                        [&](const TypedSelect& s) { return s.items[col] == ColumnKind::Currency; });
        if (money == typed.end()) continue;
        result.items[col] = ColumnKind::Currency;
        for (size_t p = 0; p < typed.size(); ++p) {
            const ColumnKind k = typed[p].items[col];
            if (k == ColumnKind::Currency) continue;
            if (isNumeric(k)) {
                scale[p][col] = 1;
                rescale = true;
            } else if (!typed[p].bareItems[col] && result.refusedColumn.empty()) {
                result.refusedColumn = money->itemMoney[col];
            }
        }
    }
    if (rescale)
        for (size_t p = 0; p < parts.size(); ++p)
            if (std::find(scale[p].begin(), scale[p].end(), 1) != scale[p].end())
                typed[p] = typeSimple(c, parts[p].from, parts[p].to, outer, resultColumns, wantKinds, &scale[p], p == 0);
    result.sql.clear();
    result.rewrote = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto& s = typed[p];
        result.sql += s.sql + join(t, parts[p].to, parts[p].joinTo);
        result.certain = result.certain && s.certain;
        result.rewrote = result.rewrote || s.rewrote;
        if (result.refusedColumn.empty()) result.refusedColumn = s.refusedColumn;
        for (size_t i = 0; i < result.untypedMoney.size() && i < s.untypedMoney.size(); ++i)
            if (result.untypedMoney[i].empty()) result.untypedMoney[i] = s.untypedMoney[i];
    }
    return result;
}

// UPDATE T [AS a] SET x = e, ... [WHERE c] and DELETE FROM T [AS a] [WHERE c]: each
// assignment is typed as the comparison "x = e" (a number set into money is scaled to
// units), and the condition as a SELECT's is.
TypedSelect typeWrite(Typing& c, size_t verb, size_t to) {
    const auto& t = c.t;
    TypedSelect result(join(t, verb, to));
    const auto findAtTop = [&](size_t f, size_t e, std::string_view word) {
        while (f < e && !(t[f].depth == t[verb].depth && isWord(t[f], word))) ++f;
        return f;
    };
    const bool update = isWord(t[verb], "update");
    size_t end = to;
    for (const char* w : {"returning", "order", "limit"}) end = std::min(end, findAtTop(verb, to, w));
    const size_t where = findAtTop(verb, end, "where");
    const size_t set = update ? findAtTop(verb, where, "set") : where;
    size_t table = c.next(verb + 1, to);
    if (update && table < set && isWord(t[table], "or")) table = c.next(c.next(table + 1, to) + 1, to);
    if (!update && (table >= where || !isWord(t[table], "from"))) return result;
    if (update && set >= where) return result;
    const std::string fromClause = update ? "FROM " + join(t, table, set) : join(t, table, where);

    std::vector<std::pair<size_t, size_t>> parts;  // the assignments, then the condition
    for (size_t k = set + 1; update && k < where;) {
        size_t stop = k;
        while (stop < where && !(t[stop].depth == t[verb].depth && t[stop].text == ",")) ++stop;
        parts.emplace_back(k, stop);
        k = stop + 1;
    }
    if (where < end) parts.emplace_back(where + 1, end);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto& [f, e] : parts) collectNames(c, f, e, names, seen);
    if (names.empty()) return result;
    const auto kinds = resolveNames(c.db, names, c.with, fromClause, result.certain);
    const KindOf kindOf = [&](const std::string& n) {
        const auto it = kinds.find(n);
        return it == kinds.end() ? ColumnKind::Untyped : it->second;
    };
    const SubqueryTyper subquery = [&c](size_t f, size_t e, const KindOf& around) {
        return typeStatement(c, f, e, &around);
    };
    std::vector<Replacement> pieces;
    for (const auto& [f, e] : parts) {
        size_t first = c.next(f, e), last = e;
        while (last > first && t[last - 1].kind == TokenKind::Space) --last;
        const auto typed = typeExpression(t, first, last, kindOf, subquery);
        if (result.refusedColumn.empty())
            result.refusedColumn = typed ? typed->refusedColumn : moneyNameIn(t, first, last, kindOf);
        c.mark(f, e);
        if (!typed || !typed->rewrote) continue;
        if (typed->uncertain) result.certain = false;
        pieces.push_back({first, last, typed->text});
    }
    result.rewrote = !pieces.empty();
    result.sql = rebuilt(c, verb, to, pieces);
    return result;
}

// A WITH clause: each of its tables typed as a statement (their columns then have the kinds
// of their items), then the statement after it, which reads them.
TypedSelect typeWith(Typing& c, size_t with, size_t to, const KindOf* outer, bool resultColumns) {
    const auto& t = c.t;
    const std::string withBefore = c.with;
    const size_t tablesBefore = c.tables.size();
    size_t k = c.next(with + 1, to);
    if (k < to && isWord(t[k], "recursive")) k = c.next(k + 1, to);
    // The statement after the clause: the first SELECT, VALUES or writing verb at its level.
    size_t main = k;
    while (main < to && !(t[main].depth == t[with].depth &&
                          (isWord(t[main], "select") || isWord(t[main], "values") || isWord(t[main], "update") ||
                           isWord(t[main], "delete") || isWord(t[main], "insert") || isWord(t[main], "replace"))))
        ++main;
    TypedSelect result(join(t, with, to));
    if (main >= to) return result;
    c.with = join(t, with, main);
    std::vector<Replacement> pieces;
    while (k < main && isName(t[k])) {
        const std::string name = unquoted(t[k].text);
        size_t next = c.next(k + 1, main);
        std::vector<std::string> columns;
        if (next < main && t[next].text == "(") {
            for (size_t i = next + 1; i < c.match[next]; ++i)
                if (isName(t[i])) columns.push_back(unquoted(t[i].text));
            next = c.next(c.match[next] + 1, main);
        }
        if (next < main && isWord(t[next], "as")) next = c.next(next + 1, main);
        if (next < main && isWord(t[next], "not")) next = c.next(next + 1, main);
        if (next < main && isWord(t[next], "materialized")) next = c.next(next + 1, main);
        if (next >= main || !c.opensSubquery(next, main)) break;
        c.mark(k, next);
        const size_t close = c.match[next];
        Derived table{0, 0, name, typeStatement(c, next + 1, close, outer)};
        if (!columns.empty()) table.typed.names = columns;
        if (!table.typed.certain) result.certain = false;
        if (result.refusedColumn.empty()) result.refusedColumn = table.typed.refusedColumn;
        if (table.typed.rewrote) pieces.push_back({next + 1, close, table.typed.sql});
        c.tables.push_back(std::move(table));
        k = c.next(close + 1, main);
        if (k < main && t[k].text == ",") k = c.next(k + 1, main);
    }
    c.mark(with, with + 1);
    for (size_t i = with + 1; i < main; ++i)  // RECURSIVE, the commas between the tables
        if (t[i].depth == t[with].depth && !c.reached[i] && !isName(t[i])) c.reached[i] = 1;
    TypedSelect body = typeStatement(c, main, to, outer, resultColumns);
    const std::string head = rebuilt(c, with, main, pieces);
    body.rewrote = body.rewrote || !pieces.empty();
    body.sql = head + body.sql;
    body.certain = body.certain && result.certain;
    if (body.refusedColumn.empty()) body.refusedColumn = result.refusedColumn;
    c.with = withBefore;
    c.tables.erase(c.tables.begin() + static_cast<long>(tablesBefore), c.tables.end());
    return body;
}

TypedSelect typeStatement(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns) {
    const NestingLevel level;
    const size_t first = c.next(from, to);
    TypedSelect typed(join(c.t, from, to));
    if (first >= to) return typed;
    if (isWord(c.t[first], "with")) typed = typeWith(c, first, to, outer, resultColumns);
    else if (isWord(c.t[first], "update") || isWord(c.t[first], "delete")) typed = typeWrite(c, first, to);
    else if (isWord(c.t[first], "select")) typed = typeCompound(c, first, to, outer, resultColumns);
    else return typed;
    if (first > from) typed.sql = join(c.t, from, first) + typed.sql;
    return typed;
}

// How deep the typer's reading may go on the statement: its parentheses' depth plus the
// signs, NOTs and CASEs that nest without them (an upper bound).
int nestingWeight(const std::vector<Token>& t) {
    int deepest = 0, nested = 0;
    for (const Token& token : t) {
        deepest = std::max(deepest, token.depth);
        if ((token.kind == TokenKind::Symbol && (token.text == "-" || token.text == "+")) || isWord(token, "not") ||
            isWord(token, "case"))
            ++nested;
    }
    return deepest + nested;
}

// Runs `work` on a thread of its own whose stack holds MaxNesting levels of the typer (a
// statement nested deeper is refused before the stack can run out), handing back its result
// or its exception. The stack is only reserved: the pages the typer does not reach cost nothing.
template <class Work>
TypedSelect onDeepStack(Work& work) {
    struct Job {
        Work* work;
        std::optional<TypedSelect> result;
        std::exception_ptr error;
    } job{&work, std::nullopt, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{1} << 29);
    pthread_t thread;
    const auto body = [](void* p) -> void* {
        auto& j = *static_cast<Job*>(p);
        try {
            j.result.emplace((*j.work)());
        } catch (...) {
            j.error = std::current_exception();
        }
        return nullptr;
    };
    const int started = pthread_create(&thread, &attributes, body, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) refuseBeyondLimits();
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
    return std::move(*job.result);
}

}  // namespace

TypedSelect typeSelectList(sqlite3* db, const std::string& sql) {
    // The text comes from the translator, which has read it with the same tokenizer.
    const std::vector<Token> t = tokenize(sql);
    Typing c{db, t, matchParentheses(t), std::vector<char>(t.size(), 0), {}, {}};
    auto work = [&] { return typeStatement(c, 0, t.size(), nullptr, true); };
    // A statement of a few levels is typed here; a deeper one on a stack made for it.
    TypedSelect result = nestingWeight(t) > 200 ? onDeepStack(work) : work();
    // The names the typer did not reach (outside the expressions it typed): a money column
    // among them would be read as its units.
    std::unordered_set<std::string> listed;
    for (size_t i = 0; i < t.size(); ++i) {
        if (c.reached[i] || !isName(t[i])) continue;
        const size_t next = skipSpace(t, i + 1);
        if (next < t.size() && (t[next].text == "(" || t[next].text == ".")) continue;
        size_t before = i;
        while (before > 0 && t[before - 1].kind == TokenKind::Space) --before;
        if (before > 0 && isWord(t[before - 1], "as")) continue;
        std::string written = t[i].text;
        if (before > 1 && t[before - 1].text == "." && isName(t[before - 2]))
            written = t[before - 2].text + "." + written;
        std::string column = lowered(unquoted(t[i].text));
        if (listed.insert(column).second) result.unreached.push_back({std::move(written), std::move(column)});
    }
    return result;
}

}  // namespace ado::detail
