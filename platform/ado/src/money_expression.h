#pragma once
// Internal: the typing of one expression or condition of a statement over money, by the
// rules money_sql.h lists.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ado/values.h"
#include "sql_keywords.h"
#include "sql_tokens.h"

namespace ado::detail {

struct TypedSelect;

struct TypedExpression {
    ColumnKind kind;
    std::string text;        // rewritten where the units matter
    bool rewrote = false;    // whether any rule changed the text
    bool uncertain = false;  // whether a subquery's typing holds for this time only
    // A money column (as written) compared where the typer could not type its side: such a
    // comparison would compare units with amounts, so the statement is refused.
    std::string refusedColumn;
    // A money column under a scalar subquery item the typer could not type.
    std::string untypedMoneyInside;
};

using KindOf = std::function<ColumnKind(const std::string&)>;
// Types the subquery of the tokens [from, to) as a statement of its own; `outer` gives the
// kinds of the names it takes from the statement around it.
using SubqueryTyper = std::function<TypedSelect(size_t from, size_t to, const KindOf& outer)>;

// Counts the levels of the typing under way on this thread (expressions, signs, NOTs and
// statements nested in one another): past MaxNesting the statement is refused (3709)
// before the stack can run out.
class NestingLevel {
public:
    NestingLevel();
    ~NestingLevel();
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// Types the tokens [from, to) as one condition (or expression); nullopt when they hold
// something the typer cannot read (CAST, a RANGE window frame with an offset, ...). `kindOf` gives a name's kind,
// `subquery` types a subquery as a statement. Raises 3709 for expressions nested too deep.
std::optional<TypedExpression> typeExpression(const std::vector<Token>& tokens, size_t from, size_t to,
                                              const KindOf& kindOf, const SubqueryTyper& subquery);

// The first name in the tokens [from, to) (outside subqueries) that `kindOf` types as money,
// as written ("a.TCP"); "" when none.
std::string moneyNameIn(const std::vector<Token>& tokens, size_t from, size_t to, const KindOf& kindOf);

bool isNumeric(ColumnKind k);  // Integer or Real

}  // namespace ado::detail
