// The edit-form controller: the button masks for new, clean and dirty objects, the
// button bar's texts, and that register objects leave every field alone.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "com/dispatch.h"
#include "forms/formcontroller.h"

namespace {

using velmora::FormController;

// A ward whose two flags the test sets; the controller reads nothing else of it.
class Flags final : public com::Dispatchable<Flags, Velmora_Business::_Sectie> {
public:
    // The only two flags the controller reads; the defaults describe a new, clean object.
    bool isNew = true;
    bool isDirty = false;

    // The table holds one entry with no handlers, so no real member can be called by name on this
    // object.
    static const com::DispatchTable<Flags>& dispatchTable() {
        static const com::DispatchTable<Flags> table{{"Nothing", 1, nullptr, nullptr, nullptr}};
        return table;
    }

    // Only IsNew and IsDirty vary; every other member returns a fixed value.
    bool get_IsNew() override { return isNew; }
    void put_IsDirty(bool value) override { isDirty = value; }
    bool get_IsDirty() override { return isDirty; }
    bool get_IsDeleted() override { return false; }
    int32_t get_IdSectieFiltrat() override { return -1; }
    void put_IdSpital(int32_t, bool) override {}
    int32_t get_IdSpital() override { return -1; }
    void put_IdSectie(int32_t, bool) override {}
    int32_t get_IdSectie() override { return -1; }
    void put_CodSectie(const std::string&) override {}
    std::string get_CodSectie() override { return {}; }
    void put_NrSectie(int32_t, bool) override {}
    int32_t get_NrSectie() override { return 0; }
    void Clear() override {}
    void ReSetBrokenRule(bool) override {}
    bool get_IsValid() override { return true; }
    com::ComPtr<Velmora_Business::_BrokenRules> get_Errors() override { return {}; }
    void Delete() override {}
    void UnDelete() override {}
    bool Save(bool) override { return true; }
    bool Load(int32_t) override { return true; }
    com::ComPtr<Velmora_Business::_Sectii> LoadList(const std::string&) override { return {}; }
    com::ComPtr<Velmora_Business::_Sectie> CopyMe() override { return {}; }
    std::string GetListaComboSectii(const std::string&, const std::string&) override { return {}; }
    std::string GetListaComboSectiiFiltrat(int32_t, const std::string&, const std::string&) override { return {}; }
    void GetInfoSectieFiltrat(int32_t, int32_t&, int32_t&, int32_t&) override {}
};

// Each call wraps the same Flags object in a new EditedObject, so flags changed on it are seen
// through every wrapper.
velmora::EditedObject edited(const com::ComPtr<Flags>& flags) {
    return velmora::EditedObject(com::ComPtr<Velmora_Business::_Sectie>(flags));
}

struct EditForm {
    QWidget form;
    velmora::ButtonBar bar = velmora::createButtonBar(&form);
    FormController controller;

    EditForm() {
        QList<QAbstractButton*> buttons;
        for (QPushButton* button : bar.cmdButton) buttons.append(button);
        // The buttons are registered in bar order, so list position i is button index i in every
        // mask below.
        controller.AttachForm(&form);
        controller.SeteazaButoane(buttons);
    }

    // Which buttons are enabled, as a mask with bit 2^(index+1).
    int enabledMask() const {
        // Button i sets bit i+1: all six give 2+4+8+16+32+64 = 126, Cauta... and Iesire give 8+64
        // = 72, Salveaza and Renunta give 2+4 = 6, and the last four give 8+16+32+64 = 120.
        int mask = 0;
        for (std::size_t i = 0; i < bar.cmdButton.size(); ++i)
            if (bar.cmdButton[i]->isEnabled()) mask |= 1 << (i + 1);
        return mask;
    }
};

// Checks each button's caption, its object name cmdButton_0 to cmdButton_5 and its tooltip.
// Passing true to createButtonBar changes only the caption of button 3, to "Adauga...". Before any
// object is attached, both masks report all six buttons.
TEST(FormController, ButtonBarTextsAndAllSixShownOnActivate) {
    EditForm edit;
    const char* captions[] = {"Salveaza", "Renunta", "Cauta...", "Adauga", "Sterge", "Iesire"};
    const char* toolTips[] = {
        "Salveaza in baza un obiect nou sau modificarile aduse unuia existent.",
        "Renunta la inserarea unui obiect nou in baza sau la modificarile aduse unuia existent.",
        "Cauta in baza de date un obiect indeplinind criteriile stabilite in forma de selectie.",
        "Permite initierea introducerii unui obiect nou in baza de date.",
        "Elimina definitiv un obiect din baza de date.",
        "Inchide macheta curenta.",
    };
    for (std::size_t i = 0; i < edit.bar.cmdButton.size(); ++i) {
        EXPECT_EQ(edit.bar.cmdButton[i]->text().toStdString(), captions[i]);
        EXPECT_EQ(edit.bar.cmdButton[i]->objectName().toStdString(), "cmdButton_" + std::to_string(i));
        EXPECT_EQ(edit.bar.cmdButton[i]->toolTip().toStdString(), toolTips[i]);
    }
    QWidget other;
    EXPECT_EQ(velmora::createButtonBar(&other, true).cmdButton[3]->text().toStdString(), "Adauga...");

    EXPECT_EQ(edit.controller.ButoaneToate(), 126);
    EXPECT_EQ(edit.controller.ButoaneVisibile(), 126);
    edit.form.show();
    edit.controller.Activate();
    for (QPushButton* button : edit.bar.cmdButton) EXPECT_TRUE(button->isVisible());
}

TEST(FormController, MasksFollowTheObjectsFlags) {
    EditForm edit;
    auto object = com::make<Flags>();
    edit.controller.AttachObject(edited(object));
    edit.controller.Activate();
    EXPECT_EQ(edit.controller.ButoaneVisibile(), 72);  // new and clean: Cauta..., Iesire
    EXPECT_EQ(edit.enabledMask(), 72);

    object->isDirty = true;  // the first change of a field
    edit.controller.DirtyHandler(edited(object));
    EXPECT_EQ(edit.controller.ButoaneVisibile(), 6);  // Salveaza, Renunta; even Iesire waits
    EXPECT_EQ(edit.enabledMask(), 6);

    object->isNew = false;  // saved
    object->isDirty = false;
    // SaveObiectIsOk reads the flags of the attached object again: not new and clean gives 120.
    edit.controller.SaveObiectIsOk();
    EXPECT_EQ(edit.enabledMask(), 120);

    object->isDirty = true;  // an existing object changed
    edit.controller.DirtyHandler(edited(object));
    EXPECT_EQ(edit.enabledMask(), 6);

    auto loaded = com::make<Flags>();
    loaded->isNew = false;
    edit.controller.LoadObiectIsOk(edited(loaded));  // the controller now reads the new object
    EXPECT_EQ(edit.enabledMask(), 120);
    // A fresh Flags is new and clean, so adding gives 72.
    edit.controller.AdaugaObiectIsOk(edited(com::make<Flags>()));
    EXPECT_EQ(edit.enabledMask(), 72);
    // Going back to the loaded object, which is not new and clean, gives 120 again.
    edit.controller.RenuntaObiectIsOk(edited(loaded));
    EXPECT_EQ(edit.enabledMask(), 120);
}

TEST(FormController, NoObjectCountsAsNewAndClean) {
    EditForm edit;
    edit.controller.Activate();  // no object attached
    EXPECT_EQ(edit.enabledMask(), 72);

    auto object = com::make<Flags>();
    object->isNew = false;
    edit.controller.LoadObiectIsOk(edited(object));
    EXPECT_EQ(edit.enabledMask(), 120);
    // Once the object is detached, SaveObiectIsOk has no object to read and falls back to the
    // new-and-clean mask, 72.
    edit.controller.DeAttachObject(edited(object));
    edit.controller.SaveObiectIsOk();
    EXPECT_EQ(edit.enabledMask(), 72);

    edit.controller.LoadObiectIsOk(velmora::EditedObject());  // an empty one
    EXPECT_EQ(edit.controller.ButoaneVisibile(), 72);
}

// Here buttons are registered before the form is attached, the reverse of EditForm's order, and
// only two are given.
TEST(FormController, ABarWithFewerButtonsOrAGoneFormDoesNotFail) {
    QWidget form;
    auto bar = velmora::createButtonBar(&form);
    FormController controller;
    controller.SeteazaButoane({bar.cmdButton[0], bar.cmdButton[1]});
    controller.AttachForm(&form);
    auto object = com::make<Flags>();
    object->isDirty = true;
    controller.AttachObject(edited(object));
    controller.Activate();
    // With a dirty object both registered buttons are enabled: mask 6 covers indexes 0 and 1,
    // which are the only ones present.
    EXPECT_TRUE(bar.cmdButton[0]->isEnabled());
    EXPECT_TRUE(bar.cmdButton[1]->isEnabled());
    controller.DeAttachForm(&form);
    // Even with the form detached, DirtyHandler still computes the dirty mask.
    controller.DirtyHandler(edited(object));  // a register object: no field to lock, form or not
    EXPECT_EQ(controller.ButoaneVisibile(), 6);
}

}  // namespace
