/*
 * Holds a sheet's amounts. assign stores a value and, for a changed amount in a group that the
 * sheet's kind links, zeroes the group's sub-lines after its total is written, or re-sums them
 * into the total after a sub-line is written.
 */
#include "costs/cost_amounts.h"

namespace Velmora_Business {

bool CostAmounts::assign(std::size_t index, com::Currency value, bool notMakeDirty) {
    const com::Currency old = values_[index];
    values_[index] = value;
    // The value is stored even here; only the group follow-up and the true answer are skipped.
    if (value == old || notMakeDirty) return false;
    const AmountInfo& info = amountCatalogue[index];
    if (isLinked(info.group)) {
        if (info.role == AmountRole::GroupTotal) clearParts(info.group);
        else sumParts(info.group);
    }
    return true;
}

void CostAmounts::clearParts(AmountGroup group) {
    const GroupRange range = groupRange(group);
    for (std::size_t i = 0; i < range.partCount; ++i) values_[range.firstPart + i] = com::Currency{};
}

void CostAmounts::sumParts(AmountGroup group) {
    const GroupRange range = groupRange(group);
    com::Currency sum;
    for (std::size_t i = 0; i < range.partCount; ++i) sum += values_[range.firstPart + i];
    values_[range.total] = sum;
}

}  // namespace Velmora_Business
