/*
 * The ward cost-sheet form: a Ward-kind CostSheetScreen editing a _CostSectie, with the configured
 * hospital's wards in its key combo and the focus put on that combo after a new entry.
 */
#include "screens/frmcostsectie.h"

#include "forms/business.h"
#include "forms/hostedcontrol.h"
#include "session/session.h"
#include "typelib/business/CostSheets.h"

namespace velmora {

frmCostSectie::frmCostSectie(QWidget* parent)
    : CostSheetScreen(SheetKind::Ward,
                      {"frmCostSectie", &newEditedObject<Velmora_Business::_CostSectie>, SelectKind::CostSectie, false},
                      parent) {
    // Runs only after the base class has built the layout, which it fills.
    formLoad();
}

void frmCostSectie::fillCombos() {
    fillPeriods();
    // Rows use "&" between key and name and "|" after each row, the same form frmCostSpital
    // builds.
    listaSectii_ =
        newObject<Velmora_Business::_Sectie>()->GetListaComboSectiiFiltrat(GlobalUI::session().config().gIdSpital(),
                                                                           "&", "|");
    fillKeys(listaSectii_);  // the configured hospital's wards; none leaves the combo empty
}

void frmCostSectie::focusAfterNewEntry() {
    if (QWidget* widget = layout().cmbCheie->widget()) widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace velmora
