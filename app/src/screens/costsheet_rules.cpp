/*
 * Checks a cost sheet against a fixed table of consistency rules and records each outcome in the
 * sheet's own broken-rules list. kRules pairs each check name with the message that also keys the
 * rule in that list. holds maps a rule's position in the table to its check. consistencyRules
 * drops the last rule when the sheet kind sums article 23 itself. postConsistencyRules runs the
 * remaining rules in table order, and checkConsistency then returns the text of the whole list.
 */
#include "screens/costsheet_rules.h"

#include <array>

#include "com/currency.h"
#include "com/error.h"
#include "forms/editscreen.h"
#include "typelib/business/CostSheets.h"

namespace velmora {
namespace {

using com::Currency;
using Velmora_Business::_CostSheet;

// The order here matters because holds picks the check by position: 0 is the non-zero check, 1 the
// personnel total, 2 to 7 the six staff categories (category = position − 1), and 8 article 23.
// Article 23 must stay last so that first(8) drops only it.
constexpr std::array<ConsistencyRule, 9> kRules{{
    {"HasNonZeroAmount", "Pentru o anumita perioada cel putin o suma trebuie completata cu o valoare nenula."},
    {"CheckTotalPersonal",
     "Totalul cheltuielilor cu personalul trebuie sa fie mai mare sau egal cu suma totala a cheluielilor pe "
     "categorii de personal."},
    {"CheckTotalMedici",
     "Totalul cheltuielilor cu salariile (medici) trebuie sa fie mai mare sau egal cu suma elementelor "
     "componente."},
    {"CheckTotalAltPersonalSuperior",
     "Totalul cheltuielilor cu salariile (alt personal sup. si farmacisti) trebuie sa fie mai mare sau egal cu "
     "suma elementelor componente."},
    {"CheckTotalMediuSanitar",
     "Totalul cheltuielilor cu salariile (salarii pers. mediu sanitar) trebuie sa fie mai mare sau egal cu suma "
     "elementelor componente."},
    {"CheckTotalAuxiliarSanitar",
     "Totalul cheltuielilor cu salariile (salarii pers. auxiliar sanitar) trebuie sa fie mai mare sau egal cu "
     "suma elementelor componente."},
    {"CheckTotalTESA",
     "Totalul cheltuielilor cu salariile (TESA) trebuie sa fie mai mare sau egal cu suma elementelor "
     "componente."},
    {"CheckTotalMuncitori",
     "Totalul cheltuielilor cu salariile (muncitori) trebuie sa fie mai mare sau egal cu suma elementelor "
     "componente."},
    {"CheckTotalArticol23",
     "Totalul cheltuielilor pe articolul 23 trebuie sa fie mai mare sau egal cu suma elementelor componente."},
}};

namespace vb = Velmora_Business;

// The caller must pass a valid catalogue position, since the amount is looked up by that entry's
// name.
Currency amount(_CostSheet& sheet, std::size_t index) {
    return sheet.get_Amount(std::string(vb::amountCatalogue[index].name));
}

// The `count` amounts from catalogue index `first` on; raises 6 beyond the range.
Currency sum(_CostSheet& sheet, std::size_t first, std::size_t count) {
    Currency total;
    for (std::size_t i = 0; i < count; ++i) total += amount(sheet, first + i);
    return total;
}

// Stops at the first amount that differs from Currency(). A sheet whose every catalogue amount
// equals Currency() fails rule 0.
bool anyFigure(_CostSheet& sheet) {
    for (std::size_t i = 0; i < vb::AmountCount; ++i)
        if (amount(sheet, i) != Currency()) return true;
    return false;
}

// Category k passes when its total is at least the sum of the BudgetLinesPerCategory consecutive
// lines starting at budgetLine(k, 0); equality passes. For rule position 3, k is 2.
bool categoryCovered(_CostSheet& sheet, int k) {
    return amount(sheet, vb::categoryTotal(k)) >= sum(sheet, vb::budgetLine(k, 0), vb::BudgetLinesPerCategory);
}

// A group the sheet does not sum: its total must cover its parts.
bool groupCovered(_CostSheet& sheet, vb::AmountGroup group) {
    const vb::GroupRange range = vb::groupRange(group);
    return amount(sheet, range.total) >= sum(sheet, range.firstPart, range.partCount);
}

// Positions 2 to 7 fall to the default case and become categories 1 to 6; for example, position 2
// gives k = 1. Rule 1 adds the StaffCategoryCount category totals, counting k from 1, and requires
// PersonnelTotal to be at least that sum.
bool holds(std::size_t rule, _CostSheet& sheet) {
    switch (rule) {
    case 0: return anyFigure(sheet);
    case 1: {
        Currency categories;
        for (int k = 1; k <= vb::StaffCategoryCount; ++k) categories += amount(sheet, vb::categoryTotal(k));
        return amount(sheet, vb::PersonnelTotal) >= categories;
    }
    case 8: return groupCovered(sheet, vb::AmountGroup::C23);
    default: return categoryCovered(sheet, static_cast<int>(rule) - 1);
    }
}

}  // namespace

// The span views the namespace-scope constexpr table, so it stays valid for as long as the program
// runs.
std::span<const ConsistencyRule> consistencyRules(SheetKind kind) {
    // Article 23 is checked where the sheet does not sum it.
    return std::span<const ConsistencyRule>(kRules).first(vb::sumsGroup(kind, vb::AmountGroup::C23) ? 8 : 9);
}

void postConsistencyRules(_CostSheet& sheet, SheetKind kind) {
    const com::ComPtr<Velmora_Business::_BrokenRules> errors = sheet.get_Errors();
    // A sheet without an Errors list raises ObjectNotSet before any rule is checked.
    if (!errors) com::raise(com::errc::ObjectNotSet, "ValidateObject", "Fisa nu are lista de erori.");
    const auto rules = consistencyRules(kind);
    // Dropping only the tail rule keeps each position i equal to the case holds expects.
    // RuleBroken gets true exactly when the check fails.
    for (std::size_t i = 0; i < rules.size(); ++i) errors->RuleBroken(std::string(rules[i].message), !holds(i, sheet));
}

std::optional<std::string> checkConsistency(_CostSheet& sheet, SheetKind kind) {
    postConsistencyRules(sheet, kind);
    const com::ComPtr<Velmora_Business::_BrokenRules> errors = sheet.get_Errors();
    // The text covers every broken rule in the list, including the sheet's own rules, not only the
    // ones posted here.
    return brokenRulesText(*errors);
}

}  // namespace velmora
