// The cost sheets' row model: the 87 field names, reads, writes and their conversions.
#include "costs_fixture.h"

#include "com/error.h"
#include "com/locale.h"

namespace coststest {
namespace {

using namespace Velmora_Business;
using com::Currency;
using com::Variant;

class CostRowModelTest : public CostsTest {
protected:
    // Queries the hospital sheet for its row-model interface, so model reads and writes reach the
    // same object whose getters the tests check.
    com::ComPtr<Gravlin::ModelLinie> rowModel(const com::ComPtr<_CostSpital>& sheet) {
        return sheet.query<Gravlin::ModelLinie>();
    }
};

TEST_P(CostRowModelTest, TheFieldListNamesTheScreenControls) {
    auto hospital = rowModel(newCostSpital());
    auto ward = newCostSectie().query<Gravlin::ModelLinie>();
    ASSERT_TRUE(hospital);
    ASSERT_TRUE(ward);
    // Both sheets expose 87 fields numbered from 1; position 2 is the only name checked here that
    // differs between the hospital and ward sheets.
    EXPECT_EQ(hospital->GetFieldCount(), 87);
    EXPECT_EQ(ward->GetFieldCount(), 87);
    EXPECT_EQ(hospital->GetFieldName(1), "cmbPerioada");
    EXPECT_EQ(hospital->GetFieldName(2), "cmbSpital");
    EXPECT_EQ(ward->GetFieldName(2), "cmbSectieFiltrat");
    EXPECT_EQ(hospital->GetFieldName(3), "ctlTCP");
    EXPECT_EQ(hospital->GetFieldName(16), "ctlc10_1");
    EXPECT_EQ(hospital->GetFieldName(57), "ctlc16_6");
    EXPECT_EQ(hospital->GetFieldName(63), "ctlc23_04");
    EXPECT_EQ(hospital->GetFieldName(87), "ctlc72");
    // Positions 0, 88 and -1 lie outside 1 to 87 and give an empty name instead of an error.
    for (int32_t outside : {0, 88, -1}) EXPECT_EQ(hospital->GetFieldName(outside), "");
}

TEST_P(CostRowModelTest, ReadsByPositionAndByName) {
    auto sheet = newCostSpital();
    sheet->put_Amount("TCP", Currency::fromUnits(15));
    auto model = rowModel(sheet);
    // Position 1 is the period id, still -1 on a new sheet; position 3 is TCP, so it equals both
    // the amount just stored and the read by name.
    EXPECT_EQ(model->GetData(1), Variant(int32_t{-1}));
    EXPECT_EQ(model->GetData(3), Variant(Currency::fromUnits(15)));
    EXPECT_EQ(model->GetData(3), model->GetDataByName("TCP"));
    // Out-of-range positions read as an empty string rather than failing.
    EXPECT_EQ(model->GetData(0), Variant(std::string()));
    EXPECT_EQ(model->GetData(88), Variant(std::string()));
    // Any readable property, by a name in any case; control names are no properties.
    EXPECT_EQ(model->GetDataByName("IdCost"), Variant(int32_t{0}));
    // perioada resolves to Perioada, empty on a new sheet; isdirty is true because put_Amount
    // above marked the sheet.
    EXPECT_EQ(model->GetDataByName("perioada"), Variant(std::string()));
    EXPECT_EQ(model->GetDataByName("isdirty"), Variant(true));
    // ctlTCP is only a field name from the list, not a property, so reading it by name fails with
    // NoSuchMember.
    try {
        model->GetDataByName("ctlTCP");
        FAIL() << "expected a missing member";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::NoSuchMember);
    }
    // A method is no readable property: reading it by name runs nothing.
    for (const char* method : {"Clear", "Delete", "LoadList"}) {
        try {
            model->GetDataByName(method);
            ADD_FAILURE() << method << " was run by a read";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.number(), com::errc::NoSuchMember) << method;
        }
    }
    // The amount and the delete mark are unchanged after the failed reads, which shows that no
    // named method was invoked.
    EXPECT_EQ(sheet->get_Amount("TCP"), Currency::fromUnits(15));
    EXPECT_FALSE(sheet->get_IsDeleted());
}

TEST_P(CostRowModelTest, WritesConvertThenGoThroughTheLets) {
    auto sheet = newCostSpital();
    auto model = rowModel(sheet);

    // The lower-case tcp and the control name ctlTCP leave the sheet clean; the exact name TCP
    // then stores 5 and marks it dirty.
    model->SetDataByName("tcp", Variant(int32_t{5}), true);
    model->SetDataByName("ctlTCP", Variant(int32_t{5}), true);
    EXPECT_FALSE(sheet->get_IsDirty());
    model->SetDataByName("TCP", Variant(int32_t{5}), true);
    EXPECT_EQ(sheet->get_Amount("TCP"), Currency::fromInteger(5));
    EXPECT_TRUE(sheet->get_IsDirty());

    // An empty string and non-numeric text both fail to convert and keep the 5; an empty Variant
    // instead stores a zero amount.
    EXPECT_THROW(model->SetDataByName("TCP", Variant(std::string()), true), com::Error);
    EXPECT_THROW(model->SetDataByName("TCP", Variant("cinci"), true), com::Error);
    EXPECT_EQ(sheet->get_Amount("TCP"), Currency::fromInteger(5));
    model->SetDataByName("TCP", Variant(), true);
    EXPECT_EQ(sheet->get_Amount("TCP"), Currency{});
    // Out of the currency range: an overflow, the amount unchanged.
    model->SetDataByName("c22", Variant(int32_t{3}), true);
    // c22 first holds 3 so the test can show that the failed write of 1e15, beyond the currency
    // range, keeps that value.
    try {
        model->SetDataByName("c22", Variant(1e15), true);
        FAIL() << "expected an overflow";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::Overflow);
    }
    EXPECT_EQ(sheet->get_Amount("c22"), Currency::fromInteger(3));

    // A tie in a double rounds to the even integer: 7.5 becomes 8 and 6.5 becomes 6.
    model->SetDataByName("IdPerioada", Variant(7.5), true);
    EXPECT_EQ(sheet->get_IdPerioada(), 8);
    model->SetDataByName("IdPerioada", Variant(6.5), true);
    EXPECT_EQ(sheet->get_IdPerioada(), 6);
    // Text that is not a number fails for an id field as well.
    EXPECT_THROW(model->SetDataByName("IdSpital", Variant("3|Spitalul Trei"), true), com::Error);
    // IdCost is not writable through the model: writing 9 raises no error and the key stays 0.
    model->SetDataByName("IdCost", Variant(int32_t{9}), true);
    EXPECT_EQ(sheet->get_IdCost(), 0);

    // A position writes as its property's name does; positions outside do nothing at all.
    model->SetData(67, Variant(int32_t{40}), false);
    // Position 67 is c24, so 40 written there reads back by name; the false third argument does
    // not stop the store.
    EXPECT_EQ(model->GetDataByName("c24"), Variant(Currency::fromInteger(40)));
    // Positions 88 and 0 ignore even a value that could not convert, so neither call throws.
    model->SetData(88, Variant("no number"), true);
    model->SetData(0, Variant("no number"), true);

    // Text is read in the user's regional format.
    com::setUserLocale({",", ".", "/", "dmy"});
    // With a comma as the decimal separator and a dot for thousands, 1.234,5 reads as 1234.5, that
    // is 12345000 units of 1/10 000.
    model->SetDataByName("c72", Variant("1.234,5"), true);
    EXPECT_EQ(sheet->get_Amount("c72"), Currency::fromUnits(12345000));
    // Resets the locale so that later tests parse text in the default format.
    com::setUserLocale({});
}

TEST_P(CostRowModelTest, TheWardSheetsHospitalChangesOnlyThroughItsWard) {
    auto sheet = newCostSectie();
    auto model = sheet.query<Gravlin::ModelLinie>();
    // On the ward sheet a model write of IdSpital is ignored; the hospital comes only from the
    // ward lookup, so ward row 8 gives hospital 1, type 13 and number 1.
    model->SetDataByName("IdSpital", Variant(int32_t{4}), true);
    EXPECT_EQ(sheet->get_IdSpital(), 0);
    model->SetDataByName("IdSectieFiltrat", Variant(int32_t{8}), true);
    EXPECT_EQ(sheet->get_IdSpital(), 1);
    EXPECT_EQ(sheet->get_IdSectie(), 13);
    EXPECT_EQ(sheet->get_NrSectie(), 1);
    // The lookup fills the ids but not CodSectie, which still reads empty.
    EXPECT_EQ(model->GetDataByName("CodSectie"), Variant(std::string()));

    // Delete and UnDelete through the model set and clear the delete mark whatever flag they are
    // given.
    model->Delete(false);
    EXPECT_TRUE(model->IsDeleted());
    model->UnDelete(true);
    EXPECT_FALSE(model->IsDeleted());
}

// Runs every test once for each database engine from allEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, CostRowModelTest, allEngines(), engineName);

}  // namespace
}  // namespace coststest
