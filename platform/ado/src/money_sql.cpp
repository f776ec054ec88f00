#include "money_sql.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <unordered_set>

#include "com/error.h"
#include "money_typing.h"

namespace ado::detail {

void Typing::mark(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (s.opensSubquery(i, to)) i = s.match[i];
        else reached[i] = 1;
    }
}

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

namespace {

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The column kinds of a compound's SELECTs laid side by side: a column is money when one
// SELECT gives money there and the others numbers or Null (those to be given in units,
// `scale`), and is refused when another gives something else. Whether any is to be scaled.
bool alignCompound(std::vector<TypedSelect>& typed, TypedSelect& result, std::vector<std::vector<char>>& scale) {
    const size_t width = typed[0].items.size();
    const bool aligned = std::all_of(typed.begin(), typed.end(), [&](const TypedSelect& s) {
        return s.items.size() == width && std::none_of(s.stars.begin(), s.stars.end(), [](bool b) { return b; });
    });
    scale.assign(typed.size(), std::vector<char>(width, 0));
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
    return rescale;
}

// A compound statement: each SELECT typed on its own, then again with the items to be given
// in units scaled. The first SELECT names the columns.
TypedSelect typeCompound(Typing& c, size_t from, size_t to, const KindOf* outer, bool resultColumns) {
    const std::vector<CompoundPart> parts = readCompound(c.s, from, to);
    for (size_t p = 0; p + 1 < parts.size(); ++p) c.mark(parts[p].select.to, parts[p].joinTo);
    std::vector<TypedSelect> typed;
    typed.reserve(parts.size());
    const bool wantKinds = parts.size() > 1 || !resultColumns;
    for (const auto& p : parts)
        typed.push_back(typeSimple(c, p.select.from, p.select.to, outer, resultColumns, wantKinds));
    if (parts.size() == 1) return std::move(typed[0]);

    TypedSelect result = typed[0];
    std::vector<std::vector<char>> scale;
    if (alignCompound(typed, result, scale))
        for (size_t p = 0; p < parts.size(); ++p)
            if (std::find(scale[p].begin(), scale[p].end(), 1) != scale[p].end())
                typed[p] = typeSimple(c, parts[p].select.from, parts[p].select.to, outer, resultColumns, wantKinds,
                                      &scale[p], p == 0);
    result.sql.clear();
    result.rewrote = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        const auto& s = typed[p];
        result.sql += s.sql + join(c.t, parts[p].select.to, parts[p].joinTo);
        result.certain = result.certain && s.certain;
        result.rewrote = result.rewrote || s.rewrote;
        if (result.refusedColumn.empty()) result.refusedColumn = s.refusedColumn;
        for (size_t i = 0; i < result.untypedMoney.size() && i < s.untypedMoney.size(); ++i)
            if (result.untypedMoney[i].empty()) result.untypedMoney[i] = s.untypedMoney[i];
    }
    return result;
}

// UPDATE and DELETE: each assignment is typed as the comparison "x = e" (a number set into
// money is scaled to units), and the condition as a SELECT's is.
TypedSelect typeWrite(Typing& c, size_t verb, size_t to) {
    const auto& t = c.t;
    TypedSelect result(join(t, verb, to));
    const WriteShape w = readWrite(t, verb, to);
    if (!w.readable) return result;
    const std::string fromClause = w.update ? "FROM " + join(t, w.table, w.set) : join(t, w.from, w.where);
    std::vector<Span> parts = w.assignments;  // the assignments, then the condition
    if (w.where < w.end) parts.push_back(w.condition);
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
    const WithShape shape = readWith(c.s, with, to);
    TypedSelect result(join(c.t, with, to));
    if (shape.verb >= to) return result;
    const std::string withBefore = c.with;
    const size_t tablesBefore = c.tables.size();
    c.with = join(c.t, with, shape.verb);
    std::vector<Replacement> pieces;
    for (const auto& table : shape.tables) {
        c.mark(table.head.from, table.head.to);
        const size_t close = c.s.match[table.open];
        Derived typed{0, 0, unquoted(c.t[table.name].text), typeStatement(c, table.open + 1, close, outer)};
        if (!table.columns.empty()) {
            typed.typed.names.clear();
            for (const size_t column : table.columns) typed.typed.names.push_back(unquoted(c.t[column].text));
        }
        if (!typed.typed.certain) result.certain = false;
        if (result.refusedColumn.empty()) result.refusedColumn = typed.typed.refusedColumn;
        if (typed.typed.rewrote) pieces.push_back({table.open + 1, close, typed.typed.sql});
        c.tables.push_back(std::move(typed));
    }
    c.mark(with, with + 1);
    TypedSelect body = typeStatement(c, shape.verb, to, outer, resultColumns);
    const std::string head = rebuilt(c, with, shape.verb, pieces);
    body.rewrote = body.rewrote || !pieces.empty();
    body.sql = head + body.sql;
    body.certain = body.certain && result.certain;
    if (body.refusedColumn.empty()) body.refusedColumn = result.refusedColumn;
    c.with = withBefore;
    c.tables.erase(c.tables.begin() + static_cast<std::ptrdiff_t>(tablesBefore), c.tables.end());
    return body;
}

}  // namespace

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

namespace {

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

// The names the typer did not reach (outside the expressions it typed), each column once: a
// money column among them would be read as its units.
std::vector<TypedSelect::Reference> unreachedNames(const Typing& c) {
    const auto& t = c.t;
    std::vector<TypedSelect::Reference> unreached;
    std::unordered_set<std::string> listed;
    for (size_t i = 0; i < t.size(); ++i) {
        if (c.reached[i] || !isName(t[i])) continue;
        const size_t after = skipSpace(t, i + 1);
        if (after < t.size() && (t[after].text == "(" || t[after].text == ".")) continue;
        size_t before = i;
        while (before > 0 && t[before - 1].kind == TokenKind::Space) --before;
        if (before > 0 && isWord(t[before - 1], "as")) continue;
        std::string written = t[i].text;
        if (before > 1 && t[before - 1].text == "." && isName(t[before - 2]))
            written = t[before - 2].text + "." + written;
        std::string column = lowered(unquoted(t[i].text));
        if (listed.insert(column).second) unreached.push_back({std::move(written), std::move(column)});
    }
    return unreached;
}

}  // namespace

TypedSelect typeSelectList(sqlite3* db, const std::string& sql) {
    // The text comes from the translator, which has read it with the same tokenizer.
    const std::vector<Token> t = tokenize(sql);
    const SqlText text(t);
    Typing c{db, text, t, std::vector<char>(t.size(), 0), {}, {}};
    auto work = [&] { return typeStatement(c, 0, t.size(), nullptr, true); };
    // A statement of a few levels is typed here; a deeper one on a stack made for it.
    TypedSelect result = nestingWeight(t) > 200 ? onDeepStack(work) : work();
    result.unreached = unreachedNames(c);
    return result;
}

}  // namespace ado::detail
