// The marks of the business-object pattern and the events of the edited entities on each
// transition; the read-only registers raise nothing.
#include "BusinessFixture.h"

namespace businesstest {
namespace {

using Events = std::vector<std::string>;

// Hospital 7 is valid; hospital 8 is stored with an empty name. Both are in county 3.
class MarksTest : public BusinessTest {
protected:
    void SetUp() override {
        BusinessTest::SetUp();
        exec("INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (7, 'H7', 'Spitalul 7', 3)");
        exec("INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (8, 'H8', '', 3)");
    }
    // Each of the three letters (N new, D dirty, X deleted) shows as "-" when its mark is off.
    static std::string marks(vb::_Spital& s) {
        return std::string(s.get_IsNew() ? "N" : "-") + (s.get_IsDirty() ? "D" : "-") + (s.get_IsDeleted() ? "X" : "-");
    }
};

TEST_P(MarksTest, BlankHospitalHasBothRulesBroken) {
    auto s = create<vb::_Spital>(vb::ProgId::Spital);
    EXPECT_EQ(marks(*s), "N--");
    EXPECT_EQ(s->get_IdSpital(), 0);
    // A blank hospital starts with id 0 and county -1.
    EXPECT_EQ(s->get_IdJudet(), -1);
    EXPECT_EQ(s->get_CodSpital(), "");
    EXPECT_FALSE(s->get_IsValid());
    // The code rule is listed before the name rule.
    EXPECT_EQ(s->get_Errors()->get_BrokenRules(),
              "\r\nCodul spitalului trebuie sa fie completat.\r\nDenumirea spitalului trebuie completata.");
}

TEST_P(MarksTest, TransitionsRaiseOnDirtyAndValid) {
    auto s = create<vb::_Spital>(vb::ProgId::Spital);
    // Collects the events the object raises on its __Spital event interface, so take() returns
    // them in order.
    auto log = edited(*s, vb::__Spital::iid);

    // The first change marks the object dirty; no Valid event is raised because the name rule is
    // still broken.
    s->put_CodSpital("H1");
    EXPECT_EQ(log.take(), (Events{"OnDirty(True)"}));
    s->put_CodSpital("H1");  // the same value: rule evaluated again, no mark, no event
    EXPECT_TRUE(log.take().empty());
    s->put_DenSpital("  ");  // blanks count as filled in
    // Filling the last broken rule raises Valid(True), and it comes before OnDirty.
    EXPECT_EQ(log.take(), (Events{"Valid(True)", "OnDirty(True)"}));
    EXPECT_TRUE(s->get_IsValid());
    s->put_CodSpital("");
    EXPECT_EQ(log.take(), (Events{"Valid(False)", "OnDirty(True)"}));
    s->put_IdJudet(4);  // the county stores only
    EXPECT_TRUE(log.take().empty());
    s->put_IsDirty(true);  // every write of IsDirty raises, changed or not
    EXPECT_EQ(log.take(), (Events{"OnDirty(True)"}));

    s->put_IsDirty(false);
    // Throws away the event from clearing IsDirty.
    log.take();
    s->Delete();
    EXPECT_EQ(marks(*s), "NDX");
    s->UnDelete();
    EXPECT_EQ(marks(*s), "ND-");
    // Delete and UnDelete each raise OnDirty(True), and neither clears the new mark.
    EXPECT_EQ(log.take(), (Events{"OnDirty(True)", "OnDirty(True)"}));

    // Clear: blank again without OnDirty; the new list breaks both rules again, while a
    // reference to the old list keeps what it held.
    auto oldErrors = s->get_Errors();
    s->Clear();
    EXPECT_EQ(marks(*s), "N--");
    // Clear raises Valid(False) twice and no OnDirty.
    EXPECT_EQ(log.take(), (Events{"Valid(False)", "Valid(False)"}));
    EXPECT_NE(s->get_Errors(), oldErrors);
    EXPECT_EQ(oldErrors->get_Count(), 1);
    // Clearing a rule on the old list, which still held the code rule, raises nothing on s.
    oldErrors->RuleBroken("Codul spitalului trebuie sa fie completat.", false);
    EXPECT_TRUE(log.take().empty());
}

TEST_P(MarksTest, LoadAndCopyMe) {
    auto s = create<vb::_Spital>(vb::ProgId::Spital);
    auto log = edited(*s, vb::__Spital::iid);
    EXPECT_FALSE(s->Load(99));
    EXPECT_EQ(marks(*s), "N--");
    // A failed Load returns false, leaves the object new and blank, and raises two Valid(False)
    // events.
    EXPECT_EQ(log.take(), (Events{"Valid(False)", "Valid(False)"}));

    ASSERT_TRUE(s->Load(8));  // a stored empty name breaks no rule after Load
    EXPECT_EQ(marks(*s), "---");
    EXPECT_TRUE(s->get_IsValid());
    // Load raises two Valid(False), then Valid(True), then OnDirty(False), and it ends with no
    // rule broken.
    EXPECT_EQ(log.take(), (Events{"Valid(False)", "Valid(False)", "Valid(True)", "OnDirty(False)"}));
    EXPECT_EQ(s->get_DenSpital(), "");
    EXPECT_EQ(s->get_IdJudet(), 3);

    // The copy's rules follow its values; its marks equal the source's.
    auto copy = s->CopyMe();
    EXPECT_EQ(marks(*copy), "---");
    EXPECT_EQ(copy->get_IdSpital(), 8);
    // The copy checks its rules against its values, so the empty name breaks a rule on the copy
    // though not on s.
    EXPECT_EQ(copy->get_Errors()->get_BrokenRules(), "\r\nDenumirea spitalului trebuie completata.");
    s->Delete();
    EXPECT_EQ(marks(*s->CopyMe()), "-DX");
    // Only Delete's single event reached the log; the copy's events are not on it.
    EXPECT_TRUE(log.take().size() == 1);
    copy->put_CodSpital("Z");
    // Changing the copy leaves the source untouched.
    EXPECT_EQ(s->get_CodSpital(), "H8");
}

TEST_P(MarksTest, WardRulesAndTheNoDirtyFlag) {
    auto w = create<vb::_Sectie>(vb::ProgId::Sectie);
    auto log = edited(*w, vb::__Sectie::iid);
    // A blank ward breaks both the type rule and the number rule.
    EXPECT_EQ(w->get_Errors()->get_BrokenRules(),
              "\r\nSectia de lucru trebuie specificata.\r\nNumarul sectiei de lucru trebuie specificat.");
    // With the second argument true, the value is stored without setting the dirty mark and
    // without raising any event.
    w->put_IdSpital(4, true);
    EXPECT_EQ(w->get_IdSpital(), 4);
    EXPECT_FALSE(w->get_IsDirty());
    w->put_NrSectie(0, true);
    EXPECT_FALSE(w->get_IsDirty());
    EXPECT_TRUE(log.take().empty());
    w->put_IdSectie(5);
    w->put_IdSectie(5);
    // Writing the same type a second time raises nothing; the number rule is still broken, because
    // 0 was written for the number.
    EXPECT_EQ(log.take(), (Events{"OnDirty(True)"}));
    EXPECT_EQ(w->get_Errors()->get_Count(), 1);
    w->put_NrSectie(-3);  // negative numbers pass
    EXPECT_EQ(log.take(), (Events{"Valid(True)", "OnDirty(True)"}));
    w->put_IdSectie(-1);
    EXPECT_EQ(log.take(), (Events{"Valid(False)", "OnDirty(True)"}));
    w->put_IdSectie(0);  // only -1 means not chosen
    EXPECT_TRUE(w->get_IsValid());
}

TEST_P(MarksTest, ReadOnlyRegistersRaiseNothingAndMarkOnDelete) {
    exec("INSERT INTO Nom_Judete (IdJudet, DenJudet) VALUES (1, 'Alba')");
    auto j = create<vb::_Judet>(vb::ProgId::Judet);
    // A failed Load returns false and leaves the id at 0.
    EXPECT_FALSE(j->Load(2));
    EXPECT_EQ(j->get_IdJudet(), 0);
    ASSERT_TRUE(j->Load(1));
    // Writing a property does not mark a county dirty.
    j->put_DenJudet("Arad");
    EXPECT_FALSE(j->get_IsDirty());
    j->Delete();
    EXPECT_TRUE(j->get_IsDeleted());
    // Delete sets the dirty mark even here.
    EXPECT_TRUE(j->get_IsDirty());
    auto copy = j->CopyMe();
    EXPECT_EQ(copy->get_DenJudet(), "Arad");
    // The copy keeps the deleted and dirty marks as well as the edited name.
    EXPECT_TRUE(copy->get_IsDeleted() && copy->get_IsDirty() && !copy->get_IsNew());

    auto p = create<vb::_Perioada>(vb::ProgId::Perioada);
    p->put_Perioada("Ianuarie");
    EXPECT_FALSE(p->get_IsDirty());
    p->Delete();
    p->UnDelete();
    EXPECT_FALSE(p->get_IsDeleted());
    // After Delete and UnDelete, the period stays dirty.
    EXPECT_TRUE(p->get_IsDirty());
    p->Clear();
    // Clear makes the period new, clean and empty again.
    EXPECT_TRUE(p->get_IsNew() && !p->get_IsDirty() && p->get_Perioada().empty());
}

// Every test in the suite runs once for each engine from allEngines.
INSTANTIATE_TEST_SUITE_P(Engines, MarksTest, allEngines(), engineName);

}  // namespace
}  // namespace businesstest
