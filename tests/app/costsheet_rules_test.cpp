// The consistency rules on real cost sheets: what each rule accepts and refuses at its
// edges, the order of the listed rules, and a sum beyond the currency range.
#include <gtest/gtest.h>

#include <string>

#include "com/currency.h"
#include "com/error.h"
#include "forms/business.h"
#include "costsheet_support.h"
#include "screens/costsheet_rules.h"
#include "typelib/business/CostSheets.h"
#include "support.h"

namespace {

using com::Currency;
using Velmora_Business::SheetKind;

// These texts must match the checker's output exactly, because the expected box is compared as one
// string.
const std::string kHeading = "Erori in antetul obiectului:";
const std::string kPeriod = "Perioada de raportare trebuie specificata.";
const std::string kHospital = "Spitalul trebuie specificat.";
const std::string kWard = "Sectia trebuie specificata.";

// Rule numbers here count from 1, as the tests name them, so rule n is at index n - 1.
std::string message(SheetKind kind, std::size_t rule) {
    return std::string(velmora::consistencyRules(kind)[rule - 1].message);
}

// Builds the expected message: the heading, each rule on its own CRLF-started line, then three
// CRLFs. For example, box({kPeriod}) is the heading, "\r\n", the period text, then "\r\n\r\n\r\n".
std::string box(std::initializer_list<std::string> rules) {
    std::string text = kHeading;
    for (const auto& rule : rules) text += "\r\n" + rule;
    return text + "\r\n\r\n\r\n";
}

// Each test starts on a fresh hospital sheet. useSheet replaces both the object and its interface
// when a test switches kind.
class Rules : public ::testing::Test {
protected:
    void SetUp() override { useSheet(SheetKind::Hospital); }

    void useSheet(SheetKind newKind) {
        kind = newKind;
        // The sheet is created by class name, and the test stops at once if the object lacks the
        // _CostSheet interface.
        object = test::newBusinessObject(kind == SheetKind::Hospital ? "CostSpital" : "CostSectie");
        sheet = object.query<Velmora_Business::_CostSheet>();
        ASSERT_TRUE(sheet);
    }
    // The header chosen: only the form's own rules can be listed.
    void chooseHeader() {
        // A period id and a hospital or ward id of 1 are enough to clear both header messages.
        sheet->put_IdPerioada(1);
        com::putProperty(*object, kind == SheetKind::Hospital ? "IdSpital" : "IdSectieFiltrat",
                         com::Variant(int32_t{1}));
    }
    void set(const std::string& name, int64_t whole) { sheet->put_Amount(name, Currency::fromInteger(whole)); }
    // setUnits writes raw currency units, with Scale units to one whole. So 500 * Scale - 1 is one
    // ten-thousandth below 500.
    void setUnits(const std::string& name, int64_t units) { sheet->put_Amount(name, Currency::fromUnits(units)); }
    std::optional<std::string> check() { return velmora::checkConsistency(*sheet, kind); }

    // The database member is declared first, so it is built before the business objects and
    // destroyed after them.
    test::ConnectedDatabase data;
    SheetKind kind = SheetKind::Hospital;
    com::ComPtr<com::IDispatch> object;
    com::ComPtr<Velmora_Business::_CostSheet> sheet;
};

TEST_F(Rules, TheRulesAndTheirWords) {
    ASSERT_EQ(velmora::consistencyRules(SheetKind::Hospital).size(), 8u);
    ASSERT_EQ(velmora::consistencyRules(SheetKind::Ward).size(), 9u);
    EXPECT_EQ(message(SheetKind::Hospital, 2),
              "Totalul cheltuielilor cu personalul trebuie sa fie mai mare sau egal cu suma totala a cheluielilor pe "
              "categorii de personal.");
    EXPECT_EQ(message(SheetKind::Hospital, 4),
              "Totalul cheltuielilor cu salariile (alt personal sup. si farmacisti) trebuie sa fie mai mare sau egal "
              "cu suma elementelor componente.");
    EXPECT_EQ(velmora::consistencyRules(SheetKind::Ward)[8].check, "CheckTotalArticol23");
}

// With no header and no figures, the two header messages come first, then rule 1. Choosing the
// header leaves only rule 1.
TEST_F(Rules, AnEmptySheetListsTheHeaderRulesFirstThenTheFirstRule) {
    EXPECT_EQ(check(), box({kPeriod, kHospital, message(kind, 1)}));
    chooseHeader();
    EXPECT_EQ(check(), box({message(kind, 1)}));

    useSheet(SheetKind::Ward);
    EXPECT_EQ(check(), box({kPeriod, kWard, message(kind, 1)}));
}

TEST_F(Rules, HeadCountsAloneSatisfyTheFirstRule) {
    chooseHeader();
    set("Angajati_4", 12);
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_EQ(sheet->get_Errors()->get_Count(), 0);
}

// Every one of the 85 figures, the last of the ward sheet included, counts for the first
// rule, a negative one as well.
TEST_F(Rules, AnyOneFigureAloneSatisfiesTheFirstRule) {
    for (SheetKind sheetKind : {SheetKind::Hospital, SheetKind::Ward}) {
        const auto& fields = velmora::costSheetFields(sheetKind);
        ASSERT_EQ(fields.size(), 85u);
        for (const auto& field : fields) {
            useSheet(sheetKind);
            chooseHeader();
            set(field.tag, -1);
            const std::optional<std::string> text = check();
            EXPECT_TRUE(!text || text->find(message(kind, 1)) == std::string::npos) << field.tag << ": " << *text;
        }
    }
}

// The category totals c02_1 + c02_6 come to 500, and TCP equals that. Category 1 lines come to 100
// + 200 = 300, equal to c02_1, and c13_6 is 200, equal to c02_6. So every total meets its lines
// exactly.
TEST_F(Rules, TotalsMayEqualTheirLinesButNotFallOneTenThousandthShort) {
    chooseHeader();
    set("c02_1", 300);
    set("c02_6", 200);
    set("c10_1", 100);
    set("c16_1", 200);
    set("c13_6", 200);
    set("TCP", 500);
    EXPECT_EQ(check(), std::nullopt);

    setUnits("TCP", 500 * Currency::Scale - 1);
    EXPECT_EQ(check(), box({message(kind, 2)}));
    setUnits("c13_6", 200 * Currency::Scale + 1);  // now also category 6 falls short
    EXPECT_EQ(check(), box({message(kind, 2), message(kind, 8)}));
}

TEST_F(Rules, ACategoryTotalOfZeroWithAPositiveLineFailsAndNegativeLinesLowerTheSum) {
    chooseHeader();
    set("TCP", 1000);
    set("c11_3", 5);
    EXPECT_EQ(check(), box({message(kind, 5)}));
    set("c12_3", -5);
    EXPECT_EQ(check(), std::nullopt);
}

TEST_F(Rules, CorrectedRulesLeaveTheListAndFailingOnesKeepTheirFirstPlace) {
    chooseHeader();
    set("c10_5", 10);  // rule 7 fails
    set("c10_2", 10);  // rule 4 fails
    set("TCP", 100);
    // Rule 4 is listed before rule 7 in the first check. After rule 4 is corrected, rule 3 fails
    // newly and is appended after the still-failing rule 7 rather than in rule order.
    EXPECT_EQ(check(), box({message(kind, 4), message(kind, 7)}));
    set("c02_2", 10);  // rule 4 corrected
    set("c10_1", 10);  // rule 3 now fails: it enters after rule 7
    EXPECT_EQ(check(), box({message(kind, 7), message(kind, 3)}));
    set("c02_1", 10);
    set("c02_5", 10);
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_EQ(sheet->get_Errors()->get_Count(), 0);
}

TEST_F(Rules, ASumBeyondTheCurrencyRangeRaisesOverflow) {
    chooseHeader();
    // Currency::max() plus one whole unit cannot be represented, so the check must throw
    // com::Error with Overflow.
    sheet->put_Amount("c02_1", Currency::max());
    sheet->put_Amount("c02_2", Currency::fromInteger(1));
    try {
        check();
        FAIL() << "the sum overflowed silently";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::Overflow);
    }
}

TEST_F(Rules, TheWardSheetChecksArticle23AgainstItsParts) {
    useSheet(SheetKind::Ward);
    chooseHeader();
    set("c23", 100);
    set("c23_01", 60);
    set("c23_02", 50);
    // 60 + 50 = 110 exceeds the article total of 100, so the ward's rule 9 fails.
    EXPECT_EQ(check(), box({message(kind, 9)}));
    set("c23_02", 40);  // 100 >= 60 + 40
    EXPECT_EQ(check(), std::nullopt);

    // The hospital sheet keeps article 23 summed: the rule does not exist there.
    useSheet(SheetKind::Hospital);
    // On the hospital sheet, the same part alone raises no rule, since article 23 is summed there.
    chooseHeader();
    set("c23_01", 60);
    EXPECT_EQ(check(), std::nullopt);
}

}  // namespace
