#pragma once
// Where the library puts the catalogue's amounts (typelib/business/AmountCatalogue.h): the
// columns of the two tables, the slots of the sheets' default interface, and the column
// lists of the statements.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "typelib/business/AmountCatalogue.h"

namespace Velmora_Business {

// The personnel block that the ward table splits with its NrSectie column: TCP, the
// category totals and the head counts come before it, the budget lines after it.
inline constexpr std::size_t AmountsBeforeNrSectie = budgetLine(1, 0);

// Catalogue index of an amount without regard to case (as dispatch finds members by name).
std::optional<std::size_t> amountIndexIgnoreCase(std::string_view name);

// 1-based column position of an amount in the hospital table (after IdCost, IdPerioada,
// IdSpital) and in the ward table (after IdCost, IdPerioada, IdSpital, IdSectie, with
// NrSectie after the head counts).
std::size_t hospitalColumnPosition(std::size_t index);
std::size_t wardColumnPosition(std::size_t index);

// 0-based place of an amount among the amounts of the sheets' default interface: the
// personnel budget lines, the material and capital lines without c23_04, then (after the
// methods) TCP, the category totals, the head counts and c23_04.
std::size_t interfaceSlot(std::size_t index);
// How many amounts the interface binds before its methods (the budget lines and the
// material and capital lines without c23_04).
inline constexpr std::size_t AmountsBeforeMethods = AmountCount - AmountsBeforeNrSectie - 1;
// The inverse: catalogue index of the amount at an interface slot.
std::size_t amountAtInterfaceSlot(std::size_t slot);

// "a.TCP, a.c02_1, ..." over the catalogue indexes [first, last), each name behind `prefix`.
std::string amountList(std::string_view prefix, std::size_t first = 0, std::size_t last = AmountCount);

}  // namespace Velmora_Business
