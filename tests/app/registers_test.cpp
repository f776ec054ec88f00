// The hospital and ward register screens opened from the main menu on the sample database:
// what they show, search through the selection dialog, save read back with SQLite,
// "Renunta", "Adauga", delete with both answers, a save refused by a locked database, and
// the keyboard (Tab order, a whole edit without the mouse).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "forms/hostedcontrol.h"
#include "registers_fixture.h"
#include "screens/frmsectii.h"
#include "forms/frmselect.h"
#include "screens/frmspitale.h"

namespace {

using test::Registers;
using velmora::frmSectii;
using velmora::frmSelect;
using velmora::frmSpitale;
using velmora::MsgAnswer;

// Expected BackColor values, held as signed 32-bit numbers because get("BackColor").toLong()
// reports them that way; the cast keeps the high bit as a negative int32_t.
constexpr int32_t kScrollBar = static_cast<int32_t>(0x80000000u);
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);

TEST_P(Registers, TheHospitalRegisterShowsAndFindsButChangesNothing) {
    frmSpitale* screen = open<frmSpitale>("mnuSpitale");
    ASSERT_TRUE(screen);
    // The title is padded with 34 leading spaces before its text, so the comparison builds the
    // same prefix.
    EXPECT_EQ(screen->windowTitle(), QString(34, u' ') + QStringLiteral("Introducere / editare / eliminare spitale"));
    EXPECT_EQ(screen->findChild<QGroupBox*>(QStringLiteral("frmDateGenerale"))->title(),
              QStringLiteral("Date generale"));
    EXPECT_EQ(label(*screen, "cmbJudet"), QStringLiteral(" Judet:"));
    EXPECT_EQ(label(*screen, "ctlCodSpital"), QStringLiteral(" Cod spital:"));
    EXPECT_EQ(label(*screen, "ctlDenSpital"), QStringLiteral(" Denumire:"));
    // The county key 13 comes from the configuration the fixture writes; the next test starts with
    // "-1" instead and sees no county.
    EXPECT_EQ(screen->cmbJudet()->get("Cheie").toLong(), 13);
    EXPECT_EQ(screen->cmbJudet()->get("BackColor").toLong(), kScrollBar);
    for (velmora::HostedControl* field : {screen->ctlCodSpital(), screen->ctlDenSpital()}) {
        EXPECT_EQ(field->get("Valoare").toString(), "");
        EXPECT_EQ(field->get("BackColor").toLong(), kButtonFace);
    }
    for (velmora::HostedControl* field : {screen->cmbJudet(), screen->ctlCodSpital(), screen->ctlDenSpital()}) {
        EXPECT_FALSE(field->get("Enabled").toBool());
        EXPECT_FALSE(field->widget()->isEnabled());
    }
    // Under buttonMask's scheme (bit i+1 for enabled button i), 72 is 8 + 64: only buttons 2
    // ("Cauta...") and 5 ("Iesire") are on. The Tab check further down relies on the same pair.
    EXPECT_EQ(mask(*screen), 72);
    EXPECT_EQ(screen->cmdButton(3)->text(), QStringLiteral("Adauga"));

    // searchAndPick chooses the row whose first column reads 1; rowWithId would answer -1 if the
    // sample lacked that hospital.
    searchAndPick(*screen, [](QTreeWidget& list) { return rowWithId(list, 1); });
    EXPECT_EQ(screen->ctlCodSpital()->get("Valoare").toString(), "SJU01");
    EXPECT_EQ(screen->ctlDenSpital()->get("Valoare").toString(), "Spitalul Judetean de Urgenta Exemplu");
    EXPECT_EQ(screen->cmbJudet()->get("Cheie").toLong(), 13);
    // 120 is 8 + 16 + 32 + 64, so buttons 2 to 5 are on. "Salveaza" and "Renunta" stay off because
    // nothing has been changed yet.
    EXPECT_EQ(mask(*screen), 120);

    boxes.clear();
    // The count is taken before the click, so the refused deletion can be shown to leave the table
    // as it was.
    const long long hospitals = storedRows("Nom_Spitale");
    test::click(screen->cmdButton(4));
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Stergerea unui spital nu este permisa in aceasta versiune a aplicatiei."}));
    EXPECT_EQ(storedRows("Nom_Spitale"), hospitals);
    EXPECT_EQ(screen->ctlCodSpital()->get("Valoare").toString(), "SJU01");
    EXPECT_EQ(mask(*screen), 120);

    test::click(screen->cmdButton(3));  // "Adauga": a new blank hospital of the configured county
    EXPECT_EQ(screen->ctlCodSpital()->get("Valoare").toString(), "");
    EXPECT_EQ(screen->cmbJudet()->get("Cheie").toLong(), 13);
    // "IsNew" is read straight from the screen's object, not from any widget.
    EXPECT_TRUE(com::getProperty(*screen->object(), "IsNew").toBool());
    EXPECT_EQ(mask(*screen), 72);

    // The disabled fields are no tab stops: Tab goes between the enabled buttons.
    test::focus(screen->cmdButton(2));
    // With mask 72, buttons 3 and 4 are disabled and the fields are no stops, so Tab from button 2
    // lands on button 5.
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen->cmdButton(5));

    test::click(screen->cmdButton(5));  // "Iesire"
    // "Iesire" closes the screen's MDI window, so none is left in the area.
    EXPECT_EQ(mainWindow()->mdiArea()->subWindowList().size(), 0);
}

TEST_P(Registers, WithoutAConfiguredCountyTheHospitalRegisterStartsOnNone) {
    // start rewrites the configuration with no county and no hospital, and reinstalls fresh data
    // first.
    start("-1", "-1");
    frmSpitale* screen = open<frmSpitale>("mnuSpitale");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->cmbJudet()->get("ListIndex").toLong(), -1);
    EXPECT_EQ(com::getProperty(*screen->object(), "IdJudet").toLong(), -1);
    EXPECT_EQ(mask(*screen), 72);
    // Any county's hospital can be found: the first county is offered, and Cluj chosen.
    bool picked = false;
    // The click at the end opens the dialog modally and blocks, so this zero-delay timer must be
    // queued before it; it then runs inside the dialog's own event loop. The ASSERT there only
    // leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->combo("cmbJudet")->get("Enabled").toBool());
        dialog->combo("cmbJudet")->put("Cheie", com::Variant(int32_t{13}));
        // The flag is set before pickIn, so the check after the click proves the dialog was
        // reached. The reject makes sure the click returns even if the pick did not close the
        // dialog.
        picked = true;
        pickIn(*dialog, [](QTreeWidget& list) { return rowWithId(list, 10); });
        if (dialog->isVisible()) dialog->reject();
    });
    test::click(screen->cmdButton(2));
    ASSERT_TRUE(picked);
    EXPECT_EQ(screen->ctlCodSpital()->get("Valoare").toString(), "SMC02");
    // The county combo follows the found hospital, here county 13 chosen in the dialog.
    EXPECT_EQ(screen->cmbJudet()->get("Cheie").toLong(), 13);
    EXPECT_EQ(mask(*screen), 120);
    // The ward register needs a configured hospital.
    boxes.clear();
    // The menu is triggered directly because the ward screen refuses to open while the configured
    // hospital is "-1".
    mainWindow()->menuItem(QStringLiteral("mnuSectii"))->trigger();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Spitalul trebuie mai intai configurat."}));
}

TEST_P(Registers, ANewWardIsCheckedSavedAndReadBack) {
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Selectie/Adaugare/Editare/Stergere informatii sectii selectate"));
    EXPECT_EQ(screen->findChild<QGroupBox*>(QStringLiteral("frmDateGenerale"))->title(),
              QStringLiteral("Date generale:"));
    EXPECT_EQ(label(*screen, "cmbSpital"), QStringLiteral("Spital"));
    EXPECT_EQ(label(*screen, "cmbSectie"), QStringLiteral("Sectie"));
    EXPECT_EQ(label(*screen, "ctlNrSectie"), QStringLiteral("Nr. sectie"));
    EXPECT_EQ(screen->cmbSpital()->get("Cheie").toLong(), 1);
    EXPECT_FALSE(screen->cmbSpital()->get("Enabled").toBool());
    EXPECT_EQ(screen->cmbSpital()->get("BackColor").toLong(), kScrollBar);
    EXPECT_EQ(screen->cmbSectie()->get("ListIndex").toLong(), -1);
    EXPECT_EQ(screen->ctlNrSectie()->get("Valoare").toLong(), 0);
    // Either the combo itself or one of its inner widgets may hold the focus.
    EXPECT_TRUE(screen->cmbSectie()->widget()->isAncestorOf(QApplication::focusWidget()) ||
                screen->cmbSectie()->widget() == QApplication::focusWidget());  // the first open stop
    EXPECT_EQ(screen->cmdButton(3)->text(), QStringLiteral("Adauga..."));
    EXPECT_EQ(mask(*screen), 72);

    // A ward type picked and left for the number: dirty, but the number is still missing.
    test::focus(screen->cmbSectie()->widget());
    // Two Down presses choose an entry in the ward-type combo.
    test::pressKey(Qt::Key_Down);
    test::pressKey(Qt::Key_Down);
    EXPECT_EQ(mask(*screen), 72);  // nothing pushed before the field is left
    test::pressKey(Qt::Key_Tab);
    // Leaving the field pushes the change: 6 is 2 + 4, so only buttons 0 ("Salveaza") and 1
    // ("Renunta") are on.
    EXPECT_EQ(mask(*screen), 6);
    // The chosen type is kept so the saved row can be compared with it.
    const int32_t type = screen->cmbSectie()->get("Cheie").toLong();
    boxes.clear();
    test::click(screen->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Erori in antetul obiectului:\r\nNumarul sectiei de lucru trebuie specificat.\r\n\r\n\r\n");
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Information);
    // The sample holds 8 wards; the refused save adds none and keeps the screen dirty.
    EXPECT_EQ(wardRows(), 8);
    EXPECT_EQ(mask(*screen), 6);

    test::focus(screen->ctlNrSectie()->widget());
    test::typeText(QStringLiteral("3"));
    boxes.clear();
    test::click(screen->cmdButton(0));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Obiectul a fost salvat cu succes!"}));
    EXPECT_EQ(wardRows(), 9);
    // The new row's id is taken from the screen's object after the save.
    const int32_t id = com::getProperty(*screen->object(), "IdSectieFiltrat").toLong();
    EXPECT_EQ(ward(id, "IdSpital"), 1);
    EXPECT_EQ(ward(id, "IdSectie"), type);
    EXPECT_EQ(ward(id, "NrSectie"), 3);
    EXPECT_EQ(mask(*screen), 120);

    // "Renunta" on a new ward: back to the configured hospital, no type, number 0.
    test::click(screen->cmdButton(3));
    test::focus(screen->ctlNrSectie()->widget());
    test::typeText(QStringLiteral("5"));
    test::pressKey(Qt::Key_Tab);
    test::click(screen->cmdButton(1));
    EXPECT_EQ(screen->cmbSpital()->get("Cheie").toLong(), 1);
    EXPECT_EQ(screen->cmbSectie()->get("ListIndex").toLong(), -1);
    EXPECT_EQ(screen->ctlNrSectie()->get("Valoare").toLong(), 0);
    EXPECT_EQ(mask(*screen), 72);
}

TEST_P(Registers, AFoundWardIsEditedRestoredTwiceAndSaved) {
    dropSheetsOf(8);
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    searchAndPick(*screen, [](QTreeWidget& list) { return rowWithId(list, 8); });
    EXPECT_EQ(screen->cmbSectie()->get("Cheie").toLong(), ward(8, "IdSectie"));
    EXPECT_EQ(screen->ctlNrSectie()->get("Valoare").toLong(), 2);
    EXPECT_EQ(mask(*screen), 120);

    // Two rounds show that "Renunta" restores the loaded number 2 each time, not only the first;
    // the round is printed with any failure.
    for (int round = 0; round < 2; ++round) {
        test::focus(screen->ctlNrSectie()->widget());
        test::typeText(QStringLiteral("4"));
        test::pressKey(Qt::Key_Tab);
        EXPECT_EQ(mask(*screen), 6);
        test::click(screen->cmdButton(1));
        EXPECT_EQ(screen->ctlNrSectie()->get("Valoare").toLong(), 2) << round;
        EXPECT_EQ(mask(*screen), 120) << round;
    }
    test::focus(screen->ctlNrSectie()->widget());
    test::typeText(QStringLiteral("5"));
    test::pressKey(Qt::Key_Tab);
    boxes.clear();
    test::click(screen->cmdButton(0));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Obiectul a fost salvat cu succes!"}));
    // The typed key is added after the shown 2, so "5" gives 25.
    EXPECT_EQ(ward(8, "NrSectie"), 25);
    // An edit updates the row in place: the count stays 8.
    EXPECT_EQ(wardRows(), 8);
}

TEST_P(Registers, DeletingAWardAsksFirst) {
    dropSheetsOf(7);
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    // ItemSelectat loads ward 7 without the dialog; IdSectieFiltrat reads 7 afterwards.
    screen->ItemSelectat(7, "");
    // The scripted message handler answers No to the next box.
    boxes.answer(MsgAnswer::No);
    test::click(screen->cmdButton(4));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Obiectul va fi sters permanent din baza de date!\r\nDoriti sa continuati?");
    EXPECT_EQ(boxes.shown()[0].buttons, velmora::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Exclamation);
    EXPECT_EQ(boxes.shown()[0].title, "ATENTIE!");
    EXPECT_EQ(wardRows(), 8);
    EXPECT_EQ(com::getProperty(*screen->object(), "IdSectieFiltrat").toLong(), 7);
    EXPECT_EQ(mask(*screen), 120);

    boxes.clear();
    boxes.answer(MsgAnswer::Yes);
    test::click(screen->cmdButton(4));
    // The only box shown is the confirmation itself.
    EXPECT_EQ(boxes.shown().size(), 1u);  // no message confirms the deletion
    EXPECT_EQ(wardRows(), 7);
    // The deleted row reads -1, and the screen falls back to a new ward of the configured
    // hospital.
    EXPECT_EQ(ward(7, "IdSpital"), -1);
    EXPECT_TRUE(com::getProperty(*screen->object(), "IsNew").toBool());
    EXPECT_EQ(screen->cmbSectie()->get("ListIndex").toLong(), -1);
    EXPECT_EQ(screen->cmbSpital()->get("Cheie").toLong(), 1);
    EXPECT_EQ(mask(*screen), 72);
}

// The confirmation as the user meets it, on the screen: Esc and the close box answer No,
// only "Da" deletes.
TEST_P(Registers, TheDeleteConfirmationTakesEscAndTheCloseBoxForNo) {
    dropSheetsOf(7);
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    screen->ItemSelectat(7, "");
    // answerWith clicks "Sterge" with the real QMessageBox on screen. answerOnScreen removes the
    // scripted answers for that click, and `asked` proves the box appeared.
    const auto answerWith = [&](const std::function<void(QMessageBox&)>& answer) {
        bool asked = false;
        test::answerOnScreen([&] { test::click(screen->cmdButton(4)); },
                             [&](QMessageBox& box) {
                                 asked = true;
                                 EXPECT_EQ(box.windowTitle(), QStringLiteral("ATENTIE!"));
                                 EXPECT_EQ(box.icon(), QMessageBox::Warning);
                                 answer(box);
                             });
        EXPECT_TRUE(asked);
    };
    // Esc answers No: no row goes.
    answerWith([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(wardRows(), 8);
    // Closing the box also answers No, and ward 7 stays loaded.
    answerWith([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(wardRows(), 8);
    EXPECT_EQ(com::getProperty(*screen->object(), "IdSectieFiltrat").toLong(), 7);
    // Only the button captioned "Da" is clicked, which deletes the row.
    answerWith([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QStringLiteral("Da")) button->click();
    });
    EXPECT_EQ(wardRows(), 7);
    EXPECT_TRUE(com::getProperty(*screen->object(), "IsNew").toBool());
}

// A deletion the database refuses leaves no deletion mark waiting behind "Salveaza".
// A database file held by another program: the engine's own lock.
class RegistersOnFile : public Registers {};

// These tests run only on the SQLite file (see the instantiation at the end), where a second
// connection can hold the lock.
TEST_P(RegistersOnFile, ADeleteThatFailsLeavesTheWardAsLastLoaded) {
    dropSheetsOf(6);
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    screen->ItemSelectat(6, "");
    boxes.answer(MsgAnswer::Yes);
    // A second connection holds a write lock taken with BEGIN IMMEDIATE for as long as the click
    // runs.
    test::whileLocked(database(), "BEGIN IMMEDIATE", [&] { test::click(screen->cmdButton(4)); });
    // Two boxes are expected: the confirmation answered Yes, then the error report from
    // cmdButton_Click.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(test::isErrorReport(boxes.shown()[1], "frmSectii", "cmdButton_Click"));
    EXPECT_EQ(ward(6, "IdSpital"), 1);
    EXPECT_FALSE(com::getProperty(*screen->object(), "IsDeleted").toBool());
    EXPECT_FALSE(com::getProperty(*screen->object(), "IsDirty").toBool());
    EXPECT_EQ(com::getProperty(*screen->object(), "IdSectieFiltrat").toLong(), 6);
    // Buttons 2 to 5 are on, as after a plain load.
    EXPECT_EQ(mask(*screen), 120);  // "Salveaza" is not offered: nothing waits to be saved

    boxes.clear();
    boxes.answer(MsgAnswer::Yes);
    // whileLocked has returned, so the second connection no longer holds the lock.
    test::click(screen->cmdButton(4));  // the lock is gone
    EXPECT_EQ(ward(6, "IdSpital"), -1);
    EXPECT_EQ(mask(*screen), 72);
}

TEST_P(RegistersOnFile, ASaveRefusedByALockedDatabaseKeepsWhatWasTyped) {
    dropSheetsOf(4);
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    screen->ItemSelectat(4, "");
    test::focus(screen->ctlNrSectie()->widget());
    test::typeText(QStringLiteral("7"));
    test::pressKey(Qt::Key_Tab);
    boxes.clear();
    test::whileLocked(database(), "BEGIN IMMEDIATE", [&] { test::click(screen->cmdButton(0)); });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(test::isErrorReport(boxes.shown()[0], "frmSectii", "cmdButton_Click"));
    // The error text is searched for the busy description, and the whole text is printed if the
    // search fails.
    EXPECT_NE(boxes.shown()[0].text.find("Descriere Eroare: Baza de date este folosita de alt program. Incercati din "
                                         "nou dupa ce acesta o elibereaza.\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    // The stored number is still 1, while the field keeps 17: the typed 7 after the loaded 1.
    EXPECT_EQ(ward(4, "NrSectie"), 1);
    EXPECT_EQ(screen->ctlNrSectie()->get("Valoare").toLong(), 17);
    EXPECT_TRUE(com::getProperty(*screen->object(), "IsDirty").toBool());
    // Still dirty, so "Salveaza" and "Renunta" stay on for a retry.
    EXPECT_EQ(mask(*screen), 6);

    boxes.clear();
    test::click(screen->cmdButton(0));  // the lock is gone: the same values are saved
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Obiectul a fost salvat cu succes!"}));
    EXPECT_EQ(ward(4, "NrSectie"), 17);
    EXPECT_EQ(mask(*screen), 120);
}

// Opened from the menu, a screen has the focus on its first enabled control (the keys
// go somewhere at once); the hospital register's fields are disabled, so "Cauta..." has it.
TEST_P(Registers, AScreenOpensWithTheFocusOnItsFirstEnabledControl) {
    frmSectii* wards = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(wards);
    // The ward screen's first enabled stop is its type combo.
    EXPECT_TRUE(focusWithin(wards->cmbSectie()->widget()));
    // Closing the ward screen first leaves the hospital screen as the only one.
    test::click(wards->cmdButton(5));
    frmSpitale* hospitals = open<frmSpitale>("mnuSpitale");
    ASSERT_TRUE(hospitals);
    // Every field of the hospital screen is disabled, so the focus starts on "Cauta...".
    EXPECT_EQ(QApplication::focusWidget(), hospitals->cmdButton(2));
    bool opened = false;
    // The timer only records that the dialog opened and rejects it, so the key press below
    // returns.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<frmSelect*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    test::pressKey(Qt::Key_Return);  // Enter opens the selection dialog at once
    EXPECT_TRUE(opened);
}

TEST_P(Registers, TabFollowsTheFieldsThenTheEnabledButtons) {
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    test::focus(screen->cmbSectie()->widget());
    test::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(focusWithin(screen->ctlNrSectie()->widget()));
    test::pressKey(Qt::Key_Tab);
    // Mask 72 leaves only buttons 2 and 5 as stops after the fields.
    EXPECT_EQ(QApplication::focusWidget(), screen->cmdButton(2));  // "Salveaza", "Renunta" disabled
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen->cmdButton(5));
    // Backtab walks the same order in reverse, back into the number field.
    test::pressKey(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), screen->cmdButton(2));
    test::pressKey(Qt::Key_Backtab);
    EXPECT_TRUE(focusWithin(screen->ctlNrSectie()->widget()));
}

// A user who never touches the mouse finds a ward, renumbers it, saves and deletes it:
// Tab, arrows, Enter on the focused buttons and on the chosen row, Space on a button.
TEST_P(Registers, AWardIsFoundChangedSavedAndDeletedWithTheKeyboardAlone) {
    execStored("DELETE FROM Velmora_Sectie");  // whichever ward comes first may go
    frmSectii* screen = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(screen);
    // The screen opens with the focus in its first enabled field: two Tabs reach "Cauta...".
    ASSERT_TRUE(focusWithin(screen->cmbSectie()->widget()));
    // Two Tabs pass from the type combo through the number field to "Cauta...".
    test::pressKey(Qt::Key_Tab);
    test::pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), screen->cmdButton(2));
    bool picked = false;
    // This runs inside the dialog's modal loop, started by the Return at the end of the block.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->activateWindow();  // the offscreen platform has no window manager to do it
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog->cmdCauta());
        test::pressKey(Qt::Key_Return);  // Enter presses the focused button
        // Enter on "Cauta" fills the list and moves the focus into the list of wards.
        EXPECT_EQ(QApplication::focusWidget(), dialog->list(velmora::SelectKind::Sectii));
        // One Down selects the first row; Enter on it picks that row and closes the dialog.
        test::pressKey(Qt::Key_Down);
        picked = true;
        test::pressKey(Qt::Key_Return);
        if (dialog->isVisible()) dialog->reject();
    });
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(picked);
    // No modal window is left once the pick returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const int32_t id = com::getProperty(*screen->object(), "IdSectieFiltrat").toLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(mask(*screen), 120);

    test::focus(screen->ctlNrSectie()->widget());
    // "0" is added after the stored number, and the saved 10 below shows it was 1.
    test::typeText(QStringLiteral("0"));
    test::pressKey(Qt::Key_Tab);  // on to "Salveaza", the first enabled button
    EXPECT_EQ(QApplication::focusWidget(), screen->cmdButton(0));
    boxes.clear();
    test::pressKey(Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Obiectul a fost salvat cu succes!"}));
    EXPECT_EQ(ward(id, "NrSectie"), 10);

    test::focus(screen->cmdButton(4));
    boxes.answer(MsgAnswer::Yes);
    // Space presses the focused "Sterge"; the scripted Yes confirms, and the row then reads -1.
    test::pressKey(Qt::Key_Space);
    EXPECT_EQ(ward(id, "NrSectie"), -1);
    EXPECT_EQ(wardRows(), 7);
}

// The main suite runs once for each engine that allEngines lists, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Registers, allEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(File, RegistersOnFile, testing::Values(Engine::SQLite), engineName);

}  // namespace

namespace {

// Each screen drawn as the user sees it: it fits a 1024 x 768 screen and no caption is cut.
// With VELMORA_SCREENSHOTS set to a folder, the pictures are kept there.
class ScreenPictures : public Registers {
protected:
    // Checks that the window fits the screen and that no visible caption or button is narrower
    // than its size hint, which would cut its text. The picture is saved only when the folder
    // variable is set.
    void expectWholeAndSave(QWidget& window, const char* file) {
        // Pending layout events are run first, so the sizes checked are the final ones.
        QCoreApplication::processEvents();
        EXPECT_LE(window.width(), 1024) << file;
        EXPECT_LE(window.height(), 700) << file;  // below the menu and status bar of the main window
        for (QLabel* caption : window.findChildren<QLabel*>()) {
            if (caption->isVisible()) {
                EXPECT_GE(caption->width(), caption->sizeHint().width())
                    << file << " " << caption->text().toStdString();
            }
        }
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << file << " " << button->text().toStdString();
            }
        }
        // grab is taken even without the folder, so a window that cannot be drawn still fails.
        const QPixmap picture = window.grab();
        ASSERT_FALSE(picture.isNull());
        const QByteArray folder = qgetenv("VELMORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(file)));
        }
    }
};

TEST_P(ScreenPictures, RegisterScreensAndTheSelectionDialog) {
    frmSectii* wards = open<frmSectii>("mnuSectii");
    ASSERT_TRUE(wards);
    wards->ItemSelectat(2, "");
    // parentWidget is the MDI frame, so its title bar and border are part of the check.
    expectWholeAndSave(*wards->parentWidget(), "velmora-sectii.png");
    frmSpitale* hospitals = open<frmSpitale>("mnuSpitale");
    ASSERT_TRUE(hospitals);
    hospitals->ItemSelectat(1, "");
    expectWholeAndSave(*hospitals->parentWidget(), "velmora-spitale.png");

    const char* files[] = {"velmora-selectie-spitale.png", "velmora-selectie-costspital.png",
                           "velmora-selectie-sectii.png", "velmora-selectie.png"};
    // The values 0 to 3 are cast to SelectKind in turn; the file names are listed in that same
    // order.
    for (int kind = 0; kind < 4; ++kind) {
        frmSelect dialog(mainWindow());
        dialog.setTipSelect(static_cast<velmora::SelectKind>(kind));
        dialog.show();
        QCoreApplication::processEvents();
        // Only the fourth kind is given a period key before the search, so that it lists rows.
        if (kind == 3) dialog.combo("cmbPerioadaSectie")->put("Cheie", com::Variant(int32_t{1}));
        // cmdCauta_Click fills the list, so the sizes and the picture include its rows.
        dialog.cmdCauta_Click();
        expectWholeAndSave(dialog, files[kind]);
    }
    const QPixmap main = mainWindow()->grab();  // the two screens inside the main window
    if (const QByteArray folder = qgetenv("VELMORA_SCREENSHOTS"); !folder.isEmpty())
        main.save(QString::fromLocal8Bit(folder) + QStringLiteral("/velmora-main-registers.png"));
}

// The pictures are taken on the SQLite engine only.
INSTANTIATE_TEST_SUITE_P(File, ScreenPictures, testing::Values(Engine::SQLite), engineName);

}  // namespace
