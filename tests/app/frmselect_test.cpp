// The selection dialog on the sample database: each kind's caption, tab, presets, WHERE
// clause for each combination of its combos, and its rows against SQLite's own count; the
// empty result, a search that fails, and the double click that hands an id back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include "forms/hostedcontrol.h"
#include "screen_session.h"
#include "forms/frmselect.h"
#include "shell/globalui.h"

namespace {

using velmora::frmSelect;
using velmora::SelectKind;

// Fixture run once per engine in allEngines(); it reaches the database and the message-box
// recorder only through the session's execStored, storedInt, start, database and boxes.
class SelectionDialog : public test::ScreenSession, public testing::WithParamInterface<Engine> {
protected:
    // A dialog of that kind; one never given a kind for none.
    std::unique_ptr<frmSelect> openDialog(std::optional<SelectKind> kind) {
        // The dialog's parent is the main window, and the unique_ptr destroys it at the end of the
        // caller's scope, so each test can open several dialogs in turn.
        auto dialog = std::make_unique<frmSelect>(mainWindow());
        // The kind is set before show; with nullopt setTipSelect is never called, which the first
        // test uses to see the plain caption and a search that lists nothing.
        if (kind) dialog->setTipSelect(*kind);
        dialog->show();
        // Lets the events queued by show run, so focus and captions are settled before the test
        // reads them.
        QCoreApplication::processEvents();
        return dialog;
    }
    // Expected numbers come straight from the database, never from the dialog under test.
    long long count(const std::string& sql) { return storedInt(sql); }
    // Runs the search and checks the rows against the database's own count of the same criteria.
    void expectSearch(frmSelect& dialog, SelectKind kind, const std::string& where, const std::string& countSql) {
        // Calls the search handler directly instead of clicking the button; the WHERE text is then
        // compared exactly, spacing and the "And" joiner included, e.g. " WHERE a.IdPerioada=3 And
        // a.IdSpital=1".
        dialog.cmdCauta_Click();
        EXPECT_EQ(dialog.where(), where);
        const long long expected = count(countSql);
        // Both the list and the count label must agree with the database; streaming the clause
        // names the failing combination.
        EXPECT_EQ(dialog.list(kind)->topLevelItemCount(), expected) << where;
        EXPECT_EQ(dialog.lblCount()->text().toLongLong(), expected) << where;
    }
    // Gives the column texts of one top-level row; an index past the end yields an empty list,
    // because the loop stops when item is null.
    static QStringList row(QTreeWidget* list, int index) {
        QStringList texts;
        QTreeWidgetItem* item = list->topLevelItem(index);
        for (int c = 0; item && c < item->columnCount(); ++c) texts << item->text(c);
        return texts;
    }
};

// The four arrays are indexed by the kind's integer value, so their order has to follow
// SelectKind's order.
TEST_P(SelectionDialog, EachKindShowsOnlyItsTabWithItsCaptionColumnsAndFocus) {
    const char* captions[] = {"SelectieSPITAL", "Selectie sume velmora la nivel de spital", "Selectie sectii spital",
                              "Selectie sume velmora la nivel de sectie"};
    const QStringList tabs{"Spitale", "Velmora Spital", "Sectii spital", "Velmora sectie"};
    const QStringList headers[] = {{"IdSpital", "Cod spital", "Denumire spital"},
                                   {"IdCost", "Perioada"},
                                   {"IdSectieFiltrat", "Cod sectie", "Nr. Sectie"},
                                   {"IdCost", "Perioada", "Cod Sectie"}};
    // Two kinds put focus on the search button and the other two on their period combo.
    const char* focused[] = {"cmdCauta", "cmbPerioadaSpital", "cmdCauta", "cmbPerioadaSectie"};
    for (int kind = 0; kind < 4; ++kind) {
        auto dialog = openDialog(static_cast<SelectKind>(kind));
        EXPECT_EQ(dialog->windowTitle().toStdString(), captions[kind]);
        for (int tab = 0; tab < 4; ++tab) {
            EXPECT_EQ(dialog->ssTab()->tabText(tab), tabs[tab]);
            // Every tab keeps its text, but only the one whose index equals the kind is visible.
            EXPECT_EQ(dialog->ssTab()->isTabVisible(tab), tab == kind) << kind << " " << tab;
        }
        EXPECT_EQ(dialog->ssTab()->currentIndex(), kind);
        QStringList shown;
        QTreeWidget* list = dialog->list(static_cast<SelectKind>(kind));
        for (int c = 0; c < list->columnCount(); ++c) shown << list->headerItem()->text(c);
        EXPECT_EQ(shown, headers[kind]);
        // Before any search the count label reads "0".
        EXPECT_EQ(dialog->lblCount()->text(), QStringLiteral("0"));
        QWidget* now = QApplication::focusWidget();
        QWidget* target = dialog->findChild<QWidget*>(QString::fromLatin1(focused[kind]));
        ASSERT_TRUE(target);
        // An ancestor match is also accepted, because focus may land on a child inside the hosted
        // combo rather than on the combo itself.
        EXPECT_TRUE(now && (now == target || target->isAncestorOf(now))) << kind;
        // Calling show a second time leaves the caption as it was.
        dialog->show();  // showing again does not add to the caption
        EXPECT_EQ(dialog->windowTitle().toStdString(), captions[kind]);
    }
    // No kind: the caption is "Selectie", and the search below must leave all four lists empty.
    auto none = openDialog(std::nullopt);  // no kind: no tab, no search
    EXPECT_EQ(none->windowTitle(), QStringLiteral("Selectie"));
    none->cmdCauta_Click();
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(none->list(static_cast<SelectKind>(kind))->topLevelItemCount(), 0);
}

// Adds one hospital in county 13, with its code and name padded by spaces, and one in county 12,
// which the filter has to leave out.
TEST_P(SelectionDialog, HospitalsOfTheConfiguredCountyWithCodesAndNamesTrimmed) {
    execStored(
        "INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES "
        "('  AB2 ', ' Spitalul Doi  ', 13), ('ZZ9', 'Alt judet', 12)");
    auto dialog = openDialog(SelectKind::Spitale);
    velmora::HostedControl* county = dialog->combo("cmbJudet");
    EXPECT_FALSE(county->get("Enabled").toBool());
    // With a configured county the county combo is disabled, shows that county, and has a fixed
    // BackColor value; the value is compared as a 32-bit signed number.
    EXPECT_EQ(county->get("BackColor").toLong(), static_cast<int32_t>(0x8000000Fu));
    EXPECT_EQ(county->get("Cheie").toLong(), 13);
    expectSearch(*dialog, SelectKind::Spitale, " WHERE a.IdJudet=13",
                 "SELECT count(*) FROM Nom_Spitale WHERE IdJudet=13");
    // The id of the added row is assigned by the database, so it is read back; the lookup uses the
    // padded code, which shows the stored value keeps its spaces and the list trims them.
    const QString added = QString::number(count("SELECT IdSpital FROM Nom_Spitale WHERE CodSpital='  AB2 '"));
    ASSERT_GE(dialog->list(SelectKind::Spitale)->topLevelItemCount(), 2);
    // "AB2" sorts before "SJU01", so the added hospital comes first.
    EXPECT_EQ(row(dialog->list(SelectKind::Spitale), 0),
              (QStringList{added, "AB2", "Spitalul Doi"}));  // ordered by code
    EXPECT_EQ(row(dialog->list(SelectKind::Spitale), 1),
              (QStringList{"1", "SJU01", "Spitalul Judetean de Urgenta Exemplu"}));
    // After a search the first row is current and the list has focus.
    EXPECT_EQ(dialog->list(SelectKind::Spitale)->currentItem(), dialog->list(SelectKind::Spitale)->topLevelItem(0));
    EXPECT_EQ(QApplication::focusWidget(), dialog->list(SelectKind::Spitale));
    // A second search starts from an empty list.
    expectSearch(*dialog, SelectKind::Spitale, " WHERE a.IdJudet=13",
                 "SELECT count(*) FROM Nom_Spitale WHERE IdJudet=13");
}

// start("-1", "-1") restarts the session with neither a county nor a hospital configured, so the
// county combo stays enabled.
TEST_P(SelectionDialog, WithoutAConfiguredCountyTheFirstIsPresetAndAnyCanBeChosen) {
    start("-1", "-1");
    auto dialog = openDialog(SelectKind::Spitale);
    velmora::HostedControl* county = dialog->combo("cmbJudet");
    EXPECT_TRUE(county->get("Enabled").toBool());
    EXPECT_EQ(county->get("ListIndex").toLong(), 0);
    // The first county's key depends on the county list, so it is read from the combo instead of
    // being hard-coded.
    const int32_t first = county->get("Cheie").toLong();
    expectSearch(*dialog, SelectKind::Spitale, " WHERE a.IdJudet=" + std::to_string(first),
                 "SELECT count(*) FROM Nom_Spitale WHERE IdJudet=" + std::to_string(first));
    county->put("Cheie", com::Variant(int32_t{13}));
    expectSearch(*dialog, SelectKind::Spitale, " WHERE a.IdJudet=13",
                 "SELECT count(*) FROM Nom_Spitale WHERE IdJudet=13");
    // Clearing the selection drops the filter: an empty WHERE lists every hospital.
    county->put("ListIndex", com::Variant(int16_t{-1}));
    expectSearch(*dialog, SelectKind::Spitale, "", "SELECT count(*) FROM Nom_Spitale");
}

// Hospital sheets: county and hospital are both locked, and the period starts with nothing
// selected.
TEST_P(SelectionDialog, HospitalSheetsByPeriodAndTheLockedHospital) {
    auto dialog = openDialog(SelectKind::CostSpital);
    velmora::HostedControl* county = dialog->combo("cmbJudetSpital");
    velmora::HostedControl* hospital = dialog->combo("cmbSpital");
    velmora::HostedControl* period = dialog->combo("cmbPerioadaSpital");
    EXPECT_FALSE(county->get("Enabled").toBool());
    EXPECT_FALSE(hospital->get("Enabled").toBool());
    // Here the disabled county combo has a different BackColor value from the one on the hospitals
    // tab.
    EXPECT_EQ(county->get("BackColor").toLong(), static_cast<int32_t>(0x8000000Au));
    EXPECT_EQ(county->get("Cheie").toLong(), 13);
    EXPECT_EQ(hospital->get("Cheie").toLong(), 1);  // filled by the county's click
    EXPECT_EQ(period->get("ListIndex").toLong(), -1);
    // With no period selected, only the hospital filters.
    expectSearch(*dialog, SelectKind::CostSpital, " WHERE a.IdSpital=1",
                 "SELECT count(*) FROM Velmora_Spital WHERE IdSpital=1");
    EXPECT_EQ(row(dialog->list(SelectKind::CostSpital), 0), (QStringList{"1", "Ianuarie 2024"}));
    // Setting Cheie selects period 3; the period condition is written before the hospital one.
    period->put("Cheie", com::Variant(int32_t{3}));
    expectSearch(*dialog, SelectKind::CostSpital, " WHERE a.IdPerioada=3 And a.IdSpital=1",
                 "SELECT count(*) FROM Velmora_Spital WHERE IdPerioada=3 AND IdSpital=1");
    // The sample holds one sheet for hospital 1 in period 3.
    EXPECT_EQ(dialog->list(SelectKind::CostSpital)->topLevelItemCount(), 1);
    hospital->put("ListIndex", com::Variant(int16_t{-1}));
    expectSearch(*dialog, SelectKind::CostSpital, " WHERE a.IdPerioada=3",
                 "SELECT count(*) FROM Velmora_Spital WHERE IdPerioada=3");
    period->put("ListIndex", com::Variant(int16_t{-1}));
    expectSearch(*dialog, SelectKind::CostSpital, "", "SELECT count(*) FROM Velmora_Spital");

    // Cleared so that only the box from the empty search below is checked.
    boxes.clear();
    period->put("Cheie", com::Variant(int32_t{7}));  // a period without sheets
    expectSearch(*dialog, SelectKind::CostSpital, " WHERE a.IdPerioada=7",
                 "SELECT count(*) FROM Velmora_Spital WHERE IdPerioada=7");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nu exista inregistrari in baza pentru selectia efectuata !"}));
    EXPECT_EQ(dialog->lblCount()->text(), QStringLiteral("0"));
    // After an empty result the label stays "0" and focus goes back into the period combo.
    EXPECT_TRUE(period->widget()->isAncestorOf(QApplication::focusWidget()));
}

TEST_P(SelectionDialog, WardsAndWardSheetsAreThoseOfTheConfiguredHospital) {
    // Wards are limited to the configured hospital 1, whose combo is locked.
    auto wards = openDialog(SelectKind::Sectii);
    velmora::HostedControl* hospital = wards->combo("cmbSpitalSectie");
    EXPECT_FALSE(hospital->get("Enabled").toBool());
    EXPECT_EQ(hospital->get("Cheie").toLong(), 1);
    expectSearch(*wards, SelectKind::Sectii, " WHERE a.IdSpital=1",
                 "SELECT count(*) FROM Lista_Sectii___Filtrat WHERE IdSpital=1");
    EXPECT_EQ(row(wards->list(SelectKind::Sectii), 0).size(), 3);
    // The third column holds the ward's number, here "1".
    EXPECT_EQ(row(wards->list(SelectKind::Sectii), 0)[2], QStringLiteral("1"));  // its number

    auto sheets = openDialog(SelectKind::CostSectie);
    velmora::HostedControl* period = sheets->combo("cmbPerioadaSectie");
    expectSearch(*sheets, SelectKind::CostSectie, " WHERE a.IdSpital=1",
                 "SELECT count(*) FROM Velmora_Sectie WHERE IdSpital=1");
    // The sample holds 48 ward sheets for hospital 1.
    EXPECT_EQ(sheets->list(SelectKind::CostSectie)->topLevelItemCount(), 48);
    period->put("Cheie", com::Variant(int32_t{2}));
    expectSearch(*sheets, SelectKind::CostSectie, " WHERE a.IdPerioada=2 And a.IdSpital=1",
                 "SELECT count(*) FROM Velmora_Sectie WHERE IdPerioada=2 AND IdSpital=1");
    EXPECT_EQ(row(sheets->list(SelectKind::CostSectie), 0)[1], QStringLiteral("Februarie 2024"));
    EXPECT_FALSE(row(sheets->list(SelectKind::CostSectie), 0)[2].isEmpty());  // the ward's code
    boxes.clear();
    // Period 9 has no ward sheets, so the search reports that nothing was found.
    period->put("Cheie", com::Variant(int32_t{9}));
    expectSearch(*sheets, SelectKind::CostSectie, " WHERE a.IdPerioada=9 And a.IdSpital=1",
                 "SELECT count(*) FROM Velmora_Sectie WHERE IdPerioada=9 AND IdSpital=1");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nu exista inregistrari in baza pentru selectia efectuata !"}));
    EXPECT_TRUE(period->widget()->isAncestorOf(QApplication::focusWidget()));
}

TEST_P(SelectionDialog, PresetIdsTheListsDoNotHoldLeaveNoSelectionAndKeepTheSearchBounded) {
    // A configured hospital without a configured county: the hospital list is empty.
    start("-1", "1");
    auto wards = openDialog(SelectKind::Sectii);
    // Without a county the hospital list stays empty, so preset hospital 1 cannot be selected, yet
    // the search still filters on it.
    EXPECT_EQ(wards->combo("cmbSpitalSectie")->get("ListIndex").toLong(), -1);
    expectSearch(*wards, SelectKind::Sectii, " WHERE a.IdSpital=1",
                 "SELECT count(*) FROM Lista_Sectii___Filtrat WHERE IdSpital=1");
    auto sheets = openDialog(SelectKind::CostSpital);
    EXPECT_EQ(sheets->combo("cmbJudetSpital")->get("ListIndex").toLong(), -1);
    EXPECT_EQ(sheets->combo("cmbSpital")->get("ListCount").toLong(), 0);
    // For hospital sheets the same empty lists give no condition at all, so every sheet is listed.
    expectSearch(*sheets, SelectKind::CostSpital, "", "SELECT count(*) FROM Velmora_Spital");
    // A configured county that the county list does not hold.
    test::reconfigure(
        [](GlobalUI::Configuration::Place& place, GlobalUI::Configuration::Folders&) { place.idJudet = 13; });
    // The county list is replaced by one without county 13: nothing is selected and no box
    // appears, but the search still filters on 13.
    GlobalUI::session().lists().setListaJudete("1&Alba|2&Arad|");
    auto hospitals = openDialog(SelectKind::Spitale);
    EXPECT_EQ(hospitals->combo("cmbJudet")->get("ListIndex").toLong(), -1);
    EXPECT_TRUE(boxes.shown().empty());
    expectSearch(*hospitals, SelectKind::Spitale, " WHERE a.IdJudet=13",
                 "SELECT count(*) FROM Nom_Spitale WHERE IdJudet=13");
}

// A database file held by another program: the engine's own lock.
class SelectionDialogOnFile : public SelectionDialog {};

// Runs only on a SQLite file, where another connection can hold an exclusive lock.
TEST_P(SelectionDialogOnFile, ASearchThatFailsIsReportedAndTheDialogStaysUsable) {
    auto dialog = openDialog(SelectKind::Sectii);
    // The search runs while the database is held under BEGIN EXCLUSIVE, so its query fails.
    test::whileLocked(database(), "BEGIN EXCLUSIVE", [&] { dialog->cmdCauta_Click(); });
    // The failure gives exactly one error report naming the form and the handler, the busy cursor
    // is restored, and the dialog stays open.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(test::isErrorReport(boxes.shown()[0], "frmSelect", "cmdCauta_Click"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Once the lock is released, the same dialog searches normally.
    expectSearch(*dialog, SelectKind::Sectii, " WHERE a.IdSpital=1",
                 "SELECT count(*) FROM Lista_Sectii___Filtrat WHERE IdSpital=1");
}

TEST_P(SelectionDialog, ADoubleClickHandsTheIdBackBeforeTheDialogCloses) {
    auto dialog = openDialog(SelectKind::CostSectie);
    std::vector<std::pair<int32_t, QString>> chosen;
    bool openDuringHandler = false;
    // Records each id and text it is given, and whether the dialog was still visible while the
    // handler ran.
    QObject::connect(dialog.get(), &frmSelect::ItemSelectat, [&](int32_t id, const QString& text) {
        chosen.emplace_back(id, text);
        openDuringHandler = dialog->isVisible();
    });
    // Nothing listed: a double click on the empty list does nothing.
    QTest::mouseDClick(dialog->list(SelectKind::CostSectie)->viewport(), Qt::LeftButton);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(dialog->isVisible());

    dialog->cmdCauta_Click();
    QTreeWidget* list = dialog->list(SelectKind::CostSectie);
    // The second row is used so that a pass cannot come from the row that is already current after
    // the search.
    QTreeWidgetItem* second = list->topLevelItem(1);
    ASSERT_TRUE(second);
    const QRect rect = list->visualItemRect(second);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(chosen.empty());  // a single click chooses nothing
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(chosen.size(), 1u);
    // The id is taken from the row's first column, and the text is handed back empty.
    EXPECT_EQ(chosen[0].first, second->text(0).toInt());
    EXPECT_EQ(chosen[0].second, QString());
    // The signal fires while the dialog is still visible; only after that is the dialog closed as
    // Accepted, with the cursor restored.
    EXPECT_TRUE(openDuringHandler);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every engine runs the general tests, while the locking test is built for SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, SelectionDialog, allEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(File, SelectionDialogOnFile, testing::Values(Engine::SQLite), engineName);

}  // namespace
