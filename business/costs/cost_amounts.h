#pragma once
// The 85 amounts a cost sheet holds, and the rules that keep a linked group total and
// its sub-lines in step.
#include <array>
#include <cstddef>

#include <com/currency.h>

#include "costs/amount_catalogue.h"

namespace Velmora_Business {

class CostAmounts {
public:
    // The sheet's kind decides which groups it links (sumsGroup).
    explicit CostAmounts(SheetKind kind) : kind_(kind) {}

    com::Currency get(std::size_t index) const { return values_[index]; }
    // Stores without any side effect (loading, clearing, copying).
    void store(std::size_t index, com::Currency value) { values_[index] = value; }
    void clear() { values_.fill(com::Currency{}); }

    // The write accessor of an amount: stores the value; when it changed and
    // `notMakeDirty` is false, clears a linked total's sub-lines or re-sums a sub-line's
    // total and answers true: the sheet must then mark itself dirty. A sum that leaves
    // the currency range raises error 6 with the new value kept and the total unchanged.
    bool assign(std::size_t index, com::Currency value, bool notMakeDirty);

    bool isLinked(AmountGroup group) const { return sumsGroup(kind_, group); }

private:
    void clearParts(AmountGroup group);
    void sumParts(AmountGroup group);

    SheetKind kind_;
    std::array<com::Currency, AmountCount> values_{};
};

}  // namespace Velmora_Business
