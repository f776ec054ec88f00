/*
 * Builds the six-button bar that the edit forms share, and keeps its buttons in step with the
 * attached business object. Each button is bit 2^(index+1) of one mask. The state methods
 * (Activate, the ...IsOk callbacks and DirtyHandler) recount the enabled bits from the object's
 * IsNew and IsDirty, apply them to the buttons given to SeteazaButoane, and lock the named total
 * fields. SeteazaButoane must run before Activate, because it fills the button list and starts the
 * mask with every button set.
 */
#include "forms/formcontroller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>

#include "com/error.h"
#include "forms/hostedcontrol.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

// Equal to kButtonBits, 2+4+8+16+32+64: bits 1 through 6, one for each button, while bit 0 takes
// no part.
constexpr int32_t kAllButtons = 126;
constexpr int32_t kButtonBits = 2 | 4 | 8 | 16 | 32 | 64;
namespace color = quillon::color;  // the system colours of the control library

// Salveaza (index 0) gives 2 and Iesire (index 5) gives 64. The shift by one leaves bit 0 unused,
// which matches the positions that ApplyEnabled and ApplyVisible test.
constexpr int32_t bit(Buton button) { return 1 << (static_cast<int>(button) + 1); }

struct ButtonText {
    const char* caption;
    const char* toolTip;
};
constexpr std::array<ButtonText, kButtonCount> kButtonTexts{{
    {"Salveaza", "Salveaza in baza un obiect nou sau modificarile aduse unuia existent."},
    {"Renunta", "Renunta la inserarea unui obiect nou in baza sau la modificarile aduse unuia existent."},
    {"Cauta...", "Cauta in baza de date un obiect indeplinind criteriile stabilite in forma de selectie."},
    {"Adauga", "Permite initierea introducerii unui obiect nou in baza de date."},
    {"Sterge", "Elimina definitiv un obiect din baza de date."},
    {"Iesire", "Inchide macheta curenta."},
}};

}  // namespace

ButtonBar createButtonBar(QWidget* parent, bool adaugaDialog) {
    ButtonBar bar;
    bar.picButton = new QWidget(parent);
    bar.picButton->setObjectName(QStringLiteral("picButton"));
    auto* layout = new QHBoxLayout(bar.picButton);
    // The buttons are made in Buton order, so cmdButton[i] and the name cmdButton_i both match
    // bit(Buton(i)). Each button is a child of picButton, which owns it.
    for (std::size_t index = 0; index < kButtonTexts.size(); ++index) {
        QString caption = QString::fromLatin1(kButtonTexts[index].caption);
        if (adaugaDialog && index == static_cast<std::size_t>(Buton::Adauga)) caption += QStringLiteral("...");
        auto* button = new QPushButton(caption, bar.picButton);
        button->setObjectName(QStringLiteral("cmdButton_%1").arg(index));
        button->setToolTip(QString::fromLatin1(kButtonTexts[index].toolTip));
        layout->addWidget(button);
        bar.cmdButton[index] = button;
    }
    return bar;
}

void FormController::AttachObject(EditedObject rObiect) { moObject = std::move(rObiect); }

// The argument is never compared: whichever object is attached is dropped.
void FormController::DeAttachObject(const EditedObject&) { moObject = {}; }

void FormController::AttachForm(QWidget* vForm) { moForm = vForm; }

void FormController::DeAttachForm(QWidget*) { moForm = nullptr; }

void FormController::SeteazaButoane(const QList<QAbstractButton*>& vButtonCollection) {
    mcolButtons.clear();
    for (QAbstractButton* button : vButtonCollection) mcolButtons.append(button);
    // The mask starts with every button set, so a first Activate shows all six before the recount
    // enables only some of them.
    mlButtonMask = ButoaneToate();
}

void FormController::Activate() {
    // Visibility follows the mask as it stands before the recount. Right after SeteazaButoane that
    // is all six buttons; after an earlier recount it is only the buttons enabled then.
    ApplyVisible();
    ComputeButtonState();
    LockTotalFields();
}

void FormController::SaveObiectIsOk() {
    ComputeButtonState();
    LockTotalFields();
}

// The three IsOk callbacks share this path: the object they hand back replaces the attached one
// before the bar and the locks are recomputed.
void FormController::holdAndRefresh(EditedObject object) {
    moObject = std::move(object);
    ComputeButtonState();
    LockTotalFields();
}

void FormController::RenuntaObiectIsOk(EditedObject rObiect) { holdAndRefresh(std::move(rObiect)); }
void FormController::LoadObiectIsOk(EditedObject rObiect) { holdAndRefresh(std::move(rObiect)); }
void FormController::AdaugaObiectIsOk(EditedObject rObiect) { holdAndRefresh(std::move(rObiect)); }

void FormController::DirtyHandler(const EditedObject&) {
    ComputeButtonState();
    LockTotalFields();
}

int32_t FormController::ButoaneToate() const { return kAllButtons; }

int32_t FormController::ButoaneVisibile() const { return mlButtonMask; }

void FormController::ComputeButtonState() {
    // No object counts as a new, clean one: the bar then offers only "Cauta..." and "Iesire".
    const bool isNew = !moObject || moObject.isNew();
    const bool isDirty = moObject && moObject.isDirty();
    int32_t enabled = 0;
    if (isDirty) enabled = bit(Buton::Salveaza) | bit(Buton::Renunta);
    else if (isNew) enabled = bit(Buton::Cauta) | bit(Buton::Iesire);
    else enabled = bit(Buton::Cauta) | bit(Buton::Adauga) | bit(Buton::Sterge) | bit(Buton::Iesire);
    // Only bits 1 to 6 are replaced, and any other bit of the mask is kept. For example, a saved
    // clean object gives 8|16|32|64 = 120, a dirty one gives 2|4 = 6, and a new clean one gives
    // 8|64 = 72.
    mlButtonMask = (mlButtonMask & ~kButtonBits) | enabled;
    ApplyEnabled();
}

void FormController::ApplyEnabled() {
    const int32_t mask = ButoaneVisibile();
    // Position p drives button p-1 from bit p, so the button list must follow Buton order. A list
    // shorter than six sets only the buttons it holds.
    for (int position = 1; position <= kButtonCount && position <= mcolButtons.size(); ++position) {
        QAbstractButton* button = mcolButtons[position - 1];
        if (!button) return;  // a button already gone: the rest keep their state
        button->setEnabled((mask & (1 << position)) != 0);
    }
}

void FormController::ApplyVisible() {
    const int32_t mask = ButoaneVisibile();
    for (int position = 1; position <= kButtonCount && position <= mcolButtons.size(); ++position)
        if (QAbstractButton* button = mcolButtons[position - 1]) button->setVisible((mask & (1 << position)) != 0);
}

void FormController::LockTotalFields() {
    // With no object attached, the fields keep whatever state they already have.
    if (!moObject) return;
    for (const QString& name : lockedFields_) {
        HostedControl* control = findControl(moForm, name);
        // A listed name with no matching control on the form raises NoSuchMember, and the message
        // names the missing control.
        if (!control)
            com::raise(com::errc::NoSuchMember, "FormController.LockTotalFields",
                       "Controlul " + name.toStdString() + " lipseste de pe macheta.");
        // A control already locked is left as it is: repainting it changes nothing.
        const quillon::ControlFacade shared = control->asControl();
        if (!shared.enabled() && shared.backColor() == color::ButtonFace) continue;
        shared.setEnabled(false);
        shared.setBackColor(color::ButtonFace);
    }
}

}  // namespace velmora
