// The ward cost-sheet form on the real libraries and the sample database: a whole sheet
// typed with keys and saved, article 23 typed apart from its parts and checked by its own
// rule, the ward combo, reload through the selection dialog, and a hospital without wards.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "../support/rawdb.h"
#include "costsheet_support.h"
#include "screens/costsheet_rules.h"
#include "screens/frmcostsectie.h"
#include "shell/globalui.h"

namespace {

using Velmora_Business::SheetKind;

// The exact text of the single box a successful save shows; tests compare the whole list of shown
// boxes with it, so any extra box fails them.
const std::string kSaved = "Obiectul a fost salvat cu succes!";

// Each TEST_P runs once per engine given to the INSTANTIATE_TEST_SUITE_P lines below; the session
// base supplies form, field, pick, typeInto, boxes and the stored-row helpers used throughout.
class CostSectieForm : public test::CostSheetSession, public testing::WithParamInterface<Engine> {
protected:
    // Calls ScreenSession::SetUp rather than a nearer base, then opens the ward screen through its
    // menu item name, so every test starts on a freshly opened form.
    void SetUp() override {
        ScreenSession::SetUp();
        openForm("mnuCostSectie");
    }
    // Narrows the base helper to the ward table, so callers pass only a column expression (a
    // column or "count(*)") and a WHERE clause.
    int64_t stored(const std::string& column, const std::string& where) const {
        return CostSheetSession::stored("Velmora_Sectie", column, where);
    }
    // The sample's ward 8 (the second ward of type 1) has sheets for periods 1 to 6.
    void chooseWardAndPeriod(int32_t ward, int32_t period) {
        pick("cmbSectieFiltrat", ward);
        pick("cmbPerioada", period);
    }
};

// Checks the opening state: the form's type and caption, the combo listing the hospital's eight
// wards with none chosen, a clean sheet, locked group totals 24 and 25, and an open article 23.
TEST_P(CostSectieForm, OpensOnABlankSheetWithTheHospitalsWards) {
    EXPECT_NE(qobject_cast<velmora::frmCostSectie*>(form), nullptr);
    EXPECT_EQ(form->windowTitle(), velmora::costSheetCaption(SheetKind::Ward));
    velmora::HostedControl& wards = field("cmbSectieFiltrat");
    EXPECT_EQ(wards.get("ListCount").toLong(), 8);
    EXPECT_EQ(wards.get("ListIndex").toLong(), -1);
    EXPECT_FALSE(dirty());
    // 72 is the mask of a blank, unchanged sheet; the same value is expected after Renunta in the
    // tests below.
    EXPECT_EQ(mask(), 72);
    // ctlc24 and ctlc25 show sums of their parts (see the typing into ctlc24_03 later), while
    // ctlc23 stays open here, unlike on the hospital sheet.
    for (const char* locked : {"ctlc24", "ctlc25"}) EXPECT_FALSE(field(locked).get("Enabled").toBool()) << locked;
    for (const char* open : {"ctlc23", "cmbSectieFiltrat"}) EXPECT_TRUE(field(open).get("Enabled").toBool()) << open;
    // The keys start in the ward combo, the first stop of the form's tab order.
    EXPECT_TRUE(test::hasFocus(wards.widget()));

    // A ward chosen outside a load is the user's choice: the sheet takes the ward's hospital,
    // type and number and becomes dirty.
    wards.put("Cheie", com::Variant(int32_t{8}));
    // Only the "---2" piece of the caption is matched; its 2 agrees with the NrSectie the sheet
    // takes two lines below.
    EXPECT_NE(wards.get("Text").toString().find("---2"), std::string::npos) << wards.get("Text").toString();
    EXPECT_EQ(sheetLong("IdSectieFiltrat"), 8);
    EXPECT_EQ(sheetLong("NrSectie"), 2);
    EXPECT_TRUE(dirty());
    // A ward choice alone makes the sheet dirty, and the mask becomes 6, the value every dirty
    // sheet shows in these tests.
    EXPECT_EQ(mask(), 6);
}

// Article 23 is typed separately from ctlc23_01 and ctlc23_02, so the parts do not overwrite it;
// the save then checks it against their sum: 100 < 60 + 50 = 110 fails, and 100 >= 60 + 40 = 100
// passes.
TEST_P(CostSectieForm, Article23IsTypedApartFromItsPartsAndCheckedBeforeTheSave) {
    chooseWardAndPeriod(2, 9);
    typeInto("ctlTCP", "1");
    typeInto("ctlc23", "100");
    typeInto("ctlc23_01", "60");
    typeInto("ctlc23_02", "50");
    // Each field keeps its typed value: ctlc23 shows 100, not the 110 its parts add up to.
    EXPECT_EQ(shown("ctlc23"), 100);
    EXPECT_EQ(shown("ctlc23_01"), 60);
    EXPECT_EQ(shown("ctlc23_02"), 50);
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Index 8 of the ward rules is the article 23 rule; the box puts the one failing message
    // between the header line and three trailing CR LF pairs, and the whole text must match.
    EXPECT_EQ(boxes.shown()[0].text, "Erori in antetul obiectului:\r\n" +
                                         std::string(velmora::consistencyRules(SheetKind::Ward)[8].message) +
                                         "\r\n\r\n\r\n");
    // No row for period 9 was written by the refused save.
    EXPECT_EQ(stored("count(*)", "IdPerioada=9"), 0);

    boxes.clear();
    typeInto("ctlc23_02", "40");  // 100 >= 60 + 40
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    // Stored amounts are scaled currency integers: the typed 100 is read back as 100 * Scale.
    EXPECT_EQ(stored("c23", "IdPerioada=9"), 100 * com::Currency::Scale);
    EXPECT_EQ(stored("c23_02", "IdPerioada=9"), 40 * com::Currency::Scale);

    // Groups 24 and 25 stay summed on the ward sheet.
    typeInto("ctlc24_03", "9");
    // The saved sheet's other group 24 parts are zero, so typing 9 into one part re-shows the
    // total as 9.
    EXPECT_EQ(shown("ctlc24"), 9);
}

// Ward 8 has sheets for periods 1 to 6, so saving period 1 is a duplicate; the refusal names the
// ward, the typed 31 stays and the sheet stays dirty for another try.
TEST_P(CostSectieForm, ADuplicateSheetIsReportedInTheWardsWordsAndTheTypingKept) {
    chooseWardAndPeriod(8, 1);
    typeInto("ctlc72", "31");
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Only this part of the report is matched; the box carries further lines around it.
    EXPECT_NE(boxes.shown()[0].text.find("Sume aferente perioadei si sectiei specificate in antet au fost inserate "
                                         "deja.\r\nEditati valorile inserate anterior.\r\nModulul: frmCostSectie\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_EQ(shown("ctlc72"), 31);
    EXPECT_EQ(mask(), 6);
}

// A ward the sheet cannot look up (the database locked) is reported by the combo's click
// handler and the combo shows no ward; once free, the same pick is taken.
// A database file held by another program: the engine's own lock.
class CostSectieFormOnFile : public CostSectieForm {};

// Runs on SQLite only: a second raw connection holds an exclusive transaction while the ward is
// chosen, so the form's lookup fails inside the combo's click handler.
TEST_P(CostSectieFormOnFile, AWardPickTheDatabaseRefusesIsReportedByItsClickHandler) {
    velmora::HostedControl& wards = field("cmbSectieFiltrat");
    test::focus(wards.widget());
    {
        // The holder lives only inside this block; the second pick below succeeds, showing the
        // lock is gone once the block ends.
        rawdb::RawDb holder = rawdb::openRaw(database(), SQLITE_OPEN_READWRITE);
        // BEGIN EXCLUSIVE takes the lock at once rather than at a first write, so it is already
        // held when the pick runs.
        rawdb::rawExec(holder.get(), "BEGIN EXCLUSIVE");
        wards.put("Cheie", com::Variant(int32_t{8}));
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Modulul: frmCostSectie\r\nSubrutina/Functia: cmbSectieFiltrat_Click\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    // A failed pick leaves the combo with no selection and the sheet's ward at -1, so no ward is
    // shown that was not loaded.
    EXPECT_EQ(wards.get("ListIndex").toLong(), -1);
    EXPECT_EQ(sheetLong("IdSectieFiltrat"), -1);

    boxes.clear();
    // The same key, with the lock released, is taken without any box and marks the sheet dirty.
    wards.put("Cheie", com::Variant(int32_t{8}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(sheetLong("IdSectieFiltrat"), 8);
    EXPECT_TRUE(dirty());
}

TEST_P(CostSectieForm, AStoredSheetIsFoundShownAndDeleted) {
    // The stored sheet of period 4 for hospital 1's ward number 2, which the combo knows as key 8
    // (checked below).
    const std::string where = "IdPerioada=4 AND IdSectie=1 AND NrSectie=2";
    const int64_t idCost = stored("IdCost", where);
    ASSERT_GT(idCost, 0);
    // The watcher is held in a named variable for the rest of the test, so it outlives the click
    // that opens the dialog.
    const auto watcher = test::chooseInSelection(3, idCost);
    test::click(form->cmdButton(2));
    reactivate();
    EXPECT_EQ(sheetLong("IdCost"), idCost);
    EXPECT_FALSE(dirty());
    EXPECT_EQ(field("cmbSectieFiltrat").get("Cheie").toLong(), 8);
    EXPECT_EQ(field("cmbPerioada").get("Cheie").toLong(), 4);
    // costSheetFields pairs each field name on the form with its column tag; each Valoare's
    // currency units must equal the stored integer.
    for (const auto& spec : velmora::costSheetFields(SheetKind::Ward))
        EXPECT_EQ(field(spec.name).get("Valoare").toCurrency().units(), stored(spec.tag, where)) << spec.name;

    // The delete question is answered Yes in advance; unanswered, it leaves the row in place, as
    // the hospital tests show.
    boxes.answer(velmora::MsgAnswer::Yes);
    test::click(form->cmdButton(4));
    EXPECT_EQ(stored("count(*)", where), 0);
    // After the delete the form is on a new sheet, with no ward chosen and the focus back in the
    // ward combo.
    EXPECT_TRUE(com::getProperty(*form->object(), "IsNew").toBool());
    EXPECT_EQ(field("cmbSectieFiltrat").get("ListIndex").toLong(), -1);
    EXPECT_TRUE(test::hasFocus(field("cmbSectieFiltrat").widget()));
}

// On a new sheet, Renunta (button 1) clears the chosen ward and period together with the typed
// amounts.
TEST_P(CostSectieForm, RenuntaOnANewSheetClearsWardPeriodAndFigures) {
    chooseWardAndPeriod(5, 9);
    typeInto("ctlc10_1", "1234567");
    test::click(form->cmdButton(1));
    EXPECT_EQ(sheetLong("IdSectieFiltrat"), -1);
    EXPECT_EQ(sheetLong("IdPerioada"), -1);
    EXPECT_EQ(shown("ctlc10_1"), 0);
    EXPECT_EQ(field("cmbSectieFiltrat").get("ListIndex").toLong(), -1);
    EXPECT_EQ(mask(), 72);
    EXPECT_TRUE(test::hasFocus(field("cmbSectieFiltrat").widget()));
}

// The default locale is set to US English for the test and restored at its end; EXPECT failures do
// not leave the test, so the restore still runs.
TEST_P(CostSectieForm, TypedAmountsShowDigitGroupingAsOnTheHospitalSheet) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    typeInto("ctlc10_1", "1234567");
    typeInto("ctlc10_2", "1234567");
    // Reads the child QLineEdit named "txt", the text the user sees, rather than the control's
    // Valoare.
    const auto text = [this](const char* name) {
        return field(name).widget()->findChild<QLineEdit*>(QStringLiteral("txt"))->text().toStdString();
    };
    EXPECT_EQ(text("ctlc10_1"), "1,234,567");
    EXPECT_EQ(text("ctlc10_2"), "1,234,567");
    QLocale::setDefault(saved);
}

// A second hospital, with no wards, is inserted and made the configured one before the form opens,
// so the ward combo has nothing to list.
class CostSectieWithoutWards : public CostSectieForm {
protected:
    void SetUp() override {
        // CostSectieForm::SetUp is skipped because it opens the form; here the form must open only
        // after the configuration change.
        ScreenSession::SetUp();
        execStored(
            "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (2, 'SM02', 'Spital "
            "fara sectii', 13)");
        // Only idSpital changes; the county and folders keep the session's values.
        test::reconfigure(
            [](GlobalUI::Configuration::Place& place, GlobalUI::Configuration::Folders&) { place.idSpital = 2; });
        openForm("mnuCostSectie");
    }
};

// With no ward chosen, the save stops at the header check with the ward-required message.
TEST_P(CostSectieWithoutWards, TheWardComboIsEmptyAndASaveAsksForAWard) {
    EXPECT_EQ(field("cmbSectieFiltrat").get("ListCount").toLong(), 0);
    pick("cmbPerioada", 9);
    typeInto("ctlTCP", "5");
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Erori in antetul obiectului:\r\nSectia trebuie specificata.\r\n\r\n\r\n");
}

// allEngines supplies each engine and engineName names every instance after it.
INSTANTIATE_TEST_SUITE_P(Engines, CostSectieForm, allEngines(), engineName);
// The file-lock test needs SQLite, whose database file a second connection can lock.
INSTANTIATE_TEST_SUITE_P(File, CostSectieFormOnFile, testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CostSectieWithoutWards, allEngines(), engineName);

}  // namespace
