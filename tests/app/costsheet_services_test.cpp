// What the cost-sheet forms, the selection dialog and the configuration screen call of the
// two cost-sheet classes and their collections, as they call it: late-bound by name, and
// the row model's field list that names the forms' controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/events.h"
#include "forms/business.h"
#include "screens/costsheet_layout.h"
#include "costsheet_support.h"
#include "typelib/ModelLinie.h"
#include "typelib/business/CostSheets.h"
#include "support.h"

namespace {

using Velmora_Business::SheetKind;

// Builds the late-bound names both sheet classes are checked for: the shared members, the class's
// own second id, then the tag of every amount field. The tags come from the Hospital layout for
// both classes.
std::vector<std::string> sheetMembers(const std::string& secondId) {
    std::vector<std::string> members{"Clear",   "Load",       "Save",   "Delete", "CopyMe",   "IsNew",
                                     "IsDirty", "IdPerioada", "Errors", "IdCost", "LoadList", secondId};
    for (const auto& spec : velmora::costSheetFields(SheetKind::Hospital)) members.push_back(spec.tag);
    return members;
}

// Each test gets its own sample database, connected when the fixture is built and disconnected
// when it is destroyed, so every sheet below reads the same starting rows.
class CostSheetServices : public ::testing::Test {
protected:
    test::ConnectedDatabase data;
};

// Each name must resolve through GetIDOfName, the same lookup the forms make before calling by
// name. The Errors object is then checked for the three members the forms read from it.
TEST_F(CostSheetServices, EverySheetMemberTheProgramCallsIsThere) {
    for (const auto& [className, members] : {std::pair{"CostSpital", sheetMembers("IdSpital")},
                                             std::pair{"CostSectie", sheetMembers("IdSectieFiltrat")}}) {
        const auto sheet = test::newBusinessObject(className);
        for (const auto& member : members)
            EXPECT_TRUE(sheet->GetIDOfName(member).has_value()) << className << "." << member;
        // ASSERT rather than EXPECT: the loop below dereferences the collection, so a missing one
        // must end the test here.
        const auto errors = com::getProperty(*sheet, "Errors").toDispatch();
        ASSERT_TRUE(errors);
        for (const char* member : {"RuleBroken", "Count", "BrokenRules"})
            EXPECT_TRUE(errors->GetIDOfName(member).has_value()) << member;
    }
    // These two names are checked on one class each, outside the shared list.
    EXPECT_TRUE(test::newBusinessObject("CostSectie")->GetIDOfName("CodSectie").has_value());
    EXPECT_TRUE(test::newBusinessObject("CostSpital")->GetIDOfName("Perioada").has_value());
}

// The row model names exactly the forms' controls: the two combos, then every amount
// field of the layout, in the library's own order.
TEST_F(CostSheetServices, TheRowModelNamesEveryControlOfTheForms) {
    // The model's fields number from 1: field 1 is the period combo, field 2 the header's first
    // control, and fields 3 to 87 the 85 amount fields.
    for (const auto kind : {SheetKind::Hospital, SheetKind::Ward}) {
        const auto sheet = test::newBusinessObject(kind == SheetKind::Hospital ? "CostSpital" : "CostSectie");
        const auto model = sheet.query<Gravlin::ModelLinie>();
        ASSERT_TRUE(model);
        // ASSERT because the loop below reads names up to field 87.
        ASSERT_EQ(model->GetFieldCount(), 87);
        const auto& header = velmora::costSheetHeader(kind);
        EXPECT_EQ(model->GetFieldName(1), "cmbPerioada");
        EXPECT_EQ(model->GetFieldName(2), header[0].name);
        // An index past the count answers an empty name instead of failing.
        EXPECT_EQ(model->GetFieldName(88), "");
        std::vector<std::string> fromModel, fromLayout;
        for (int32_t i = 3; i <= 87; ++i) fromModel.push_back(model->GetFieldName(i));
        for (const auto& spec : velmora::costSheetFields(kind)) {
            fromLayout.push_back(spec.name);
            // Every layout name is "ctl" followed by its tag, so tag "TCP" gives control "ctlTCP".
            EXPECT_EQ(spec.name, "ctl" + spec.tag);
        }
        // Sorted copies compare the two lists as multisets. The spot checks that follow pin the
        // order; fromModel[0] is field 3 and fromModel[84] is field 87, the last one.
        std::vector<std::string> sortedModel = fromModel, sortedLayout = fromLayout;
        std::sort(sortedModel.begin(), sortedModel.end());
        std::sort(sortedLayout.begin(), sortedLayout.end());
        EXPECT_EQ(sortedModel, sortedLayout);
        EXPECT_EQ(fromModel[0], "ctlTCP");
        EXPECT_EQ(fromModel[3], "ctlc02_3");
        EXPECT_EQ(fromModel[13], "ctlc10_1");
        EXPECT_EQ(fromModel[84], "ctlc72");
    }
}

// The calls with the optional arguments the forms pass, and the group step that the forms
// re-show after a part or a total changed.
TEST_F(CostSheetServices, SheetsBehaveAsTheFormsRelyOn) {
    // A new hospital sheet starts with two broken rules.
    const auto spital = test::newBusinessObject("CostSpital");
    int dirtyEvents = 0;
    auto sink = com::make<com::EventSink>();
    // The sink counts OnDirty events raised on the hospital sheet's event interface for as long as
    // the connection object lives.
    sink->on(Velmora_Business::EditedEvents::OnDirty, [&](com::Args) { ++dirtyEvents; });
    com::EventConnection connection(*spital, Velmora_Business::__CostSpital::iid, sink);
    EXPECT_EQ(com::getProperty(*com::getProperty(*spital, "Errors").toDispatch(), "Count").toLong(), 2);

    // A property put with the leading flag true sets the hospital to 1. It leaves the sheet clean
    // and raises no OnDirty, yet it clears one of the two broken rules (2 → 1).
    com::callByName(*spital, "IdSpital", com::InvokeKind::PropertyPut, {com::Variant(true), com::Variant(int32_t{1})});
    EXPECT_FALSE(com::getProperty(*spital, "IsDirty").toBool());
    EXPECT_EQ(dirtyEvents, 0);
    EXPECT_EQ(com::getProperty(*com::getProperty(*spital, "Errors").toDispatch(), "Count").toLong(), 1);

    const auto model = spital.query<Gravlin::ModelLinie>();
    // Parts feed their total: c24_03 = 70 and c24_05 = 30 make c24 = 70 + 30 = 100, and the first
    // such edit marks the sheet dirty.
    model->SetDataByName("c24_03", com::Variant(int32_t{70}), true);
    model->SetDataByName("c24_05", com::Variant(int32_t{30}), true);
    EXPECT_EQ(model->GetDataByName("c24").toCurrency(), com::Currency::fromInteger(100));
    EXPECT_TRUE(com::getProperty(*spital, "IsDirty").toBool());
    EXPECT_GE(dirtyEvents, 1);
    // Writing the total directly clears the part: c24_03 falls back to a default, empty Currency.
    model->SetDataByName("c24", com::Variant(int32_t{5}), true);
    EXPECT_EQ(model->GetDataByName("c24_03").toCurrency(), com::Currency());

    // The ward sheet keeps article 23 apart from its parts.
    const auto sectie = test::newBusinessObject("CostSectie").query<Gravlin::ModelLinie>();
    // On the ward sheet the order is reversed: c23 is set to 100 first, then part c23_01 to 60.
    // The total stays 100 instead of following the part.
    sectie->SetDataByName("c23", com::Variant(int32_t{100}), true);
    sectie->SetDataByName("c23_01", com::Variant(int32_t{60}), true);
    EXPECT_EQ(sectie->GetDataByName("c23").toCurrency(), com::Currency::fromInteger(100));
}

// The collections the selection dialog lists sheets from.
TEST_F(CostSheetServices, CollectionsAnswerCountAndItem) {
    for (const char* className : {"CostSpital", "CostSectie"}) {
        const auto sheet = test::newBusinessObject(className);
        // LoadList takes the tail of the query, a WHERE clause with its leading space, here
        // restricted to hospital 1.
        const auto list =
            com::callMethod(*sheet, "LoadList", {com::Variant(std::string(" WHERE a.IdSpital=1"))}).toDispatch();
        ASSERT_TRUE(list) << className;
        for (const char* member : {"Count", "Item"}) EXPECT_TRUE(list->GetIDOfName(member).has_value()) << member;
        const int32_t count = com::getProperty(*list, "Count").toLong();
        EXPECT_GT(count, 0) << className;
        // Item is read as a property with index 1 for the first sheet; Count above is already
        // known to be positive.
        const auto first =
            com::callByName(*list, "Item", com::InvokeKind::PropertyGet, {com::Variant(int32_t{1})}).toDispatch();
        ASSERT_TRUE(first);
        // Sheets taken from a list come back loaded: neither new nor dirty, and carrying a
        // non-empty period (hospital) or ward code (ward).
        EXPECT_FALSE(com::getProperty(*first, "IsNew").toBool());
        EXPECT_FALSE(com::getProperty(*first, "IsDirty").toBool());
        EXPECT_NE(
            com::getProperty(*first, std::string(className) == "CostSpital" ? "Perioada" : "CodSectie").toString(), "");
    }
}

}  // namespace
