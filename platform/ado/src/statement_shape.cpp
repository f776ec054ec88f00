/*
 * Reads the shape of a tokenized statement without a full parse. It finds the verb after a WITH, a
 * WITH's tables, the parts of a compound SELECT, a SELECT's list items, FROM sources, conditions
 * and by-terms, and an UPDATE's or DELETE's parts. Every result is a span or index into the token
 * vector that tokenize produced. SqlText's depths and matched parentheses keep each scan at one
 * nesting level, and step jumps over a parenthesized group whole. The `syntax` spans collect
 * tokens that are SQL's own words and punctuation rather than expressions, and `readable` is set
 * only once a shape has been read through.
 */
#include "statement_shape.h"

#include <algorithm>

namespace ado::detail {

namespace {

bool isSymbol(const Token& t, std::string_view text) { return t.kind == TokenKind::Symbol && t.text == text; }

}  // namespace

// Strips one pair of [] or "" only: "[Name]" gives "Name", while "[" or "a]" stay as they are.
std::string unquoted(const std::string& name) {
    if (name.size() >= 2 &&
        ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"')))
        return name.substr(1, name.size() - 2);
    return name;
}

// A "(" opens a subquery only when its first non-blank token inside is SELECT, WITH or VALUES, so
// "(a JOIN b)" does not.
bool SqlText::opensSubquery(size_t i, size_t to) const {
    if (!isSymbol(t[i], "(")) return false;
    const size_t after = skipSpace(t, i + 1);
    return after < to && (isWord(t[after], "select") || isWord(t[after], "with") || isWord(t[after], "values"));
}

// Clamped to `to`, so a scan never leaves the range it was given.
size_t SqlText::next(size_t i, size_t to) const { return std::min(skipSpace(t, i), to); }

// From a "(" the scan jumps past its ")", so callers see only the tokens of their own level.
size_t SqlText::step(size_t i) const { return isSymbol(t[i], "(") && match[i] < t.size() ? match[i] + 1 : i + 1; }

// Steps over the parenthesized bodies of the WITH's tables. A token shallower than the WITH means
// its group has closed. Example: in WITH x AS (SELECT 1) DELETE FROM t, the inner SELECT is
// skipped and DELETE is returned.
size_t SqlText::verbAfter(size_t with, size_t to) const {
    for (size_t k = with + 1; k < to; k = step(k)) {
        if (t[k].depth < t[with].depth) return to;
        if (plays(t[k], Role::Verb)) return k;
    }
    return to;
}

// True for SELECT or VALUES, directly or after a WITH; WITH x AS (...) UPDATE ... and an empty
// token list are not queries.
bool isQuery(const std::vector<Token>& t) {
    const SqlText text(t);
    size_t verb = text.next(0, t.size());
    if (verb < t.size() && isWord(t[verb], "with")) verb = text.verbAfter(verb, t.size());
    return verb < t.size() && (isWord(t[verb], "select") || isWord(t[verb], "values"));
}

// Each table is a name, an optional column list, optional AS / NOT / MATERIALIZED, then a subquery
// in parentheses; head spans from the name up to that "(".
WithShape readWith(const SqlText& s, size_t with, size_t to) {
    const auto& t = s.t;
    WithShape shape{{}, s.verbAfter(with, to)};
    const size_t verb = shape.verb;
    size_t k = s.next(with + 1, to);
    if (k < to && isWord(t[k], "recursive")) k = s.next(k + 1, to);
    while (k < verb && isName(t[k])) {
        WithShape::Table table{k, {}, 0, {}};
        size_t next = s.next(k + 1, verb);
        if (next < verb && isSymbol(t[next], "(")) {
            for (size_t i = next + 1; i < s.match[next]; ++i)
                if (isName(t[i])) table.columns.push_back(i);
            next = s.next(s.match[next] + 1, verb);
        }
        // The words are taken in this order, at most once each, so "AS NOT MATERIALIZED" and "AS
        // MATERIALIZED" both pass.
        for (const char* word : {"as", "not", "materialized"})
            if (next < verb && isWord(t[next], word)) next = s.next(next + 1, verb);
        // Anything else ends the list, keeping the tables read so far.
        if (next >= verb || !s.opensSubquery(next, verb)) break;
        table.open = next;
        table.head = {k, next};
        shape.tables.push_back(std::move(table));
        k = s.next(s.match[next] + 1, verb);
        if (k < verb && isSymbol(t[k], ",")) k = s.next(k + 1, verb);
    }
    return shape;
}

// Splits at UNION, EXCEPT or INTERSECT at the depth of the first non-blank token. Each part holds
// its span and the index where the next part begins, after any ALL. For "SELECT a UNION ALL SELECT
// b", the first part runs up to UNION and points at the second SELECT; the last part points at
// `to`.
std::vector<CompoundPart> readCompound(const SqlText& s, size_t from, size_t to) {
    const auto& t = s.t;
    const int base = t[s.next(from, to)].depth;
    std::vector<CompoundPart> parts;
    size_t start = from;
    for (size_t k = from; k < to; k = s.step(k)) {
        if (t[k].depth != base || !plays(t[k], Role::Compound)) continue;
        size_t next = s.next(k + 1, to);
        if (next < to && isWord(t[next], "all")) next = s.next(next + 1, to);
        parts.push_back({{start, k}, next});
        start = next;
        // step from next - 1 resumes the loop at `next`.
        k = next - 1;
    }
    parts.push_back({{start, to}, to});
    return parts;
}

namespace {

// The reading of one SELECT, clause by clause.
class SelectReader {
public:
    SelectReader(const SqlText& s, size_t from, size_t to) : s_(s), t_(s.t), to_(to) {
        shape_.select = s.next(from, to);
    }

    SelectShape read() {
        // Anything but SELECT, such as VALUES, comes back with readable false.
        if (shape_.select >= to_ || !isWord(t_[shape_.select], "select")) return std::move(shape_);
        base_ = t_[shape_.select].depth;
        shape_.syntax.push_back({shape_.select, shape_.select + 1});
        size_t listFrom = s_.next(shape_.select + 1, to_);
        // DISTINCT or ALL is skipped and belongs to no item.
        if (listFrom < to_ && (isWord(t_[listFrom], "distinct") || isWord(t_[listFrom], "all")))
            listFrom = s_.next(listFrom + 1, to_);
        size_t listTo = listFrom;
        // A FROM inside parentheses is passed over by step; without a FROM, the list runs to the
        // first later clause and the FROM span is empty.
        while (listTo < to_ && !(top(listTo) && isWord(t_[listTo], "from")) && !clauseEnd(listTo))
            listTo = s_.step(listTo);
        size_t fromTo = listTo;
        while (fromTo < to_ && !clauseEnd(fromTo)) fromTo = s_.step(fromTo);
        shape_.from = {listTo, fromTo};
        // An empty item, as in "SELECT a,,b", leaves the shape unreadable; only its FROM span has
        // been set.
        if (!items(listFrom, listTo)) return std::move(shape_);
        if (listTo < fromTo) shape_.syntax.push_back({listTo, listTo + 1});
        fromClause(listTo, fromTo);
        laterClauses(fromTo);
        shape_.readable = true;
        return std::move(shape_);
    }

private:
    bool top(size_t k) const { return t_[k].depth == base_; }
    bool clauseEnd(size_t k) const { return top(k) && plays(t_[k], Role::EndsFrom); }
    // The first token of [k, end) on the SELECT's level that is a comma (or `end`).
    size_t comma(size_t k, size_t end) const {
        while (k < end && !(top(k) && isSymbol(t_[k], ","))) k = s_.step(k);
        return k;
    }

    // The select list: items split at the commas of its level, each less its AS alias.
    bool items(size_t listFrom, size_t listTo) {
        // The `<=` lets the last item, which ends at listTo, be read; start then passes listTo.
        for (size_t start = listFrom; start <= listTo;) {
            const size_t stop = comma(start, listTo);
            SelectShape::Item item{{s_.next(start, stop), stop}, stop, {}};
            // The last AS on the SELECT's level ends the expression. An alias written without AS
            // stays inside the expression and gives no name.
            for (size_t k = item.expression.from; k < stop; k = s_.step(k))
                if (top(k) && isWord(t_[k], "as")) {
                    item.expression.to = k;
                    item.aliased = true;
                }
            Span& e = item.expression;
            while (e.to > e.from && t_[e.to - 1].kind == TokenKind::Space) --e.to;
            if (e.from >= e.to) return false;
            const size_t n = e.to - e.from;
            const Token& last = t_[e.to - 1];
            // Exactly three tokens around a dot: "t.col" or "t.*".
            const bool qualified = n == 3 && isSymbol(t_[e.from + 1], ".");
            item.star = last.text == "*" && (n == 1 || qualified);
            // A plain name is "col" or "t.col", and its name is the last token: "t.col" gives
            // "col".
            item.plainName = isName(t_[e.from]) && (n == 1 || (qualified && isName(last)));
            std::string name = item.plainName ? last.text : std::string();
            if (e.to < item.end) {
                // e.to sits before the blanks that precede the AS, so the scan skips them and the
                // AS to reach the alias. Without an AS the scan reaches stop and no alias is
                // taken.
                const size_t alias = s_.next(s_.next(e.to, stop) + 1, stop);
                if (alias < item.end && isName(t_[alias])) name = t_[alias].text;
            }
            item.name = unquoted(name);
            // The comma before each item after the first is SQL's own syntax.
            if (!shape_.items.empty()) shape_.syntax.push_back({start - 1, start});
            shape_.items.push_back(std::move(item));
            start = stop + 1;
        }
        return true;
    }

    // The FROM clause: its derived tables, the names it reads, USING lists and ON conditions.
    // Its parentheses that hold no subquery (joins grouped) are read as part of it.
    void fromClause(size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            // A derived table is recorded by its parentheses and its alias, and the scan resumes
            // after its ")".
            if (s_.opensSubquery(k, to)) {
                const size_t close = s_.match[k];
                const size_t alias = aliasAfter(close, to);
                shape_.sources.push_back(
                    {k, close, 0, {}, alias < to && isName(t_[alias]) ? unquoted(t_[alias].text) : std::string()});
                k = close;
            } else if (isWord(t_[k], "using")) {  // the same column of two tables
                const size_t open = s_.next(k + 1, to);
                if (open < to && isSymbol(t_[open], "(")) {
                    shape_.syntax.push_back({k, s_.match[open] + 1});
                    k = s_.match[open];
                }
            } else if (isName(t_[k])) {
                // The word after a dot is a qualified column, not a table.
                if (k > from && isSymbol(t_[k - 1], ".")) continue;  // a column, qualified
                const size_t alias = aliasAfter(k, to);
                // A join word is no alias: in "a LEFT JOIN b", LEFT is not Reserved, so isName
                // alone would take it as a's alias.
                const bool aliased = alias < to && isName(t_[alias]) && !plays(t_[alias], Role::Join);
                shape_.sources.push_back({0, 0, k, unquoted(t_[k].text), unquoted(t_[aliased ? alias : k].text)});
            } else if (isWord(t_[k], "on")) {
                // The ON condition is recorded and the scan resumes at the token that ended it.
                const size_t end = onEnd(k, to);
                shape_.conditions.push_back({k + 1, end});
                shape_.syntax.push_back({k, k + 1});
                k = end - 1;
            }
        }
    }
    // The word that may name what ends at `last`: after it, or after an AS.
    size_t aliasAfter(size_t last, size_t to) const {
        size_t alias = s_.next(last + 1, to);
        if (alias < to && isWord(t_[alias], "as")) alias = s_.next(alias + 1, to);
        return alias;
    }
    // An ON condition ends at a comma, a join or another ON of its level, or its level's ")".
    size_t onEnd(size_t on, size_t to) const {
        // Example: in "a JOIN b ON a.x = b.x LEFT JOIN c" the condition ends at LEFT; a shallower
        // token means the ")" of grouped joins.
        const int depth = t_[on].depth;
        size_t end = on + 1;
        for (; end < to; ++end) {
            if (s_.opensSubquery(end, to)) {
                end = s_.match[end];
                continue;
            }
            if (t_[end].depth < depth) break;
            if (t_[end].depth == depth &&
                (isSymbol(t_[end], ",") || plays(t_[end], Role::Join) || isWord(t_[end], "on")))
                break;
        }
        return end;
    }

    // WHERE and HAVING (conditions), GROUP BY and ORDER BY (terms).
    void laterClauses(size_t from) {
        // Only WHERE, HAVING, GROUP and ORDER at the SELECT's level are read; LIMIT, WINDOW and
        // the rest are stepped over.
        for (size_t k = from; k < to_;) {
            const bool condition = top(k) && (isWord(t_[k], "where") || isWord(t_[k], "having"));
            const bool byTerms = top(k) && (isWord(t_[k], "group") || isWord(t_[k], "order"));
            if (!condition && !byTerms) {
                k = s_.step(k);
                continue;
            }
            shape_.syntax.push_back({k, k + 1});
            size_t start = k + 1;
            if (byTerms) {
                start = s_.next(start, to_);
                if (start < to_ && isWord(t_[start], "by")) {
                    shape_.syntax.push_back({start, start + 1});
                    ++start;
                }
            }
            size_t end = start;
            while (end < to_ && !clauseEnd(end)) end = s_.step(end);
            if (condition) shape_.conditions.push_back({start, end});
            else byClause(start, end);
            k = end;
        }
    }
    // Each term of a GROUP BY or ORDER BY, less its ASC / DESC / NULLS FIRST / COLLATE.
    void byClause(size_t from, size_t to) {
        // For "ORDER BY a DESC, b", the terms are "a" and "b", while "DESC" and the comma become
        // syntax spans.
        for (size_t s = from; s <= to;) {
            const size_t stop = comma(s, to);
            size_t termTo = s;
            while (termTo < stop && !(top(termTo) && plays(t_[termTo], Role::TermEnd))) termTo = s_.step(termTo);
            shape_.terms.push_back({s, termTo});
            shape_.syntax.push_back({termTo, stop});
            if (stop < to) shape_.syntax.push_back({stop, stop + 1});
            s = stop + 1;
        }
    }

    const SqlText& s_;
    const std::vector<Token>& t_;
    size_t to_;
    int base_ = 0;
    SelectShape shape_;
};

}  // namespace

SelectShape readSelect(const SqlText& s, size_t from, size_t to) { return SelectReader(s, from, to).read(); }

// The statement ends at the first RETURNING, ORDER or LIMIT on the verb's level; findAtTop returns
// its end bound when the word is absent.
WriteShape readWrite(const std::vector<Token>& t, size_t verb, size_t to) {
    WriteShape w;
    w.verb = verb;
    w.update = isWord(t[verb], "update");
    const auto findAtTop = [&](size_t f, size_t e, std::string_view word) {
        while (f < e && !(t[f].depth == t[verb].depth && isWord(t[f], word))) ++f;
        return f;
    };
    const auto next = [&](size_t i) { return std::min(skipSpace(t, i), to); };
    w.end = to;
    for (const char* word : {"returning", "order", "limit"}) w.end = std::min(w.end, findAtTop(verb, to, word));
    w.where = findAtTop(verb, w.end, "where");
    if (w.where < w.end) w.condition = {w.where + 1, w.end};
    if (w.update) {
        w.set = findAtTop(verb, w.where, "set");
        w.table = next(verb + 1);
        // For "UPDATE OR REPLACE t", both OR and the word after it are skipped to reach the table.
        if (w.table < w.set && isWord(t[w.table], "or")) w.table = next(next(w.table + 1) + 1);
        // Assignments split at commas on the verb's level; deeper commas, as in a call's
        // arguments, fail the depth test.
        for (size_t k = w.set + 1; k < w.where;) {
            size_t stop = k;
            while (stop < w.where && !(t[stop].depth == t[verb].depth && t[stop].text == ",")) ++stop;
            w.assignments.push_back({k, stop});
            k = stop + 1;
        }
        w.readable = w.set < w.where;
        return w;
    }
    // DELETE: Jet's target before FROM ("*" or "a.*") is none of SQL's.
    w.from = next(verb + 1);
    // "DELETE * FROM T" and "DELETE a.* FROM T a" both record the target's first token as star.
    if (w.from < to && isSymbol(t[w.from], "*")) {
        w.star = w.from;
        w.from = next(w.from + 1);
    } else if (w.from + 2 < to && t[w.from].kind == TokenKind::Word && isSymbol(t[w.from + 1], ".") &&
               isSymbol(t[w.from + 2], "*")) {
        w.star = w.from;
        w.from = next(w.from + 3);
    }
    // Without a FROM, the shape stays unreadable and from is set to `to`.
    if (w.from >= to || !isWord(t[w.from], "from")) {
        w.from = to;
        return w;
    }
    w.table = next(w.from + 1);
    const size_t alias = w.table < to ? next(w.table + 1) : to;
    // Example: in "DELETE FROM T a WHERE" a is the alias, while in "DELETE FROM T WHERE", WHERE
    // ends an operand and so is none.
    if (alias < to && t[alias].kind == TokenKind::Word && !isBoundaryWord(t[alias])) w.alias = alias;
    w.readable = w.from < w.where && w.table < to;
    return w;
}

}  // namespace ado::detail
