/*
 * Edits one ward record on the shared edit screen, with three rows in a "Date generale:" frame:
 * hospital combo, ward combo and ward number entry, bound in turn to IdSpital, IdSectie and
 * NrSectie. The hospital combo is filled but locked, and a new record takes the configured
 * hospital id through setDefaults. The ward combo receives the focus after a new entry and after
 * "Renunta".
 */
#include "screens/frmsectii.h"

#include <QGroupBox>
#include <QLayout>

#include "com/dispatch.h"
#include "com/error.h"
#include "forms/business.h"
#include "forms/hostedcontrol.h"
#include "session/session.h"
#include "typelib/business/Sectie.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

namespace color = quillon::color;

// Bundles the screen's name, the factory of new _Sectie objects and the Sectii selection kind into
// what the EditScreen base is built from.
EditScreenKind screenKind() {
    return {"frmSectii", &newEditedObject<Velmora_Business::_Sectie>, SelectKind::Sectii, true};
}

}  // namespace

frmSectii::frmSectii(QWidget* parent) : EditScreen(screenKind(), parent) {
    setWindowTitle(QStringLiteral("Selectie/Adaugare/Editare/Stergere informatii sectii selectate"));
    QGroupBox* frame = addFrame(QStringLiteral("Date generale:"));
    cmbSpital_ =
        addRow(frame, QStringLiteral("Spital"), quillon::my_combo::ProgId, QStringLiteral("cmbSpital"), "IdSpital");
    cmbSectie_ =
        addRow(frame, QStringLiteral("Sectie"), quillon::my_combo::ProgId, QStringLiteral("cmbSectie"), "IdSectie");
    ctlNrSectie_ = addRow(frame, QStringLiteral("Nr. sectie"), quillon::control_personal::ProgId,
                          QStringLiteral("ctlNrSectie"), "NrSectie");
    // Whole numbers, right aligned, starting at 0, in a fixed 120-pixel box held at the left of
    // the frame.
    ctlNrSectie_->asEntry().setTipData(quillon::TipData::Numar);
    ctlNrSectie_->asEntry().setAlignment(quillon::Alignment::Right);
    ctlNrSectie_->asEntry().setValoare(int32_t{0});
    ctlNrSectie_->widget()->setMinimumWidth(120);
    ctlNrSectie_->widget()->setMaximumWidth(120);
    frame->layout()->setAlignment(ctlNrSectie_->widget(), Qt::AlignLeft);
    // The ward's hospital is always the configured one.
    cmbSpital_->asCombo().setEnabled(false);
    cmbSpital_->asCombo().setBackColor(color::ScrollBar);
    pushOnValidate(cmbSectie_);
    pushOnValidate(ctlNrSectie_);
    resize(620, 200);
    formLoad();
}

void frmSectii::fillCombos() {
    // Each call refills both combos from the session's current hospital and ward lists.
    refillCombo(*cmbSpital_, GlobalUI::session().lists().gListaSpitale());
    refillCombo(*cmbSectie_, GlobalUI::session().lists().gListaSectii());
}

// A new ward belongs to the configured hospital and stays clean.
void frmSectii::setDefaults(const EditedObject& object) {
    object.as<Velmora_Business::_Sectie>().put_IdSpital(GlobalUI::session().config().gIdSpital(), true);
}

void frmSectii::focusAfterNewEntry() { cmbSectie_->widget()->setFocus(Qt::OtherFocusReason); }

// The flag is ignored: the focus goes to the ward combo in every case.
void frmSectii::focusAfterRenunta(bool) { focusAfterNewEntry(); }

}  // namespace velmora
