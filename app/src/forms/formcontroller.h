#pragma once
// Drives the six-button bar of an edit form from its business object's IsNew and IsDirty,
// and keeps the fields the form names locked (the totals a cost sheet computes).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "forms/editedobject.h"

class QAbstractButton;
class QPushButton;

namespace velmora {

// Publishes the controller's button masks.
class iControllerButoane {
public:
    virtual int32_t ButoaneToate() const = 0;     // the mask of all buttons
    virtual int32_t ButoaneVisibile() const = 0;  // the current mask

protected:
    ~iControllerButoane() = default;
};

// The buttons of an edit form, by index: bit 2^(index+1) of a mask.
enum class Buton { Salveaza = 0, Renunta, Cauta, Adauga, Sterge, Iesire };
inline constexpr int kButtonCount = 6;

// The picture box `picButton` with the control array cmdButton(0..5) ("cmdButton_0" ...),
// with the captions and tool tips every edit form shows; `adaugaDialog` gives "Adauga..."
// (the ward register) in place of "Adauga".
struct ButtonBar {
    QWidget* picButton = nullptr;
    std::array<QPushButton*, kButtonCount> cmdButton{};
};
ButtonBar createButtonBar(QWidget* parent, bool adaugaDialog = false);

class FormController final : public iControllerButoane {
public:
    void AttachObject(EditedObject rObiect);
    void DeAttachObject(const EditedObject& rObiect);
    void AttachForm(QWidget* vForm);
    void DeAttachForm(QWidget* vForm);
    void SeteazaButoane(const QList<QAbstractButton*>& vButtonCollection);
    void Activate();
    void SaveObiectIsOk();
    void RenuntaObiectIsOk(EditedObject rObiect);
    void LoadObiectIsOk(EditedObject rObiect);
    void AdaugaObiectIsOk(EditedObject rObiect);
    void DirtyHandler(const EditedObject& rObiect);
    // The controls of the form shown locked while an object is attached (none by default).
    void setLockedFields(std::vector<QString> names) { lockedFields_ = std::move(names); }

    int32_t ButoaneToate() const override;
    int32_t ButoaneVisibile() const override;

private:
    void ApplyVisible();
    void ApplyEnabled();
    void ComputeButtonState();
    void LockTotalFields();
    void holdAndRefresh(EditedObject object);

    QList<QPointer<QAbstractButton>> mcolButtons;
    QPointer<QWidget> moForm;
    EditedObject moObject;
    int32_t mlButtonMask = 0;
    std::vector<QString> lockedFields_;
};

}  // namespace velmora
