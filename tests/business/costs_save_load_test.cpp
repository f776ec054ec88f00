// Save, Load, LoadList and the sheet collections on a real database.
#include "costs_fixture.h"

#include <algorithm>
#include <thread>

#include "ado/connection.h"
#include "com/error.h"

namespace coststest {
namespace {

using namespace Velmora_Business;
using com::Currency;
using Strings = std::vector<std::string>;

// The exact description Save raises for a second hospital row with the same period and hospital;
// it is compared character for character, including the CRLF break.
constexpr const char* DuplicateHospital =
    "Sume aferente perioadei si spitalului specificate in antet au fost inserate deja.\r\n"
    "Editati valorile inserate anterior.";
// The ward sheet's counterpart, raised for a second row with the same period and ward.
constexpr const char* DuplicateWard =
    "Sume aferente perioadei si sectiei specificate in antet au fost inserate deja.\r\n"
    "Editati valorile inserate anterior.";

class CostSaveLoadTest : public CostsTest {
protected:
    // The header puts mark the new sheet dirty, so Save writes it.
    com::ComPtr<_CostSpital> hospitalSheet(int32_t period, int32_t hospital) {
        auto sheet = newCostSpital();
        sheet->put_IdPerioada(period);
        sheet->put_IdSpital(hospital);
        return sheet;
    }
    // Setting the ward id also looks up the hospital, ward type and ward number from the reference
    // rows.
    com::ComPtr<_CostSectie> wardSheet(int32_t period, int32_t ward) {
        auto sheet = newCostSectie();
        sheet->put_IdPerioada(period);
        sheet->put_IdSectieFiltrat(ward);
        return sheet;
    }
    // Stores c23 100 with the parts 10, 0, 5, 0 straight into a row of `table`.
    void storeInconsistentC23(const std::string& table, int64_t idCost) {
        // c23_02 and c23_04 keep the zeros of a fresh save, so the parts sum to 15 while the
        // stored total says 100.
        exec("UPDATE " + table + " SET c23=100, c23_01=10, c23_03=5 WHERE IdCost=" + std::to_string(idCost));
    }
};

TEST_P(CostSaveLoadTest, SaveInsertsUpdatesAndDeletesByTheMarks) {
    auto sheet = hospitalSheet(1, 1);
    // 123456789 units is an amount with four decimals; count reads it back as the same exact
    // integer.
    sheet->put_Amount("c72", Currency::fromUnits(123456789));
    // Writing a part of group 24 recomputes the total, so -3 in c24_07 stores c24 as -30000 units.
    sheet->put_Amount("c24_07", money(-3));
    // edited records the sheet's events; the empty log after Save shows that saving raises none.
    EventLog log = edited(*sheet, __CostSpital::iid);

    // Save inserts the row, takes the generated key into IdCost and clears IsNew and IsDirty.
    EXPECT_TRUE(sheet->Save(true));
    const int32_t id = sheet->get_IdCost();
    EXPECT_GT(id, 0);
    EXPECT_FALSE(sheet->get_IsNew());
    EXPECT_FALSE(sheet->get_IsDirty());
    EXPECT_TRUE(log.take().empty());
    const std::string row = " FROM Velmora_Spital WHERE IdCost=" + std::to_string(id);
    EXPECT_EQ(count("SELECT c72" + row), 123456789);  // exact units of 1/10 000
    EXPECT_EQ(count("SELECT c24" + row), -30000);
    EXPECT_EQ(count("SELECT IdSpital" + row), 1);

    // A stored, dirty sheet updates its own row by IdCost: the key stays the same and the table
    // still holds a single row.
    sheet->put_IdPerioada(2);
    sheet->put_Amount("c72", Currency{});
    EXPECT_TRUE(sheet->Save());
    EXPECT_EQ(sheet->get_IdCost(), id);
    EXPECT_EQ(count("SELECT IdPerioada" + row), 2);
    EXPECT_EQ(count("SELECT c72" + row), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 1);

    // The delete mark on a stored sheet removes its row; afterwards both marks are clear, but
    // IdCost still holds the old key.
    sheet->Delete();
    EXPECT_TRUE(sheet->Save());
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 0);
    EXPECT_FALSE(sheet->get_IsDeleted());
    EXPECT_FALSE(sheet->get_IsDirty());
    EXPECT_EQ(sheet->get_IdCost(), id);

    // Edited again, the sheet whose row is gone is inserted under a new key.
    sheet->put_Amount("TCP", money(1));
    // The old key is not reused for the new insert.
    EXPECT_TRUE(sheet->Save());
    EXPECT_NE(sheet->get_IdCost(), id);
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 1);
}

TEST_P(CostSaveLoadTest, CleanOrDeletedUnstoredSheetsWriteNothing) {
    // A clean new sheet writes nothing, yet Save still clears IsNew while IdCost stays 0.
    auto clean = newCostSpital();
    EXPECT_TRUE(clean->Save());
    EXPECT_FALSE(clean->get_IsNew());
    EXPECT_EQ(clean->get_IdCost(), 0);

    // A deleted sheet that was never stored inserts nothing, and Save clears its delete mark
    // anyway.
    auto deleted = hospitalSheet(1, 1);
    deleted->Delete();
    EXPECT_TRUE(deleted->Save());
    EXPECT_FALSE(deleted->get_IsDeleted());
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 0);

    // Broken rules do not stop a save: only the database can refuse.
    auto invalid = newCostSpital();
    invalid->put_Amount("TCP", money(1));
    EXPECT_TRUE(invalid->Save());
    EXPECT_EQ(count("SELECT IdPerioada FROM Velmora_Spital"), -1);
}

TEST_P(CostSaveLoadTest, ASecondSheetForThePeriodGetsTheDuplicateMessageAndIsRolledBack) {
    // Period 1 and hospital 1 are now taken, so a second sheet with the same header breaks the
    // one-row-per-period rule.
    ASSERT_TRUE(hospitalSheet(1, 1)->Save());
    auto second = hospitalSheet(1, 1);
    second->put_Amount("TCP", money(5));
    try {
        // Save(true) runs in its own transaction; the error's source names the class and method
        // that raised it.
        second->Save(true);
        FAIL() << "expected the duplicate-period message";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.description(), DuplicateHospital);
        EXPECT_EQ(e.source(), "Ambrel_Core.CostSpital.Save");
        EXPECT_EQ(e.number(), -2147467259);
    }
    // Only the first row is stored, and the second sheet keeps its marks, so it can be corrected
    // and saved again.
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 1);
    EXPECT_TRUE(second->get_IsDirty());
    EXPECT_TRUE(second->get_IsNew());
    // The transaction was rolled back: the shared connection writes again.
    second->put_IdPerioada(2);
    // Moving to period 2 removes the conflict.
    EXPECT_TRUE(second->Save(true));
    // A stored sheet moved onto an occupied period meets the same message, and keeps its row.
    second->put_IdPerioada(1);
    // Save without arguments also checks for a duplicate when it updates an existing row.
    EXPECT_EQ(errorOf([&] { second->Save(); }).description(), DuplicateHospital);
    EXPECT_EQ(count("SELECT IdPerioada FROM Velmora_Spital WHERE IdCost=" + std::to_string(second->get_IdCost())), 2);

    // Ward 7 is hospital 1, number 2, so a second sheet for period 1 and ward 7 collides; the
    // stored NrSectie 2 comes from the ward lookup.
    ASSERT_TRUE(wardSheet(1, 7)->Save());
    try {
        wardSheet(1, 7)->Save();
        FAIL() << "expected the duplicate-period message";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.description(), DuplicateWard);
        EXPECT_EQ(e.source(), "Ambrel_Core.CostSectie.Save");
    }
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Sectie"), 1);
    EXPECT_EQ(count("SELECT NrSectie FROM Velmora_Sectie"), 2);
}

TEST_P(CostSaveLoadTest, SaveWithoutItsOwnTransactionLeavesTheCallersToTheCaller) {
    // Reaches the underlying connection through the shared business connection so that a
    // transaction can be opened outside the sheet.
    auto connection = ado::Connection::from(com::ComPtr<com::IUnknown>(conection_->get_ConnnectionObject()));
    ASSERT_TRUE(connection);
    connection->BeginTrans();
    auto sheet = hospitalSheet(3, 2);
    // Save(false) neither opens nor ends a transaction of its own, so the level stays 1 and the
    // caller's rollback removes the insert.
    EXPECT_TRUE(sheet->Save(false));
    EXPECT_EQ(connection->transactionLevel(), 1);
    connection->RollbackTrans();
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital"), 0);
    // The rollback does not reach the sheet: it still counts as stored under its key, although its
    // row is gone.
    EXPECT_FALSE(sheet->get_IsNew());
    EXPECT_GT(sheet->get_IdCost(), 0);
}

TEST_P(CostSaveLoadTest, LoadKeepsStoredValuesWhileListItemsResumTheirGroups) {
    auto sheet = hospitalSheet(1, 1);
    sheet->put_Amount("c25_02", money(4));
    ASSERT_TRUE(sheet->Save());
    storeInconsistentC23("Velmora_Spital", sheet->get_IdCost());

    auto loaded = newCostSpital();
    loaded->put_Amount("TCP", money(8));  // unsaved edits are dropped
    EventLog log = edited(*loaded, __CostSpital::iid);
    // Load takes amounts as they are stored, so c23 stays 100 without being summed again, and
    // Perioada reads empty.
    ASSERT_TRUE(loaded->Load(sheet->get_IdCost()));
    EXPECT_EQ(loaded->get_Amount("c23"), money(100));
    EXPECT_EQ(loaded->get_Amount("c25"), money(4));
    EXPECT_EQ(loaded->get_Amount("TCP"), Currency{});
    EXPECT_EQ(loaded->get_IdSpital(), 1);
    EXPECT_EQ(loaded->get_Perioada(), "");
    EXPECT_FALSE(loaded->get_IsNew());
    EXPECT_FALSE(loaded->get_IsDirty());
    EXPECT_TRUE(loaded->get_IsValid());
    // Load clears the marks without raising OnDirty(False).
    EXPECT_EQ(std::ranges::count(log.take(), std::string("OnDirty(False)")), 0);

    // With an empty clause every joined row is listed; items are keyed by a colon followed by
    // IdCost.
    auto list = newCostSpital()->LoadList("");
    ASSERT_EQ(list->get_Count(), 1);
    auto item = list->get_Item(com::Variant(":" + std::to_string(sheet->get_IdCost())));
    ASSERT_TRUE(item);
    // A list item sums its linked group again from the parts, 10 + 5 = 15, and takes the period
    // name from the join.
    EXPECT_EQ(item->get_Amount("c23"), money(15));
    EXPECT_EQ(item->get_Perioada(), "Ianuarie 2024");
    EXPECT_FALSE(item->get_IsDirty());
    EXPECT_FALSE(item->get_IsNew());
    EXPECT_TRUE(item->get_IsValid());

    // With all its parts 0 a stored total stays as it is in both.
    exec("UPDATE Velmora_Spital SET c23_01=0, c23_03=0");
    // A numeric index picks an item by its position, counted from 1.
    EXPECT_EQ(newCostSpital()->LoadList("")->get_Item(com::Variant(int32_t{1}))->get_Amount("c23"), money(100));
}

TEST_P(CostSaveLoadTest, WardSheetsLoadThroughTheirWardRow) {
    auto sheet = wardSheet(2, 7);
    ASSERT_TRUE(sheet->Save());
    storeInconsistentC23("Velmora_Sectie", sheet->get_IdCost());

    auto loaded = newCostSectie();
    // Load finds the sheet through its ward row, so type 12 and number 2 come from ward 7, while
    // CodSectie stays empty.
    ASSERT_TRUE(loaded->Load(sheet->get_IdCost()));
    EXPECT_EQ(loaded->get_IdSectieFiltrat(), 7);
    EXPECT_EQ(loaded->get_IdSectie(), 12);
    EXPECT_EQ(loaded->get_NrSectie(), 2);
    EXPECT_EQ(loaded->get_Amount("c23"), money(100));
    EXPECT_EQ(loaded->get_CodSectie(), "");

    // The clause is appended after the statement's FROM text, so it needs its leading blank here.
    auto list = newCostSectie()->LoadList(" WHERE a.IdSpital=1");
    ASSERT_EQ(list->get_Count(), 1);
    auto item = list->get_Item(com::Variant(int32_t{1}));
    // CodSectie joins the ward type's code and name and the ward number with three dashes between
    // them.
    EXPECT_EQ(item->get_CodSectie(), "CH---Chirurgie---2");
    EXPECT_EQ(item->get_Perioada(), "Februarie 2024");
    // The ward list keeps the stored 100 because the ward sheet does not link group 23.
    EXPECT_EQ(item->get_Amount("c23"), money(100));

    // Without its ward row the sheet can be neither loaded nor listed.
    exec("DELETE FROM Lista_Sectii___Filtrat WHERE IdSectieFiltrat=7");
    // A failed Load leaves a new, blank sheet: IsNew is true and the ward id is back to -1.
    EXPECT_FALSE(loaded->Load(sheet->get_IdCost()));
    EXPECT_TRUE(loaded->get_IsNew());
    EXPECT_EQ(loaded->get_IdSectieFiltrat(), -1);
    EXPECT_EQ(newCostSectie()->LoadList("")->get_Count(), 0);
}

TEST_P(CostSaveLoadTest, LoadOfAMissingRowOrANullFails) {
    auto sheet = hospitalSheet(1, 1);
    sheet->put_Amount("TCP", money(2));
    // Key 0 matches no row: Load returns false and discards both the header and the pending edits.
    EXPECT_FALSE(sheet->Load(0));
    EXPECT_TRUE(sheet->get_IsNew());
    EXPECT_EQ(sheet->get_IdPerioada(), -1);
    EXPECT_EQ(sheet->get_Amount("TCP"), Currency{});

    auto stored = hospitalSheet(1, 1);
    ASSERT_TRUE(stored->Save());
    // A NULL amount cannot convert to currency, so Load throws InvalidUseOfNull under its own
    // source and the sheet ends new and invalid.
    exec("UPDATE Velmora_Spital SET c26=NULL");
    try {
        sheet->Load(stored->get_IdCost());
        FAIL() << "expected a conversion error";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.source(), "Ambrel_Core.CostSpital.Load");
        EXPECT_EQ(e.number(), com::errc::InvalidUseOfNull);
    }
    EXPECT_TRUE(sheet->get_IsNew());
    EXPECT_FALSE(sheet->get_IsValid());
}

TEST_P(CostSaveLoadTest, LoadListTakesTheClausesOfTheSelectionDialog) {
    ASSERT_TRUE(hospitalSheet(2, 1)->Save());
    ASSERT_TRUE(hospitalSheet(1, 1)->Save());
    ASSERT_TRUE(hospitalSheet(1, 2)->Save());
    // Hospital 9 has no row in Nom_Spitale, so this row is stored but left out of the list.
    ASSERT_TRUE(hospitalSheet(3, 9)->Save());  // no such hospital: never listed

    auto all = newCostSpital()->LoadList();
    ASSERT_EQ(all->get_Count(), 3);
    // Position 3 holds the sheet saved first, the one with period 2.
    EXPECT_EQ(all->get_Item(com::Variant(int32_t{3}))->get_IdPerioada(), 2);
    EXPECT_EQ(newCostSpital()->LoadList(" WHERE a.IdPerioada=1 And a.IdSpital=2")->get_Count(), 1);
    EXPECT_EQ(newCostSpital()->LoadList(" WHERE a.IdSpital=1")->get_Count(), 2);
    // The hospital statement also accepts a clause without a leading blank, and c.IdJudet filters
    // on the hospital row, 5 for hospital 1.
    EXPECT_EQ(newCostSpital()->LoadList("Where c.IdJudet=5 And a.IdSpital=1")->get_Count(), 2);
    EXPECT_EQ(newCostSpital()->LoadList(" WHERE a.IdPerioada=3")->get_Count(), 0);

    // The ward statement's FROM text ends without a blank.
    try {
        newCostSectie()->LoadList("Where a.IdSpital=1");
        FAIL() << "expected the statement to be refused";
    } catch (const com::Error& e) {
        // The refusal is reported under the ward LoadList source.
        EXPECT_EQ(e.source(), "Ambrel_Core.CostSectie.LoadList");
    }
}

TEST_P(CostSaveLoadTest, SheetCollections) {
    // A collection created directly starts empty; Key gives a colon followed by the sheet's
    // IdCost, so ":0" for an unsaved sheet.
    auto list = com::createInstance<_CostSpital_S>(CLSID_CostSpital_S);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->get_Count(), 0);
    auto sheet = newCostSpital();
    EXPECT_EQ(list->Key(sheet), ":0");
    EXPECT_TRUE(list->AddExisting(sheet, ":0"));
    // A key already present is refused with false; an empty key is accepted.
    EXPECT_FALSE(list->AddExisting(newCostSpital(), ":0"));
    EXPECT_TRUE(list->AddExisting(newCostSpital(), ""));
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(com::Variant(":0")).get(), sheet.get());
    // An index past the two items gives null instead of an error, while removing an unknown key
    // throws.
    EXPECT_FALSE(list->get_Item(com::Variant(int32_t{3})));
    EXPECT_THROW(list->Remove(com::Variant(":9")), com::Error);
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);

    // The ward list comes only from CostSectie.LoadList.
    EXPECT_THROW(com::createInstance<_CostSectie_S>(CLSID_CostSectie_S), com::Error);
}

// Two programs saving at once: each save waits for the other's transaction (up to the
// busy timeout) instead of failing at once with "database is locked".
TEST_P(CostSaveLoadTest, TwoConnectionsSavingAtOnceBothSucceed) {
    // Each worker saves 25 sheets on hospital ids 1000+i or 2000+i, so the two workers never hit
    // the duplicate rule and every save should succeed.
    constexpr int Saves = 25;
    // Each thread has its own failure list, so the workers never write to shared state.
    std::vector<std::string> failures[2];
    auto worker = [&](int index) {
        try {
            auto conection = connect();  // this thread's own connection
            for (int i = 0; i < Saves; ++i) {
                auto sheet = hospitalSheet(1, 1000 * (index + 1) + i);
                sheet->put_Amount("TCP", money(i + 1));
                try {
                    sheet->Save(true);
                } catch (const com::Error& e) {
                    failures[index].push_back(e.description());
                }
            }
            // The connection closes only after all saves; a failure to connect goes into the same
            // list.
            conection->Disconnect();
        } catch (const com::Error& e) {
            failures[index].push_back("connect: " + e.description());
        }
    };
    std::thread first(worker, 0), second(worker, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], Strings{});
    EXPECT_EQ(failures[1], Strings{});
    EXPECT_EQ(count("SELECT Count(*) FROM Velmora_Spital WHERE IdSpital >= 1000"), 2 * Saves);
    // Each worker stores TCP 1 to 25, 325 whole units, so two workers give 2 × 10000 × 325 =
    // 6500000 units of 1/10 000.
    EXPECT_EQ(count("SELECT Sum(TCP) FROM Velmora_Spital WHERE IdSpital >= 1000"), 2 * 10000 * Saves * (Saves + 1) / 2);
}

// Runs every save and load test once for each engine from allEngines.
INSTANTIATE_TEST_SUITE_P(Engines, CostSaveLoadTest, allEngines(), engineName);

}  // namespace
}  // namespace coststest
