// The cost-sheet layout built from its table on real controls: the amounts against the
// business library's catalogue, captions, colours, places, tabs, tab order, the button
// bar, and what differs between the hospital and the ward form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <set>

#include "forms/formcontroller.h"
#include "forms/hostedcontrol.h"
#include "screens/costsheet_layout.h"
#include "typelib/business/AmountCatalogue.h"
#include "typelib/twips.h"

namespace {

using velmora::FieldKind;
using Velmora_Business::SheetKind;

// Finds a field spec by control name with a linear search over the kind's table. It throws if the
// name is absent, so a mistyped name fails the test and names itself instead of yielding a bad
// reference.
const velmora::FieldSpec& spec(SheetKind kind, const std::string& name) {
    for (const auto& field : velmora::costSheetFields(kind))
        if (field.name == name) return field;
    throw std::runtime_error("no field " + name);
}

// Holds one real form of the given kind. The constructor builds the layout with a button bar
// created on that same form, then shows and activates the window and flushes events. Tests read
// geometry, visibility and the focus chain only after this, because those depend on the form being
// shown.
struct Form {
    QWidget form;
    velmora::CostSheetLayout layout;
    explicit Form(SheetKind kind) {
        // The layout is built before the window is shown, so show() lays out and makes visible the
        // finished set of controls and labels.
        layout = velmora::buildCostSheetLayout(&form, kind, velmora::createButtonBar(&form));
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        // Pending show and layout events are handled here so that the first test line already sees
        // final positions.
        QApplication::processEvents();
    }
    // byName.at throws std::out_of_range for a name this kind of form lacks; tests that expect
    // absence use byName.count instead.
    velmora::HostedControl& field(const std::string& name) { return *layout.byName.at(name); }
    // This is the hosted control's own widget, the one that is placed, shown and put in the focus
    // chain, not the inner edit box.
    QWidget* widget(const std::string& name) { return layout.byName.at(name)->widget(); }
    // Where a field or label sits, in pixels from the tab control that holds it.
    QPoint placeIn(QWidget* child, QWidget* tabs) { return child->mapTo(tabs, QPoint(0, 0)); }
};

// For both kinds, the field table must match the business catalogue one to one, and each field's
// kind must follow from the amount's group and role on that sheet kind.
TEST(CostSheetLayout, TheAmountsAreTheCataloguesWithItsGroups) {
    namespace vb = Velmora_Business;
    for (const auto kind : {SheetKind::Hospital, SheetKind::Ward}) {
        const auto& fields = velmora::costSheetFields(kind);
        ASSERT_EQ(fields.size(), vb::AmountCount);
        std::set<std::string> tags;
        // Collecting the tags in a set and comparing its size with AmountCount proves no two
        // fields share a tag.
        for (const auto& field : fields) tags.insert(field.tag);
        EXPECT_EQ(tags.size(), vb::AmountCount);
        for (const auto& amount : vb::amountCatalogue) {
            const std::string name(amount.name);
            ASSERT_TRUE(tags.count(name)) << name;
            const auto& field = spec(kind, "ctl" + name);
            // The ward sheet types article 23 and its parts freely; every other group is summed.
            const bool linked = amount.group != vb::AmountGroup::None &&
                                !(kind == SheetKind::Ward && amount.group == vb::AmountGroup::C23);
            // An amount with no group, or a C23 amount on the ward sheet, is Plain. A grouped
            // amount whose role is GroupTotal is GroupTotal, and any other grouped amount is
            // GroupPart. For example, hospital c24_07 is a part of ctlc24.
            const FieldKind expected = !linked                                     ? FieldKind::Plain
                                       : amount.role == vb::AmountRole::GroupTotal ? FieldKind::GroupTotal
                                                                                   : FieldKind::GroupPart;
            EXPECT_EQ(field.kind, expected) << name;
        }
    }
    // A part names its total and a total lists its parts in order. The ward ctlc23 lists none
    // because article 23 is unlinked on that sheet.
    EXPECT_EQ(spec(SheetKind::Hospital, "ctlc24_07").total, "ctlc24");
    EXPECT_EQ(spec(SheetKind::Hospital, "ctlc25").parts.size(), 9u);
    EXPECT_EQ(spec(SheetKind::Hospital, "ctlc23").parts.front(), "ctlc23_01");
    EXPECT_TRUE(spec(SheetKind::Ward, "ctlc23").parts.empty());
}

TEST(CostSheetLayout, WindowFrameTabsAndButtons) {
    Form f(SheetKind::Hospital);
    // The form height is the frame's 443 plus the button bar, which starts at y 444 and is 39
    // high: 444 + 39 = 483.
    EXPECT_EQ(f.form.size(), QSize(789, 483));
    // The hospital caption is padded on the left with exactly 66 spaces before its text.
    EXPECT_EQ(velmora::costSheetCaption(SheetKind::Hospital),
              QString(66, u' ') + "Introducere / editare / eliminare velmora la nivel de spital");
    EXPECT_TRUE(velmora::costSheetCaption(SheetKind::Ward).endsWith("la nivel de sectie"));
    EXPECT_EQ(f.layout.frmDateGenerale->title(), "Date generale");
    EXPECT_EQ(f.layout.frmDateGenerale->geometry(), QRect(0, 0, 789, 443));
    ASSERT_EQ(f.layout.SSTab1->count(), 3);
    EXPECT_EQ(f.layout.SSTab1->tabText(1), "Cheltuieli materiale");
    ASSERT_EQ(f.layout.SSTab2->count(), 6);
    EXPECT_EQ(f.layout.SSTab2->tabText(1), "Salarii alt pers. superior si farmacisti");
    EXPECT_EQ(f.layout.SSTab2->tabText(5), "Salarii muncitori");
    // The outer tab control sits inside the frame at (2, 46), leaving 4 pixels of the frame's 789
    // width unused around it.
    EXPECT_EQ(f.layout.SSTab1->geometry(), QRect(2, 46, 785, 393));

    EXPECT_EQ(f.layout.picButton->geometry(), QRect(0, 444, 789, 39));
    // There are six buttons at fixed places. The exit button alone stands at the right end, after
    // a gap from x 495 to x 706.
    const std::array<QRect, 6> places{QRect(20, 6, 55, 25),  QRect(88, 6, 55, 25),  QRect(220, 6, 53, 25),
                                      QRect(328, 6, 51, 25), QRect(440, 6, 55, 25), QRect(706, 6, 51, 25)};
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(f.layout.cmdButton[i]->geometry(), places[i]) << i;
    EXPECT_EQ(f.layout.cmdButton[5]->text(), "Iesire");
    EXPECT_EQ(f.layout.cmdButton[5]->toolTip(), "Inchide macheta curenta.");
}

TEST(CostSheetLayout, CaptionsColoursAndFonts) {
    Form f(SheetKind::Hospital);
    const auto label = [&f](const std::string& name) { return f.layout.labels.at(name); };
    EXPECT_EQ(label("ctlc23")->text(), " 23 - Medicamente & mat. sanit");
    EXPECT_EQ(label("ctlc02_4")->text(), " 02 - Total cheltuieli ");
    EXPECT_EQ(label("ctlTCP")->text(), " TOTAL cheltuieli personal ");
    EXPECT_EQ(label("ctlc25_09")->text(), " 25.09");
    EXPECT_EQ(label("cmbSpital")->text(), " Spital:");
    EXPECT_EQ(label("cmbPerioada")->text(), " Perioada:");
    // The label colour is read from the palette's Window role, the background the label paints.
    const auto colour = [&](const std::string& name) { return label(name)->palette().color(QPalette::Window); };
    EXPECT_EQ(colour("ctlc10_2"), QColor(255, 255, 192));
    EXPECT_EQ(colour("ctlc24"), QColor(255, 255, 192));
    EXPECT_EQ(colour("cmbSpital"), QColor(255, 255, 192));
    EXPECT_EQ(colour("ctlc02_1"), QColor(255, 224, 192));
    EXPECT_EQ(colour("ctlc24_03"), QColor(255, 224, 192));
    EXPECT_EQ(colour("ctlAngajati_6"), QColor(192, 255, 192));
    EXPECT_TRUE(label("ctlc72")->font().bold());
    // ctlc72 is marked apart from the other captions by a bold font and a boxed frame.
    EXPECT_EQ(label("ctlc72")->frameShape(), QFrame::Box);

    // Every caption fits its label: nothing is clipped.
    for (const auto& [name, caption] : f.layout.labels)
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()) + 2, caption->contentsRect().width())
            << name;

    // These properties are read by name through the hosted control's get and compared with the
    // values the builder set from the table.
    auto& field = f.field("ctlc10_3");
    EXPECT_EQ(field.get("TipData").toLong(), 3);
    EXPECT_EQ(field.get("NrZecimale").toLong(), 0);
    EXPECT_TRUE(field.get("AfisezFormat").toBool());
    EXPECT_EQ(field.get("Alignment").toLong(), 1);
    EXPECT_NE(field.get("Font").toString().find("8.25"), std::string::npos);
    // A field's tag is its name without the "ctl" prefix, but the period combo is tagged
    // IdPerioada, the header property name the rules tests also write.
    EXPECT_EQ(field.tag(), "c10_3");
    EXPECT_EQ(f.field("cmbPerioada").tag(), "IdPerioada");
}

TEST(CostSheetLayout, PlacesInTwipsFromTheTabControls) {
    Form f(SheetKind::Hospital);
    QTabWidget* tab1 = f.layout.SSTab1;
    QTabWidget* tab2 = f.layout.SSTab2;
    // placeIn measures from the tab control's own origin, so the tab header strip is part of these
    // offsets.
    EXPECT_EQ(f.placeIn(f.widget("ctlTCP"), tab1), QPoint(328, 36));
    EXPECT_EQ(f.placeIn(f.layout.labels.at("ctlTCP"), tab1), QPoint(8, 36));
    // The category tab control is nested inside the first page of SSTab1, at (6, 70) from it.
    EXPECT_EQ(f.placeIn(tab2, tab1), QPoint(6, 70));
    EXPECT_EQ(f.placeIn(f.widget("ctlc16_1"), tab2), QPoint(346, 290));
    EXPECT_EQ(f.placeIn(f.widget("ctlAngajati_1"), tab2), QPoint(646, 42));
    EXPECT_EQ(f.layout.labels.at("ctlAngajati_1")->width(), 151);

    // Switching pages needs an event pass before the page's widgets are visible and laid out.
    f.layout.SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(f.placeIn(f.widget("ctlc25_09"), tab1), QPoint(616, 242));
    EXPECT_EQ(f.placeIn(f.widget("ctlc23"), tab1), QPoint(230, 64));
    EXPECT_EQ(f.placeIn(f.widget("ctlc24_07"), tab1), QPoint(230, 360));
    EXPECT_EQ(f.widget("ctlc24_07")->width(), 97);
    EXPECT_EQ(f.placeIn(f.widget("cmbSpital"), f.layout.frmDateGenerale), QPoint(90, 20));

    // Every field and label, page by page, at its designed place and inside its page.
    const auto checkShown = [&f](SheetKind kind) {
        // Only fields visible on the current page are checked; the others belong to pages not
        // shown now.
        for (const auto& field : velmora::costSheetFields(kind)) {
            QWidget* box = f.widget(field.name);
            if (!box->isVisible()) continue;
            // Fields on a category page are measured from SSTab2, and every other field from
            // SSTab1.
            QTabWidget* tabs = field.page == velmora::FieldPage::Category ? f.layout.SSTab2 : f.layout.SSTab1;
            // The table stores places in twips, and quillon::twips turns them into the pixels
            // compared here, for both the field and its label.
            EXPECT_EQ(f.placeIn(box, tabs), QPoint(quillon::twips(field.field.left), quillon::twips(field.field.top)))
                << field.name;
            EXPECT_EQ(f.placeIn(f.layout.labels.at(field.name), tabs),
                      QPoint(quillon::twips(field.label.left), quillon::twips(field.label.top)))
                << field.name;
            // The field's rectangle must lie wholly inside its parent, so no control is cut off by
            // its page.
            EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry())) << field.name;
        }
    };
    // Visible controls are counted across all eight page combinations, which should total 106.
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
        f.layout.SSTab1->setCurrentIndex(i);
        // Only the first outer page holds SSTab2, so it alone is walked through all six
        // categories. The other two outer pages count once each: 6 + 1 + 1 = 8.
        for (int j = 0; j < (i == 0 ? 6 : 1); ++j) {
            f.layout.SSTab2->setCurrentIndex(j);
            QApplication::processEvents();
            checkShown(SheetKind::Hospital);
            // The count runs over every hosted control, including the combos that stay visible on
            // every page.
            for (const auto& [name, control] : f.layout.byName) shown += control->widget()->isVisible() ? 1 : 0;
        }
    }
    // Each field is shown once, the two combos on all eight pages, ctlTCP with each category.
    EXPECT_EQ(shown, 85 + 2 * 8 + 5);

    // The ward form places article 23 and ctlc24_07 two pixels apart from the hospital form: 62
    // against 64, and 362 against 360.
    Form ward(SheetKind::Ward);
    ward.layout.SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(ward.placeIn(ward.widget("ctlc23"), ward.layout.SSTab1), QPoint(230, 62));
    EXPECT_EQ(ward.placeIn(ward.widget("ctlc24_07"), ward.layout.SSTab1), QPoint(230, 362));
    EXPECT_EQ(ward.placeIn(ward.layout.labels.at("ctlc24"), ward.layout.SSTab1), QPoint(6, 202));
}

TEST(CostSheetLayout, TabOrderRunsHeaderFieldsButtons) {
    Form f(SheetKind::Hospital);
    // The expected order is the two header combos, then ctlTCP, then for each category 1 to 6 its
    // nine lines, then the articles of the other pages. That gives 3 + 54 + 7 + 7 + 1 + 9 + 6 = 87
    // names.
    std::vector<std::string> expected{"cmbSpital", "cmbPerioada", "ctlTCP"};
    for (int k = 1; k <= 6; ++k) {
        const std::string s = "_" + std::to_string(k);
        for (const char* line : {"c02", "c10", "c11", "c12", "c13", "c14", "c15", "c16", "Angajati"})
            expected.push_back("ctl" + std::string(line) + s);
    }
    for (const char* name : {"ctlc22", "ctlc23", "ctlc23_01", "ctlc23_02", "ctlc23_03", "ctlc23_04", "ctlc24"})
        expected.push_back(name);
    for (int i = 1; i <= 7; ++i) expected.push_back("ctlc24_0" + std::to_string(i));
    expected.push_back("ctlc25");
    for (int i = 1; i <= 9; ++i) expected.push_back("ctlc25_0" + std::to_string(i));
    for (const char* name : {"ctlc26", "ctlc27", "ctlc28", "ctlc29", "ctlc30", "ctlc72"}) expected.push_back(name);
    ASSERT_EQ(expected.size(), 87u);

    std::vector<std::string> chain;
    std::set<QWidget*> seen;
    // The walk follows nextInFocusChain from the first combo and records only widgets that are a
    // hosted control's own widget, so inner edit boxes and labels are skipped. The seen set and
    // the 87 cap stop it on a cycle.
    QWidget* w = f.widget("cmbSpital");
    while (w && !seen.count(w) && chain.size() < 87) {
        seen.insert(w);
        const std::string name = w->objectName().toStdString();
        if (f.layout.byName.count(name) && f.layout.byName.at(name)->widget() == w) chain.push_back(name);
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(chain, expected);
    // Each button must hand focus straight to the next one in array order.
    for (std::size_t i = 0; i + 1 < f.layout.cmdButton.size(); ++i)
        EXPECT_EQ(f.layout.cmdButton[i]->nextInFocusChain(), f.layout.cmdButton[i + 1]) << i;
}

TEST(CostSheetLayout, HospitalAndWardDifferences) {
    Form hospital(SheetKind::Hospital);
    Form ward(SheetKind::Ward);
    EXPECT_FALSE(hospital.field("cmbSpital").get("Enabled").toBool());
    // The disabled header combo on the hospital form carries this specific back colour value.
    EXPECT_EQ(hospital.field("cmbSpital").get("BackColor").toLong(), static_cast<int32_t>(0x80000000u));
    // The ward form has no hospital combo; it is checked with count because field() would throw.
    EXPECT_EQ(ward.layout.byName.count("cmbSpital"), 0u);
    EXPECT_TRUE(ward.field("cmbSectieFiltrat").get("Enabled").toBool());
    EXPECT_EQ(ward.layout.labels.at("cmbSectieFiltrat")->text(), " Sectie:");
    // The three article totals are disabled on the hospital form and editable on the ward form.
    for (const char* total : {"ctlc23", "ctlc24", "ctlc25"}) {
        EXPECT_FALSE(hospital.field(total).get("Enabled").toBool()) << total;
        EXPECT_EQ(hospital.field(total).get("BackColor").toLong(), static_cast<int32_t>(0x80000000u)) << total;
        EXPECT_TRUE(ward.field(total).get("Enabled").toBool()) << total;
    }
    // Categories 1 and 2 of lines c10, c13 and c16 show formatted values on both kinds of form.
    for (int k = 1; k <= 2; ++k)
        for (const char* line : {"c10", "c13", "c16"}) {
            const std::string name = "ctl" + std::string(line) + "_" + std::to_string(k);
            EXPECT_TRUE(hospital.field(name).get("AfisezFormat").toBool()) << name;
            EXPECT_TRUE(ward.field(name).get("AfisezFormat").toBool()) << name;
        }
}

TEST(CostSheetLayout, FieldsShowWholeNumbersAndRefuseDotsAndLetters) {
    // The default locale is saved so that it can be put back at the end. The US English locale
    // makes the group separator a comma, which the "1,234,567" checks depend on.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Form ward(SheetKind::Ward);
    // The editable text is a child line edit named "txt" inside the hosted widget.
    QLineEdit* box = ward.widget("ctlc10_2")->findChild<QLineEdit*>(QStringLiteral("txt"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "0");
    EXPECT_TRUE(box->alignment() & Qt::AlignRight);

    ward.widget("ctlc10_2")->setFocus();
    QApplication::processEvents();
    // Typing "-12a.3,4b" keeps only the minus sign and the digits, giving -1234; letters, dots and
    // commas are refused.
    QTest::keyClicks(QApplication::focusWidget(), "-12a.3,4b");
    EXPECT_EQ(ward.field("ctlc10_2").get("Valoare").toCurrency(), com::Currency::fromInteger(-1234));

    ward.field("ctlc10_1").put("Valoare", com::Variant(int32_t{1234567}));
    ward.field("ctlc10_2").put("Valoare", com::Variant(int32_t{1234567}));
    // Moving focus to another field makes both edited boxes show their values formatted with group
    // separators.
    ward.widget("ctlc72")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ward.widget("ctlc10_1")->findChild<QLineEdit*>(QStringLiteral("txt"))->text(), "1,234,567");
    EXPECT_EQ(box->text(), "1,234,567");
    QLocale::setDefault(saved);
}

}  // namespace
