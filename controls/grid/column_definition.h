#pragma once
// What the host said of one of the grid's columns when the grid was bound: its caption,
// its editor, decimals and alignment, whether it is edited, summed, a formula or a member
// of formulas, its list, and the columns read again after its edits.
#include <cstdint>
#include <string>

#include "grid_table.h"
#include "typelib/my_grid.h"

namespace quillon {

struct ColumnDefinition {
    using Tip = Enumeratori::ControlTIP;
    using PersonalTip = Enumeratori::ControlPersonalTIP;
    using Agregare = Enumeratori::AgregareTIP;

    std::string numeColoana;
    int32_t tipControl = 0;
    int32_t controlPersonalTip = 0;
    uint8_t nrZecimale = 0;
    bool permitSelectManual = false;
    int32_t aliniere = 0;
    bool enableEdit = false;
    int16_t latime = 0;
    bool membruFormula = false;
    bool formula = false;
    std::string definireFormula;
    int32_t agregare = static_cast<int32_t>(Agregare::aNimic);
    Amount totalAgregare;
    std::string sirCombo;
    int16_t indexCombo = 0;
    std::string coloaneRefresh;

    bool is(Tip t) const { return tipControl == static_cast<int32_t>(t); }
    bool isPersonal(PersonalTip t) const {
        return is(Tip::eControlPersonal) && controlPersonalTip == static_cast<int32_t>(t);
    }
    bool sums() const { return agregare == static_cast<int32_t>(Agregare::aSuma); }
};

}  // namespace quillon
