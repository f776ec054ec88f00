#pragma once
// The numbers of the errors the business library raises of its own, beside the common
// ones (com::errc): the program and the tests tell them apart by these names.
#include <cstdint>

namespace Velmora_Business::errc {

inline constexpr int32_t NothingToExport = -2147221503;         // no sheet in the period
inline constexpr int32_t DuplicateWard = -2147221502;           // a second ward of the same type and number
inline constexpr int32_t ChangeOfWardWithSheets = -2147221501;  // a ward with sheets retyped
inline constexpr int32_t DeleteOfWardWithSheets = -2147221500;  // a ward with sheets deleted
inline constexpr int32_t RowChangedElsewhere = -2147221499;     // saved over another user's change
inline constexpr int32_t WardChangedElsewhere = -2147221498;    // a sheet's ward deleted or retyped meanwhile

}  // namespace Velmora_Business::errc
