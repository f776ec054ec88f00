/*
 * Builds the hospital register screen on the shared EditScreen. screenKind binds it to the _Spital
 * business object and the Spitale selection. The constructor adds one frame holding the county
 * combo and the code and name entries, disables all three, then calls formLoad. fillCombos fills
 * the county combo from the session's county list, setDefaults gives a new hospital the configured
 * county, and Sterge only shows a refusal.
 */
#include "screens/frmspitale.h"

#include <QGroupBox>

#include "com/dispatch.h"
#include "forms/business.h"
#include "forms/hostedcontrol.h"
#include "errors/messages.h"
#include "session/session.h"
#include "typelib/business/Spital.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

namespace color = quillon::color;

EditScreenKind screenKind() {
    return {"frmSpitale", &newEditedObject<Velmora_Business::_Spital>, SelectKind::Spitale, false};
}

// Turns a control off and repaints its background with the given color, so it reads as
// display-only.
void disable(HostedControl& control, int32_t backColor) {
    control.asControl().setEnabled(false);
    control.asControl().setBackColor(backColor);
}

}  // namespace

frmSpitale::frmSpitale(QWidget* parent) : EditScreen(screenKind(), parent) {
    setWindowTitle(QString(34, u' ') + QStringLiteral("Introducere / editare / eliminare spitale"));
    QGroupBox* frame = addFrame(QStringLiteral("Date generale"));
    cmbJudet_ =
        addRow(frame, QStringLiteral(" Judet:"), quillon::my_combo::ProgId, QStringLiteral("cmbJudet"), "IdJudet");
    ctlCodSpital_ = addRow(frame, QStringLiteral(" Cod spital:"), quillon::control_personal::ProgId,
                           QStringLiteral("ctlCodSpital"), "CodSpital");
    ctlDenSpital_ = addRow(frame, QStringLiteral(" Denumire:"), quillon::control_personal::ProgId,
                           QStringLiteral("ctlDenSpital"), "DenSpital");
    for (HostedControl* text : {ctlCodSpital_, ctlDenSpital_}) {
        text->asEntry().setTipData(quillon::TipData::Text);
        text->asEntry().setAfisezFormat(false);
    }
    // The register is read-only in this version: its fields are shown, never typed into.
    disable(*cmbJudet_, color::ScrollBar);
    disable(*ctlCodSpital_, color::ScrollBar);
    disable(*ctlDenSpital_, color::ButtonFace);
    // The entries take their own back color as well, on top of the one that disable set on the
    // control.
    ctlCodSpital_->asEntry().setBackColor(color::ButtonFace);
    ctlDenSpital_->asEntry().setBackColor(color::ButtonFace);
    pushOnValidate(ctlCodSpital_);
    pushOnValidate(ctlDenSpital_);
    resize(620, 200);
    // Kept last: fillCombos dereferences cmbJudet_, which stays null until its row has been added.
    formLoad();
}

void frmSpitale::fillCombos() { refillCombo(*cmbJudet_, GlobalUI::session().lists().gListaJudete()); }

void frmSpitale::setDefaults(const EditedObject& object) {
    // A new hospital starts in the configured county, gIdJudet.
    object.as<Velmora_Business::_Spital>().put_IdJudet(GlobalUI::session().config().gIdJudet());
}

void frmSpitale::Sterge() { showInfo("Stergerea unui spital nu este permisa in aceasta versiune a aplicatiei."); }

}  // namespace velmora
