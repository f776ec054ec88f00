/*
 * Maps catalogue indexes of amounts to table columns and to slots of the sheets' default
 * interface, finds an amount by name without regard to case, and joins names into column lists.
 */
#include "costs/amount_catalogue.h"

#include <algorithm>
#include <cctype>

namespace Velmora_Business {

namespace {

constexpr std::size_t FirstBudgetLine = budgetLine(1, 0);
constexpr std::size_t LateSubLine = *amountIndex("c23_04");  // bound after the methods

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <class Match>
std::optional<std::size_t> findAmount(Match match) {
    for (std::size_t i = 0; i < AmountCount; ++i)
        if (match(amountCatalogue[i].name)) return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> amountIndexIgnoreCase(std::string_view name) {
    return findAmount([name](std::string_view n) { return sameIgnoringCase(n, name); });
}

std::size_t hospitalColumnPosition(std::size_t index) { return 4 + index; }

// Index 0 lands in column 5; from AmountsBeforeNrSectie on, one more is added so that NrSectie
// keeps its own column between the head counts and the budget lines.
std::size_t wardColumnPosition(std::size_t index) { return index < AmountsBeforeNrSectie ? 5 + index : 6 + index; }

// Amounts from FirstBudgetLine on take slots from 0, and those after LateSubLine move down one to
// close its gap; earlier amounts follow from AmountsBeforeMethods; LateSubLine alone takes the
// last slot, AmountCount - 1.
std::size_t interfaceSlot(std::size_t index) {
    if (index == LateSubLine) return AmountCount - 1;
    if (index < FirstBudgetLine) return AmountsBeforeMethods + index;
    return index - FirstBudgetLine - (index > LateSubLine ? 1 : 0);
}

std::size_t amountAtInterfaceSlot(std::size_t slot) {
    for (std::size_t i = 0; i < AmountCount; ++i)
        if (interfaceSlot(i) == slot) return i;
    // AmountCount answers a slot that no amount takes.
    return AmountCount;
}

std::string amountList(std::string_view prefix, std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        if (i != first) text += ", ";
        text += prefix;
        text += amountCatalogue[i].name;
    }
    return text;
}

}  // namespace Velmora_Business
