// The hospital cost-sheet form on the real libraries and the sample database, driven by
// keys and clicks: a whole sheet typed and saved, group totals, the rules' box, a refused
// save that keeps every typed value, reload through the selection dialog, "Renunta",
// "Sterge", refused values, and the hospital combo without a configured county.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "../support/rawdb.h"
#include "costsheet_support.h"
#include "forms/hostedcontrol.h"
#include "screens/costsheet_rules.h"
#include "screens/frmcostspital.h"
#include "shell/globalui.h"

namespace {

using velmora::HostedControl;
using Velmora_Business::SheetKind;

// The exact text of the single box a successful save shows, compared against the full list of
// shown boxes.
const std::string kSaved = "Obiectul a fost salvat cu succes!";

// Same layout as the ward fixture, but on the hospital screen and its table; each TEST_P runs per
// engine.
class CostSpitalForm : public test::CostSheetSession, public testing::WithParamInterface<Engine> {
protected:
    // Calls ScreenSession::SetUp directly, then opens the hospital screen by its menu item name,
    // so each test starts on a new form.
    void SetUp() override {
        ScreenSession::SetUp();
        openForm("mnuCostSpital");
    }
    // Narrows the base helper to the hospital table: callers give a column expression and a WHERE
    // clause.
    int64_t stored(const std::string& column, const std::string& where) const {
        return CostSheetSession::stored("Velmora_Spital", column, where);
    }
    // Periods are picked by the combo's key, the same number the WHERE clauses use as IdPerioada.
    void pickPeriod(int32_t idPerioada) { pick("cmbPerioada", idPerioada); }
};

// Checks the opening state: size and place, the configured hospital preselected and locked, every
// amount zero, locked totals sharing one back colour, the first tab pages and the focus in the
// period combo.
TEST_P(CostSpitalForm, OpensOnABlankSheetOfTheConfiguredHospital) {
    EXPECT_NE(qobject_cast<velmora::frmCostSpital*>(form), nullptr);
    EXPECT_EQ(form->windowTitle(), velmora::costSheetCaption(SheetKind::Hospital));
    // The form has a fixed 789 by 483 size and sits at the top-left of an MDI child window that
    // has no maximise button.
    EXPECT_EQ(form->size(), QSize(789, 483));
    auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(mask(), 72);
    // Hospital 1 is this session's configured hospital; it is chosen on opening and copied into
    // the sheet's IdSpital.
    EXPECT_EQ(field("cmbSpital").get("Cheie").toLong(), 1);
    EXPECT_EQ(field("cmbPerioada").get("ListIndex").toLong(), -1);
    EXPECT_EQ(sheetLong("IdSpital"), 1);
    EXPECT_FALSE(dirty());
    // Every amount field listed for the hospital sheet starts at zero.
    for (const auto& spec : velmora::costSheetFields(SheetKind::Hospital)) EXPECT_EQ(shown(spec.name), 0) << spec.name;
    // The hospital combo is locked because the hospital comes from the configuration; ctlc23 is
    // locked here too, unlike on the ward sheet.
    for (const char* locked : {"cmbSpital", "ctlc23", "ctlc24", "ctlc25"}) {
        EXPECT_FALSE(field(locked).get("Enabled").toBool()) << locked;
        // The colour is compared as the signed 32-bit long the property returns, hence the cast.
        EXPECT_EQ(field(locked).get("BackColor").toLong(), static_cast<int32_t>(0x8000000Fu)) << locked;
    }
    // Both tab strips open on their first page.
    EXPECT_EQ(form->layout().SSTab1->currentIndex(), 0);
    EXPECT_EQ(form->layout().SSTab2->currentIndex(), 0);
    // The keys start in the period combo: the hospital combo before it is locked.
    EXPECT_TRUE(test::hasFocus(field("cmbPerioada").widget()));
}

// Typing a part re-shows its group total as the sum of the parts: 120, then 120 + 30 = 150 in
// group 24, 7 in group 23, and -4 in group 25, so negative parts count too.
TEST_P(CostSpitalForm, APartReShowsItsGroupTotalAndATotalClearsItsParts) {
    pickPeriod(7);
    typeInto("ctlc24_03", "120");
    EXPECT_EQ(shown("ctlc24"), 120);
    typeInto("ctlc24_07", "30");
    EXPECT_EQ(shown("ctlc24"), 150);
    typeInto("ctlc23_02", "7");
    EXPECT_EQ(shown("ctlc23"), 7);
    typeInto("ctlc25_09", "-4");
    EXPECT_EQ(shown("ctlc25"), -4);

    // A total pushed (it is locked here, but the push is the same) clears its parts.
    field("ctlc24").put("Valoare", com::Variant(int32_t{500}));
    // pushField sends the field's new Valoare to the sheet as typing would; setting a total this
    // way zeroes its parts, while group 23 keeps its 7.
    form->pushField(field("ctlc24"));
    EXPECT_EQ(shown("ctlc24"), 500);
    EXPECT_EQ(shown("ctlc24_03"), 0);
    EXPECT_EQ(shown("ctlc24_07"), 0);
    EXPECT_EQ(shown("ctlc23"), 7);
}

// Walks the rule check: a clean sheet cannot be saved; the first refused save lists only rules[0],
// the second only rules[3], and the third save succeeds.
TEST_P(CostSpitalForm, TheRulesBoxListsWhatFailsAndNothingIsSavedUntilCorrected) {
    // Row count kept to prove the refused saves wrote nothing.
    const auto before = storedRows("Velmora_Spital");
    // A clean sheet's save button is disabled, so the click shows no box at all.
    test::click(form->cmdButton(0));  // not dirty: "Salveaza" is disabled, nothing happens
    EXPECT_TRUE(boxes.shown().empty());

    pickPeriod(7);
    // Picking the period dirties the sheet; with every amount still zero, the box holds only
    // rules[0]'s message.
    test::click(form->cmdButton(0));
    const auto rules = velmora::consistencyRules(SheetKind::Hospital);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Erori in antetul obiectului:\r\n" + std::string(rules[0].message) + "\r\n\r\n\r\n");
    // Rule failures come as an Information box titled ATENTIE!, unlike the Critical error reports
    // in later tests.
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Information);
    EXPECT_EQ(boxes.shown()[0].title, "ATENTIE!");
    EXPECT_EQ(storedRows("Velmora_Spital"), before);

    boxes.clear();
    typeInto("ctlc11_2", "10");  // rule 1 now holds; the total of category 2 falls short
    typeInto("ctlTCP", "5");     // and the personnel total falls short of nothing: it holds
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Erori in antetul obiectului:\r\n" + std::string(rules[3].message) + "\r\n\r\n\r\n");

    boxes.clear();
    typeInto("ctlc02_2", "10");  // equality holds
    // Typing ctlc02_2 leaves ctlc11_2 as typed.
    EXPECT_EQ(shown("ctlc11_2"), 10);
    typeInto("ctlTCP", "10");
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    // The stored column holds the scaled value of the typed 10.
    EXPECT_EQ(stored("c02_2", "IdPerioada=7"), 10 * com::Currency::Scale);
}

// Period 1 already has a sheet for the sample hospital, so the save is refused as a duplicate with
// a Critical report from cmdButton_Click; all typing, the group total and the dirty state survive.
TEST_P(CostSpitalForm, ASaveRefusedForADuplicatePeriodKeepsEveryTypedValue) {
    pickPeriod(1);  // the sample hospital's sheet of period 1 exists
    typeInto("ctlTCP", "777");
    typeInto("ctlc22", "55");
    typeInto("ctlc24_01", "3");
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    const auto& box = boxes.shown()[0];
    EXPECT_EQ(box.icon, velmora::MsgIcon::Critical);
    EXPECT_NE(box.text.find("Sume aferente perioadei si spitalului specificate in antet au fost inserate deja.\r\n"
                            "Editati valorile inserate anterior.\r\nModulul: frmCostSpital\r\n"
                            "Subrutina/Functia: cmdButton_Click\r\n"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(shown("ctlTCP"), 777);
    EXPECT_EQ(shown("ctlc22"), 55);
    // ctlc24 shows 3, the sum of its only typed part ctlc24_01.
    EXPECT_EQ(shown("ctlc24"), 3);
    EXPECT_TRUE(dirty());
    EXPECT_EQ(mask(), 6);

    boxes.clear();
    // Only the period changes; the same typed amounts are saved as the new row for period 8.
    pickPeriod(8);
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(stored("TCP", "IdPerioada=8"), 777 * com::Currency::Scale);
    // The group total is stored as c24, not only its parts.
    EXPECT_EQ(stored("c24", "IdPerioada=8"), 3 * com::Currency::Scale);
}

// A database file held by another program: the engine's own lock.
class CostSpitalFormOnFile : public CostSpitalForm {};

// A second SQLite connection holds an exclusive lock during the save; the failure keeps the
// typing, and the next save, after the holder is gone, succeeds without retyping.
TEST_P(CostSpitalFormOnFile, ASaveTheDatabaseRefusesKeepsTheTypingForTheNextSave) {
    pickPeriod(7);
    typeInto("ctlTCP", "5");
    typeInto("ctlc25_04", "8");
    {
        rawdb::RawDb holder = rawdb::openRaw(database(), SQLITE_OPEN_READWRITE);
        rawdb::rawExec(holder.get(), "BEGIN EXCLUSIVE");
        test::click(form->cmdButton(0));
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Critical);
    EXPECT_NE(boxes.shown()[0].text.find("Modulul: frmCostSpital\r\nSubrutina/Functia: cmdButton_Click\r\n"),
              std::string::npos);
    EXPECT_EQ(shown("ctlTCP"), 5);
    // ctlc25 shows 8, the sum of its single typed part.
    EXPECT_EQ(shown("ctlc25"), 8);
    EXPECT_TRUE(dirty());
    EXPECT_EQ(mask(), 6);

    boxes.clear();
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(stored("c25_04", "IdPerioada=7"), 8 * com::Currency::Scale);
}

// Another user saved the sheet after this screen loaded it: nothing of this screen is
// written over it, the typed figures stay, and once loaded again the change is saved.
TEST_P(CostSpitalForm, ASheetAnotherUserSavedMeanwhileIsNotWrittenOverAndTheTypingStays) {
    // The period 2 sheet is loaded, then changed behind the form; saving over it is refused as an
    // error report and the stored row stays as the other change left it.
    const int64_t idCost = storedInt("SELECT IdCost FROM Velmora_Spital WHERE IdPerioada=2");
    const std::string row = "IdCost=" + std::to_string(idCost);
    // Loads the sheet with this IdCost directly, without opening the selection dialog.
    form->ItemSelectat(static_cast<int32_t>(idCost), "");
    // Writes c26 straight to the database after the load, as another user's save would; the checks
    // below read it back as 444 whole units.
    execStored("UPDATE Velmora_Spital SET c26=" + moneyLiteral(4440000) + " WHERE " + row);
    typeInto("ctlc22", "55");
    typeInto("ctlc24_01", "3");
    boxes.clear();
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    const auto& box = boxes.shown()[0];
    // isErrorReport matches the box to an error report of frmCostSpital's cmdButton_Click.
    EXPECT_TRUE(test::isErrorReport(box, "frmCostSpital", "cmdButton_Click"));
    EXPECT_NE(box.text.find("Descriere Eroare: Fisa a fost modificata de alt utilizator dupa ce a fost incarcata. "
                            "Notati modificarile, apasati Renunta, apoi incarcati fisa cu Cauta... si refaceti "
                            "modificarile.\r\n"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(shown("ctlc22"), 55);
    EXPECT_EQ(shown("ctlc24_01"), 3);
    EXPECT_TRUE(dirty());
    EXPECT_EQ(mask(), 6);
    // The other change to c26 stays, and c22 is not the 55 this screen typed.
    EXPECT_EQ(stored("c26", row), 444 * com::Currency::Scale);
    EXPECT_NE(stored("c22", row), 55 * com::Currency::Scale);

    boxes.clear();
    // Loading again shows the stored 444; 55 is typed once more, and that save keeps both values.
    form->ItemSelectat(static_cast<int32_t>(idCost), "");
    EXPECT_EQ(shown("ctlc26"), 444);
    typeInto("ctlc22", "55");
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(stored("c22", row), 55 * com::Currency::Scale);
    EXPECT_EQ(stored("c26", row), 444 * com::Currency::Scale);
}

// 922337203685477 alone is accepted and kept on screen, but a rule's sum with the 1 in ctlc02_2
// leaves the currency range: error 6 from cmdButton_Click, nothing stored, typing kept.
TEST_P(CostSpitalForm, ARuleSumBeyondTheCurrencyRangeIsReportedAndNothingSaved) {
    pickPeriod(7);
    typeInto("ctlc02_1", "922337203685477");
    typeInto("ctlc02_2", "1");
    const auto before = storedRows("Velmora_Spital");
    boxes.clear();
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind from position 0 checks the text starts with the error number line.
    EXPECT_EQ(boxes.shown()[0].text.rfind("Numar Eroare: 6.\r\n", 0), 0u) << boxes.shown()[0].text;
    EXPECT_NE(boxes.shown()[0].text.find("Subrutina/Functia: cmdButton_Click"), std::string::npos);
    EXPECT_EQ(storedRows("Velmora_Spital"), before);
    EXPECT_EQ(shown("ctlc02_1"), 922337203685477);
    EXPECT_TRUE(dirty());
}

// Loads period 3 through the selection dialog, compares every field with its column, then twice
// types changes and presses Renunta, which restores the loaded values each time.
TEST_P(CostSpitalForm, ASheetFoundThroughTheSelectionDialogIsShownAndRestoredByRenunta) {
    const int64_t idCost = storedInt("SELECT IdCost FROM Velmora_Spital WHERE IdPerioada=3");
    ASSERT_GT(idCost, 0);
    // The dialog is opened from page 2 of SSTab1 so the load can be seen to switch back to page 0.
    form->layout().SSTab1->setCurrentIndex(2);
    const auto watcher = test::chooseInSelection(1, idCost);
    test::click(form->cmdButton(2));
    reactivate();
    EXPECT_EQ(sheetLong("IdCost"), idCost);
    EXPECT_FALSE(dirty());
    // 120 is the mask of a loaded, unchanged sheet; it is also expected after a declined delete.
    EXPECT_EQ(mask(), 120);
    EXPECT_EQ(form->layout().SSTab1->currentIndex(), 0);
    EXPECT_EQ(field("cmbPerioada").get("Cheie").toLong(), 3);
    EXPECT_EQ(field("cmbSpital").get("Cheie").toLong(), 1);
    for (const auto& spec : velmora::costSheetFields(SheetKind::Hospital))
        EXPECT_EQ(field(spec.name).get("Valoare").toCurrency().units(),
                  stored(spec.tag, "IdCost=" + std::to_string(idCost)))
            << spec.name;

    // The loaded values, compared after each Renunta.
    const int64_t tcp = shown("ctlTCP");
    const int64_t c24 = shown("ctlc24");
    // A second round shows Renunta still restores the stored sheet after one restore.
    for (int round = 0; round < 2; ++round) {
        typeInto("ctlTCP", "1");
        typeInto("ctlc24_02", "1");
        EXPECT_NE(shown("ctlc24"), c24);
        EXPECT_EQ(mask(), 6);
        // On a loaded sheet Renunta goes back to the stored values instead of clearing them, as it
        // does on a new sheet.
        test::click(form->cmdButton(1));
        EXPECT_EQ(shown("ctlTCP"), tcp) << round;
        EXPECT_EQ(shown("ctlc24"), c24) << round;
        EXPECT_FALSE(dirty());
        EXPECT_EQ(mask(), 120);
    }
    // Neither round shows any box: Renunta asks nothing.
    EXPECT_TRUE(boxes.shown().empty());
}

// Renunta on a new sheet empties it but keeps the configured hospital; Adauga on a loaded sheet
// starts a new one and moves the focus from ctlTCP to the period combo.
TEST_P(CostSpitalForm, RenuntaAndAdaugaLeaveABlankSheetWithTheFocusOnThePeriod) {
    pickPeriod(7);
    typeInto("ctlc72", "12");
    test::click(form->cmdButton(1));
    EXPECT_EQ(shown("ctlc72"), 0);
    EXPECT_EQ(field("cmbPerioada").get("ListIndex").toLong(), -1);
    EXPECT_EQ(field("cmbSpital").get("Cheie").toLong(), 1);
    EXPECT_EQ(sheetLong("IdPerioada"), -1);
    EXPECT_FALSE(dirty());
    EXPECT_EQ(mask(), 72);
    EXPECT_TRUE(test::hasFocus(field("cmbPerioada").widget()));

    // Loads the sheet with the smallest IdCost, so Adauga below is pressed on a stored sheet.
    form->ItemSelectat(static_cast<int32_t>(storedInt("SELECT min(IdCost) FROM Velmora_Spital")), "");
    test::focus(field("ctlTCP").widget());
    test::click(form->cmdButton(3));  // "Adauga"
    EXPECT_TRUE(com::getProperty(*form->object(), "IsNew").toBool());
    EXPECT_EQ(shown("ctlTCP"), 0);
    EXPECT_EQ(sheetLong("IdSpital"), 1);
    EXPECT_TRUE(test::hasFocus(field("cmbPerioada").widget()));
    EXPECT_EQ(mask(), 72);
}

// With no answer set the question is answered No and the row stays with mask 120; with Yes the row
// goes, no success box follows, and the form starts a new sheet.
TEST_P(CostSpitalForm, SterngeAsksAndRemovesTheSheetOnlyOnYes) {
    const int64_t idCost = storedInt("SELECT IdCost FROM Velmora_Spital WHERE IdPerioada=2");
    form->ItemSelectat(static_cast<int32_t>(idCost), "");
    test::click(form->cmdButton(4));  // answered "Nu"
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Obiectul va fi sters permanent din baza de date!\r\nDoriti sa continuati?");
    EXPECT_EQ(boxes.shown()[0].buttons, velmora::MsgButtons::YesNo);
    EXPECT_EQ(stored("count(*)", "IdCost=" + std::to_string(idCost)), 1);
    EXPECT_EQ(mask(), 120);

    boxes.clear();
    boxes.answer(velmora::MsgAnswer::Yes);
    test::click(form->cmdButton(4));
    EXPECT_EQ(boxes.shown().size(), 1u);  // the question only: no success message
    EXPECT_EQ(stored("count(*)", "IdCost=" + std::to_string(idCost)), 0);
    EXPECT_TRUE(com::getProperty(*form->object(), "IsNew").toBool());
    EXPECT_EQ(shown("ctlTCP"), 0);
    EXPECT_EQ(mask(), 72);
    EXPECT_TRUE(test::hasFocus(field("cmbPerioada").widget()));
}

// The question on the screen itself: Escape and the close box answer "Nu".
TEST_P(CostSpitalForm, StergeAnsweredByEscapeOrTheCloseBoxKeepsTheSheet) {
    const int64_t idCost = storedInt("SELECT IdCost FROM Velmora_Spital WHERE IdPerioada=2");
    form->ItemSelectat(static_cast<int32_t>(idCost), "");
    // Runs once with Escape and once closing the box; both leave the sheet loaded and stored.
    for (const bool escape : {true, false}) {
        // answerOnScreen runs the first callable, acts on the real QMessageBox with the second,
        // and returns the question it showed.
        const std::string asked = test::answerOnScreen([&] { test::click(form->cmdButton(4)); },
                                                       [&](QMessageBox& box) {
                                                           if (escape) QTest::keyClick(&box, Qt::Key_Escape);
                                                           else box.close();
                                                       });
        // On screen the line break is a plain LF, where the recorded box text carries CR LF.
        EXPECT_EQ(asked, "Obiectul va fi sters permanent din baza de date!\nDoriti sa continuati?") << escape;
        EXPECT_EQ(stored("count(*)", "IdCost=" + std::to_string(idCost)), 1) << escape;
        EXPECT_EQ(sheetLong("IdCost"), idCost) << escape;
        EXPECT_EQ(mask(), 120) << escape;
    }
}

// Three refused inputs, each reported with the previous value kept: an amount past the currency
// range, a part whose group total would leave it, and pasted decimals.
TEST_P(CostSpitalForm, ValuesThatCannotBeStoredAreReportedAndThePreviousValueKept) {
    // ctlc26 first holds 40, so keeping the previous value can be seen.
    typeInto("ctlc26", "40");
    boxes.clear();
    // Twenty digits are beyond the currency range: ctlc26_Validate reports error 6, and both the
    // field and the object's c26 keep 40.
    typeInto("ctlc26", "99999999999999999999");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Numar Eroare: 6.\r\n"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_NE(boxes.shown()[0].text.find("Modulul: frmCostSpital\r\nSubrutina/Functia: ctlc26_Validate\r\n"),
              std::string::npos);
    EXPECT_EQ(shown("ctlc26"), 40);
    EXPECT_EQ(com::getProperty(*form->object(), "c26").toCurrency(), com::Currency::fromInteger(40));

    // A part whose group total would leave the currency range.
    boxes.clear();
    // The large amount alone keeps ctlc25 in range, so no box.
    typeInto("ctlc25_01", "922337203685477");
    EXPECT_TRUE(boxes.shown().empty());
    // Adding 1 would push the group total past the range, so ctlc25_02_Validate fails, the part
    // goes back to 0 and the total keeps its old sum.
    typeInto("ctlc25_02", "1");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Subrutina/Functia: ctlc25_02_Validate"), std::string::npos);
    EXPECT_EQ(shown("ctlc25_02"), 0);
    EXPECT_EQ(shown("ctlc25"), 922337203685477);

    // Pasted text with decimals: amounts are whole numbers, so the paste is refused with
    // the whole-number notice and nothing reaches the sheet.
    boxes.clear();
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    // The field's tab page is shown first so the field can take the focus.
    velmora::showPageOf(form->layout(), field("ctlc27").widget());
    test::focus(field("ctlc27").widget());
    // Shift+Insert pastes the clipboard's 12.5; Tab then leaves the field, which runs its check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);  // paste
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Sumele si numarul de angajati se introduc ca numere intregi."});
    // The object's c27 stays a default Currency and the field shows 0.
    EXPECT_EQ(com::getProperty(*form->object(), "c27").toCurrency(), com::Currency());
    EXPECT_EQ(shown("ctlc27"), 0);
}

// Walking SSTab2 from the last page to the first, each page focuses its ctlc02_<page+1> field;
// switching SSTab1 away and back keeps typed values.
TEST_P(CostSpitalForm, TheCategoryTabsFocusTheirTotalAndThePagesKeepTheirValues) {
    typeInto("ctlc13_1", "8");
    for (int tab = 5; tab >= 0; --tab) {
        form->layout().SSTab2->setCurrentIndex(tab);
        // processEvents lets the focus move from the tab change happen before the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::hasFocus(field("ctlc02_" + std::to_string(tab + 1)).widget())) << tab;
    }
    form->layout().SSTab1->setCurrentIndex(1);
    form->layout().SSTab1->setCurrentIndex(0);
    EXPECT_EQ(shown("ctlc13_1"), 8);

    // Backtab crosses back to the previous page's last field.
    form->layout().SSTab2->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // The focus is on ctlc02_2 after switching to page 1; Backtab moves to ctlAngajati_1 and turns
    // SSTab2 back to page 0.
    test::pressKey(Qt::Key_Backtab);
    EXPECT_TRUE(test::hasFocus(field("ctlAngajati_1").widget()));
    EXPECT_EQ(form->layout().SSTab2->currentIndex(), 0);
}

// Starts the session through start without a configured county instead of the base SetUp, then
// opens the hospital screen.
class CostSpitalNoCounty : public CostSpitalForm {
protected:
    void SetUp() override {
        start("-1", "1");
        openForm("mnuCostSpital");
    }
};

// The combo lists only the sheet's hospital, and loading a sheet then pressing Adauga twice
// neither adds it again nor shows a box.
TEST_P(CostSpitalNoCounty, TheHospitalComboShowsTheSheetsHospitalOnce) {
    HostedControl& combo = field("cmbSpital");
    EXPECT_EQ(combo.get("ListCount").toLong(), 1);
    EXPECT_EQ(combo.get("Cheie").toLong(), 1);
    EXPECT_EQ(combo.get("Text").toString(), "Spitalul Judetean de Urgenta Exemplu");
    const int64_t idCost = storedInt("SELECT min(IdCost) FROM Velmora_Spital");
    for (int round = 0; round < 2; ++round) {
        form->ItemSelectat(static_cast<int32_t>(idCost), "");
        test::click(form->cmdButton(3));
    }
    EXPECT_EQ(combo.get("ListCount").toLong(), 1);
    EXPECT_EQ(combo.get("Cheie").toLong(), 1);
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CostSpitalForm, allEngines(), engineName);
// Only SQLite is used for the file-lock test, whose database file a second connection can lock.
INSTANTIATE_TEST_SUITE_P(File, CostSpitalFormOnFile, testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CostSpitalNoCounty, allEngines(), engineName);

}  // namespace
