// What the program calls of the business library, by name, as it calls it late-bound:
// every member it relies on must be there on the registered classes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/business.h"
#include "com/error.h"
#include "com/server.h"
#include "costsheet_support.h"
#include "typelib/ModelLinie.h"
#include "support.h"

namespace {

// Each registered class name maps to the members the program calls on it by name. The check
// resolves every name through GetIDOfName, so a member counts as present whatever its signature,
// and a class that is not in this map is not checked at all.
const std::map<std::string, std::vector<std::string>> kMembers{
    {"Conection", {"Connect", "ConnnectionObject", "Disconnect"}},
    {"Judet", {"Load", "DenJudet", "LoadList", "GetListaComboJudete"}},
    {"Spital",
     {"IsNew", "IsDirty", "IdSpital", "CodSpital", "DenSpital", "IdJudet", "Clear", "Load", "Save", "CopyMe", "Errors",
      "LoadList", "GetListaComboSpitale", "Delete", "UnDelete", "IsDeleted"}},
    {"Sectie",
     {"IsNew", "IsDirty", "Clear", "CopyMe", "Errors", "Load", "Save", "Delete", "IdSpital", "IdSectieFiltrat",
      "CodSectie", "NrSectie", "LoadList", "GetListaComboSectii", "GetListaComboSectiiFiltrat"}},
    {"Perioada", {"GetListaComboPerioade", "GetDenScurta", "LoadList"}},
    {"Raport", {"LoadList", "IdRaport", "DenRaport", "IdParinte", "TipRaport", "Parametrii", "Locatie"}},
    {"Export", {"Sursa", "Destinatie", "IdPerioada", "Export"}},
    {"CostSpital",
     {"Clear", "Load", "Save", "Delete", "CopyMe", "IsNew", "IsDirty", "IdSpital", "IdPerioada", "Errors", "IdCost",
      "Perioada", "LoadList", "TCP", "c23", "c24_07", "c25_09", "c72"}},
    {"CostSectie",
     {"Clear", "Load", "Save", "Delete", "CopyMe", "IsNew", "IsDirty", "IdSectieFiltrat", "IdPerioada", "Errors",
      "CodSectie", "LoadList", "c23_04"}},
};

// Creating a class is an ASSERT, so the first class that cannot be created ends the test. A
// missing member is only an EXPECT, so one run reports every absent member of every class that
// could be created.
TEST(BusinessServices, EveryMemberTheProgramCallsIsThere) {
    for (const auto& [className, members] : kMembers) {
        const com::ComPtr<com::IDispatch> object = test::newBusinessObject(className);
        ASSERT_TRUE(object) << className;
        for (const auto& member : members)
            EXPECT_TRUE(object->GetIDOfName(member).has_value()) << className << "." << member;
    }
}

// The four classes that screens edit must answer a query for the row model interface. The Spital's
// Errors property must then be a dispatch object with the three members the program calls on it.
TEST(BusinessServices, EditedObjectsOfferTheRowModel) {
    for (const char* className : {"Spital", "Sectie", "CostSpital", "CostSectie"}) {
        const com::ComPtr<com::IDispatch> object = test::newBusinessObject(className);
        EXPECT_TRUE(object.query<Gravlin::ModelLinie>()) << className;
    }
    // Errors is read late-bound on a fresh Spital and converted with toDispatch. A property that
    // is not an object gives a null pointer, and the ASSERT then stops the test.
    const auto errors = com::getProperty(*test::newBusinessObject("Spital"), "Errors").toDispatch();
    ASSERT_TRUE(errors);
    for (const char* member : {"RuleBroken", "Count", "BrokenRules"})
        EXPECT_TRUE(errors->GetIDOfName(member).has_value()) << member;
    EXPECT_EQ(com::getProperty(*errors, "Count").toLong(), 2);  // a new hospital breaks both of its rules
}

// The program holds what it creates through the library's own interfaces.
TEST(BusinessServices, EachClassIsCreatedThroughItsInterface) {
    namespace vb = Velmora_Business;
    // Each of these classes only has to be creatable through its typed interface; a null pointer
    // fails the expectation.
    EXPECT_TRUE(velmora::newObject<vb::_Conection>());
    EXPECT_TRUE(velmora::newObject<vb::_Judet>());
    EXPECT_TRUE(velmora::newObject<vb::_Perioada>());
    EXPECT_TRUE(velmora::newObject<vb::_Raport>());
    EXPECT_TRUE(velmora::newObject<vb::_Export>());
    // For the four edited classes the interface pointer must also reach an object of the expected
    // class, as editedClassOf reports it.
    EXPECT_EQ(test::editedClassOf(*velmora::newObject<vb::_Spital>()), "Spital");
    EXPECT_EQ(test::editedClassOf(*velmora::newObject<vb::_Sectie>()), "Sectie");
    EXPECT_EQ(test::editedClassOf(*velmora::newObject<vb::_CostSpital>()), "CostSpital");
    EXPECT_EQ(test::editedClassOf(*velmora::newObject<vb::_CostSectie>()), "CostSectie");
}

// Every test of this fixture runs with a test::ConnectedDatabase member, which is built before the
// test body and destroyed after it.
class EditedObjects : public ::testing::Test {
protected:
    test::ConnectedDatabase data;
};

TEST_F(EditedObjects, EachKeepsItsClassThroughFlagsAndCopies) {
    namespace vb = Velmora_Business;
    // Each pair holds a class name and a pointer to that class's newEditedObject instantiation, so
    // a single loop body runs the same checks on all four classes.
    for (const auto& [className, create] : {std::pair{"Spital", &velmora::newEditedObject<vb::_Spital>},
                                            std::pair{"Sectie", &velmora::newEditedObject<vb::_Sectie>},
                                            std::pair{"CostSpital", &velmora::newEditedObject<vb::_CostSpital>},
                                            std::pair{"CostSectie", &velmora::newEditedObject<vb::_CostSectie>}}) {
        const velmora::EditedObject object = create();
        ASSERT_TRUE(object) << className;
        EXPECT_EQ(test::editedClassOf(*object.dispatch()), className);
        EXPECT_TRUE(object.isNew()) << className;
        EXPECT_FALSE(object.isDirty()) << className;
        // setDirty on the wrapper must show through the object's own IsDirty property, read
        // late-bound, so that the flag lives on the business object and not only in the wrapper.
        object.setDirty(true);
        EXPECT_TRUE(com::getProperty(*object.dispatch(), "IsDirty").toBool()) << className;
        const velmora::EditedObject copy = object.copy();
        // Comparing raw pointers means a copy that hands back the same object fails, and a copy of
        // another class fails on the next line.
        EXPECT_NE(copy.dispatch().get(), object.dispatch().get()) << className;
        EXPECT_EQ(test::editedClassOf(*copy.dispatch()), className);
        EXPECT_TRUE(object.errors()) << className;
    }
    EXPECT_EQ(velmora::newEditedObject<vb::_Spital>().errors()->get_Count(), 2);  // both rules of a new hospital
}

// The static_assert checks at compile time that no EditedObject can be built from a county
// pointer. At run time, a default-built EditedObject holds no object, and isNew must throw
// com::Error with ObjectNotSet.
TEST_F(EditedObjects, OnlyTheFourEditedClassesAreHeld) {
    namespace vb = Velmora_Business;
    static_assert(!std::is_constructible_v<velmora::EditedObject, com::ComPtr<vb::_Judet>>, "a county is not edited");
    try {
        (void)velmora::EditedObject().isNew();
        // This is reached only when isNew returned instead of throwing.
        ADD_FAILURE() << "no object was held";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::ObjectNotSet);
    }
}

}  // namespace
