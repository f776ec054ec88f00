// MyGrid created by ProgID in a shown window and bound to a collection of the test's own:
// the cells, totals and marks a binding shows, the editors the keys open, what each commit
// writes to the source, the toolbar, the host's events and the grid's persistence.
#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QLabel>
#include <QToolBar>

#include "com/propertybag.h"
#include "grid_support.h"
#include "widget_support.h"

namespace quillon {
namespace {

using test::HostColumn;
using E = Enumeratori;
namespace id = my_grid::dispid;
namespace ev = my_grid::event;

using test::money;
// Cells the source holds no value for are written as this null Variant. The grid shows them empty,
// as "False" in a check column, or as 0 in a number column.
com::Variant null() { return com::Variant::null(); }

// Amount, name, date, county (list), active (check), hospital (selection) and a computed
// double of the amount that is not typed into.
class MyGridTest : public test::GridTest {
protected:
    // The base setup runs first, and only then are the seven columns filled. Tests shrink, clear
    // or replace `columns` before calling bind, and every later bind reads the changed list. Grid
    // column N shows entry N-1, so "Suma" heads grid column 1.
    void SetUp() override {
        GridTest::SetUp();
        // The first and last entries carry a sum total, so each drives a cell of the totals row.
        // The formula "#1#*2" takes the first field, which makes the last column twice the amount
        // (10.5 gives 21).
        columns = {
            {.kind = E::ControlPersonalTIP::eNumar,
             .decimals = 2,
             .total = E::AgregareTIP::aSuma,
             .member = true,
             .align = E::ControlALINIERE::eRight},
            {.kind = E::ControlPersonalTIP::eText},
            {.kind = E::ControlPersonalTIP::eData},
            {.tip = E::ControlTIP::eComboBx, .list = "1&Alba|2&Bihor|3&Cluj|"},
            {.tip = E::ControlTIP::eCheckBx},
            {.kind = E::ControlPersonalTIP::eSelect},
            {.kind = E::ControlPersonalTIP::eNumar,
             .decimals = 2,
             .total = E::AgregareTIP::aSuma,
             .editable = false,
             .formula = "#1#*2"},
        };
    }
    // Each item already holds twice its amount in the seventh field, which keeps the source in
    // step with the formula column. List and selection cells hold "key|text", and the grid shows
    // only the part after the "|". The third item is mostly null, so it covers the empty-value
    // paths.
    com::ComPtr<test::GridCollection> sample() {
        return com::make<test::GridCollection>(
            std::vector<std::string>{"Suma", "Nume", "Data", "Judet", "Activ", "Spital", "Dublu"},
            std::vector<std::vector<com::Variant>>{
                {money(10.5), "Ana", com::Date::fromYmd(2006, 3, 5), "1|Alba", true, "5|Spital A", money(21)},
                {money(1234), "Bogdan", null(), "2|Bihor", false, "7|Spital B", money(2468)},
                {money(30.25), null(), com::Date::fromYmd(2005, 12, 1), null(), null(), null(), money(60.5)}});
    }
    // Reads a model role straight from the grid's table. This reaches colours, fonts, alignment
    // and tooltips, which text() does not return.
    QVariant role(int row, int col, int r) { return fg()->model()->data(index(row, col), r); }
};

TEST_F(MyGridTest, BindingShowsEachKindItsTotalsAndItsMarks) {
    set(id::AreTotal, true);
    set(id::PermitRandNou, true);
    // AreTotal adds a totals row under the header, and PermitRandNou adds an empty line after the
    // last item.
    auto source = sample();
    // The index is zero-based, so this marks the third item, the one with the 30.25 amount.
    source->deleted[2] = true;  // item 3 was deleted before
    bind(source);

    EXPECT_EQ(read(id::AreSursaDate), com::Variant(true));
    // SetareSursa is raised once per bound column. Its first argument is the field name, so the
    // first event carries "Suma".
    EXPECT_EQ(events->count(ev::SetareSursa), 7);
    EXPECT_EQ(events->raised.front().second[0], com::Variant("Suma"));
    EXPECT_EQ(rows(), 6);  // header, totals, three items, the empty line
    EXPECT_EQ(text(0, 1), "Suma");
    EXPECT_EQ(text(0, 7), "Dublu");
    // A deleted item is in no total.
    EXPECT_EQ(text(1, 1), "1,244.50");
    // A text column with no total shows this dash mark in the totals row.
    EXPECT_EQ(text(1, 2), "----");
    // The computed column sums the same way: 21 + 2,468 = 2,489.00.
    EXPECT_EQ(text(1, 7), "2,489.00");
    // The date 2006-03-05 shows day first as "05/03/2006". "1|Alba" shows "Alba", true shows
    // "True" and "5|Spital A" shows "Spital A".
    const std::vector<std::string> first{"10.50", "Ana", "05/03/2006", "Alba", "True", "Spital A", "21.00"};
    for (int col = 1; col <= 7; ++col) EXPECT_EQ(text(2, col), first[static_cast<size_t>(col - 1)]) << col;
    EXPECT_EQ(text(3, 1), "1,234.00");
    // Row 3 is the second item, whose date is null.
    EXPECT_EQ(text(3, 3), "");
    EXPECT_EQ(text(4, 2), "");
    EXPECT_EQ(text(4, 4), "");
    // A null check cell shows "False" rather than empty.
    EXPECT_EQ(text(4, 5), "False");
    EXPECT_EQ(text(4, 6), "");
    // The empty line is shown without reading the source, which has no such item.
    EXPECT_EQ(text(5, 1), "0.00");
    EXPECT_EQ(text(5, 5), "False");
    EXPECT_EQ(text(5, 2), "");

    // After binding, the cursor starts on the first item: row 2, below the header and the totals
    // row.
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(currentCol(), 1);
    std::vector<int32_t> items;
    focusGrid();
    // currentItem gives the one-based number of the item under the cursor. Four presses of Down
    // walk items 1 to 3 and then the empty line.
    for (int i = 0; i < 4; ++i) {
        items.push_back(currentItem());
        press(Qt::Key_Down);
    }
    // The empty line belongs to no item, so it reports 0.
    EXPECT_EQ(items, (std::vector<int32_t>{1, 2, 3, 0}));

    // Every second line shaded, the computed column painted read-only, the deleted item
    // struck through in red.
    EXPECT_EQ(role(3, 2, Qt::BackgroundRole).value<QColor>(), oleColor(static_cast<int32_t>(0x80000018u)));
    EXPECT_FALSE(role(2, 2, Qt::BackgroundRole).isValid());
    // Column 7 is not editable, so even an unshaded line paints it with the button-face colour.
    EXPECT_EQ(role(2, 7, Qt::BackgroundRole).value<QColor>(), oleColor(color::ButtonFace));
    // Row 4 holds the third item, which the source marks deleted.
    EXPECT_EQ(role(4, 1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(role(4, 1, Qt::FontRole).value<QFont>().strikeOut());
    // Items that are not deleted have no font role, so they keep the grid's own font.
    EXPECT_FALSE(role(2, 1, Qt::FontRole).isValid());
    // Only the horizontal bits are compared. The amount column asked for right alignment.
    EXPECT_EQ(role(2, 1, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(MyGridTest, EmptyAndPlainSourcesShowTheirLines) {
    // The source has two field names and no items at all.
    auto empty = com::make<test::GridCollection>(std::vector<std::string>{"Suma", "Nume"},
                                                 std::vector<std::vector<com::Variant>>{});
    // The full column list is kept here so the plain-source part of the test can restore it.
    const auto all = columns;
    columns.resize(2);
    bind(empty);
    // The single line is the empty line, which shows even when new lines are not allowed.
    EXPECT_EQ(rows(), 2);  // one empty line, lines may not be added
    EXPECT_EQ(currentItem(), 0);
    // While new lines are not allowed, the empty line is painted read-only and typing on it opens
    // no editor.
    EXPECT_EQ(role(1, 2, Qt::BackgroundRole).value<QColor>(), oleColor(color::ButtonFace));
    focusGrid();
    type('x');
    EXPECT_FALSE(editor()->isVisible());

    set(id::PermitRandNou, true);
    bind(empty);
    EXPECT_EQ(rows(), 2);
    // With PermitRandNou set, the same empty line loses the read-only colour.
    EXPECT_FALSE(role(1, 2, Qt::BackgroundRole).isValid());

    set(id::PermitRandNou, false);
    columns = all;
    bind(sample());
    // Without totals or an empty line, items start at row 1, so row 1 is item 1.
    EXPECT_EQ(rows(), 4);  // header and three items
    EXPECT_EQ(text(1, 2), "Ana");
    EXPECT_EQ(currentItem(), 1);
}

TEST_F(MyGridTest, HostAnswersCarryOverAndFailedBindingsAreReported) {
    set(id::AreTotal, true);
    // With no column list of its own, the grid takes each column's definition from the host's
    // answers to SetareSursa.
    columns.clear();
    // The host answers only for the first column; the others keep its answers.
    events->answers[ev::SetareSursa] = [this](com::Args a) {
        // `defined` counts the events, so only the first call fills in the arguments. Column B is
        // still shown as a number with one decimal, so later columns keep the answers given for
        // column A.
        if (defined++ > 0) return;
        // Argument 2 sets the kind, 3 the decimals and 11 the total. Argument 12 is also set, but
        // the totals row shows the computed sum, not 99.
        a[2] = com::Variant(static_cast<int32_t>(E::ControlPersonalTIP::eNumar));
        a[3] = com::Variant(int16_t{1});
        a[11] = com::Variant(static_cast<int32_t>(E::AgregareTIP::aSuma));
        a[12] = com::Variant(int32_t{99});  // a total of its own is not taken
    };
    auto numbers = com::make<test::GridCollection>(std::vector<std::string>{"A", "B"},
                                                   std::vector<std::vector<com::Variant>>{{1.25, "2"}, {null(), 3}});
    bind(numbers);
    // 1.25 rounds to one decimal as "1.3". The string "2" in a number column shows as "2.0", and
    // the null shows as "0.0".
    EXPECT_EQ(text(2, 1), "1.3");
    EXPECT_EQ(text(2, 2), "2.0");
    EXPECT_EQ(text(3, 1), "0.0");
    // The totals row sums 1.25 and null to 1.3, and "2" and 3 to 5.0, so string digits count as
    // numbers in the total.
    EXPECT_EQ(text(1, 1), "1.3");
    EXPECT_EQ(text(1, 2), "5.0");

    // The source now fails a read and reports code 9. The test checks that this number comes back
    // through bind, under the grid's own source name and its own description.
    numbers->failReadsOf = 2;
    numbers->failReadsCode = 9;
    com::Error failed = test::errorOf([&] { bind(numbers); });
    EXPECT_EQ(failed.number(), 9);
    EXPECT_EQ(failed.source(), "MyGrid-SursaDate");
    EXPECT_EQ(failed.description(), "Valoarea nu poate fi citita.");
    // A failed binding leaves the grid unbound and redrawing again. It does not stay frozen.
    EXPECT_EQ(read(id::AreSursaDate), com::Variant(false));
    EXPECT_TRUE(fg()->updatesEnabled());

    numbers->failReadsOf = 0;
    // cell(field, item) is the source's indexing. This puts a non-number into column A of item 1.
    numbers->cell(1, 1) = "abc";  // no number for a number column
    EXPECT_EQ(test::errorOf([&] { bind(numbers); }).number(), com::errc::TypeMismatch);
    EXPECT_EQ(read(id::AreSursaDate), com::Variant(false));

    // Any object that is not a collection is refused when it is set by reference into SursaDate.
    const auto notACollection = com::CreateObject("Quillon.MyCombo");
    std::vector<com::Variant> args{com::Variant(notACollection)};
    failed = test::errorOf([&] { grid->Invoke(id::SursaDate, com::InvokeKind::PropertyPutRef, args); });
    EXPECT_EQ(failed.number(), com::errc::TypeMismatch);
    EXPECT_EQ(failed.source(), "MyGrid-SursaDate");

    // After the bad value is replaced, the same source binds again.
    numbers->cell(1, 1) = 4;
    bind(numbers);
    EXPECT_EQ(read(id::AreSursaDate), com::Variant(true));
}

TEST_F(MyGridTest, ListColumnsUseTheirOwnEditorsAndMalformedListsFail) {
    // The second list ends without a "|", so its "8&Dolj" row is never loaded.
    columns = {{.tip = E::ControlTIP::eComboBx, .list = "1&Alba|2&Bihor|"},
               {.tip = E::ControlTIP::eComboBx, .list = "7&Cluj|8&Dolj"}};  // without the final "|"
    auto source = com::make<test::GridCollection>(std::vector<std::string>{"A", "B"},
                                                  std::vector<std::vector<com::Variant>>{{"2|Bihor", "7|Cluj"}});
    bind(source);
    // Both bindings load the list editors. findChildren still finds only two combo boxes
    // afterwards, so no editor is left over from the first load.
    bind(source);  // a second binding unloads the second list and loads both again
    ASSERT_TRUE(combo(0) && combo(1));
    EXPECT_EQ(combo(0)->findChild<QComboBox*>()->count(), 2);
    EXPECT_EQ(combo(1)->findChild<QComboBox*>()->count(), 1);  // the row after the last "|" is lost
    EXPECT_EQ(host->widget->findChildren<QComboBox*>().size(), 2);
    // The cell "2|Bihor" shows its text part.
    EXPECT_EQ(text(1, 1), "Bihor");

    // A row with no "&" between id and name makes the load fail with a subscript error, raised
    // under the grid's SursaDate source name.
    columns[1].list = "7Cluj|";
    const com::Error failed = test::errorOf([&] { bind(source); });
    EXPECT_EQ(failed.number(), com::errc::SubscriptOutOfRange);
    EXPECT_EQ(failed.source(), "MyGrid-SursaDate");
}

// A name may hold "&" and "|" itself: the list's rows and the cells show it whole.
TEST_F(MyGridTest, ListNamesHoldingTheSeparatorsShowWhole) {
    // Only the first "&" of a row separates id from name. The "|" in "6&C|D" does not end a row,
    // because "D" is not followed by "&", so three rows load: A&B, C|D and E.
    columns = {{.tip = E::ControlTIP::eComboBx, .list = "5&A&B|6&C|D|7&E|"}};
    auto source =
        com::make<test::GridCollection>(std::vector<std::string>{"A"}, std::vector<std::vector<com::Variant>>{{"7|E"}});
    bind(source);
    QComboBox* list = combo(0)->findChild<QComboBox*>();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "A&B");
    EXPECT_EQ(list->itemText(1), "C|D");

    // No totals row here, so row 1 is the only item.
    moveTo(1, 1);
    press(Qt::Key_Space);
    ASSERT_TRUE(list->hasFocus());
    // A list commits on each change of its current row, before any Return. Home picks the first
    // row and writes its id and name joined by "|".
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(source->writes.size(), 1u);
    EXPECT_EQ(source->writes[0].value, com::Variant("5|A&B"));
    EXPECT_EQ(text(1, 1), "A&B");
    // Down moves to "C|D" and writes "6|C|D" whole, even though it holds the separator itself.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(source->writes.back().value, com::Variant("6|C|D"));
    EXPECT_EQ(text(1, 1), "C|D");

    // A list whose first id is no whole number fails as a list column's load.
    columns[0].list = "x&A|";
    const com::Error failed = test::errorOf([&] { bind(source); });
    EXPECT_EQ(failed.number(), com::errc::TypeMismatch);
    EXPECT_EQ(failed.description(), "Id-ul \"x\" al listei nu este un numar intreg.");
}

// Row 2 is item 1 below the totals row. Its amount of 10.50 is replaced by typing.
TEST_F(MyGridTest, TypedAmountReachesTheSourceWithTotalsAndFormula) {
    set(id::AreTotal, true);
    auto source = sample();
    bind(source);
    moveTo(2, 1);
    // A digit on a number cell opens the editor and is typed into it as its first key.
    type('7');
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editorText()->text(), "7");  // the typed key reached the editor
    QTest::keyClick(editorText(), '5');
    // The commit writes field 1 of item 1 with the typed 75.
    enterInEditor();

    ASSERT_EQ(source->writes.size(), 2u);
    EXPECT_EQ(source->writes[0].field, 1);
    EXPECT_EQ(source->writes[0].index, 1);
    EXPECT_EQ(source->writes[0].value.toDouble(), 75);
    // The formula column follows, and the source receives it as shown.
    EXPECT_EQ(source->writes[1].field, 7);
    EXPECT_EQ(source->writes[1].value, money(150));
    EXPECT_EQ(text(2, 1), "75.00");
    EXPECT_EQ(text(2, 7), "150.00");
    // The amount total becomes 75 + 1,234 + 30.25 = 1,339.25, and the doubled total becomes 150 +
    // 2,468 + 60.50 = 2,678.50.
    EXPECT_EQ(text(1, 1), "1,339.25");
    EXPECT_EQ(text(1, 7), "2,678.50");
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), fg());
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(currentCol(), 2);  // the edit moved on as Enter does

    // Leaving without a change, or with the value the source holds, writes nothing.
    moveTo(3, 2);
    press(Qt::Key_Space);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editorText()->text(), "Bogdan");
    enterInEditor();
    moveTo(3, 2);
    // A letter key replaces the text with itself. Typing "Bogdan" again matches the source's
    // value, so no third write happens.
    type('B');
    EXPECT_EQ(editorText()->text(), "B");
    QTest::keyClicks(editorText(), "ogdan");
    enterInEditor();
    EXPECT_EQ(source->writes.size(), 2u);
    EXPECT_EQ(text(3, 2), "Bogdan");

    // A cell read again from the source moves the totals row with it.
    source->cell(1, 1) = money(5);
    // RefreshLine takes the item number first and the field second. It rereads field 1 of item 1,
    // which the source changed behind the grid.
    test::call(*grid, id::RefreshLine, {com::Variant(int32_t{1}), com::Variant(int32_t{1})});
    EXPECT_EQ(text(2, 1), "5.00");
    // The total follows the reread value: 5 + 1,234 + 30.25 = 1,269.25.
    EXPECT_EQ(text(1, 1), "1,269.25");

    // A double click opens the editor on the cell's value.
    const QRect cell = fg()->visualRect(index(4, 2));
    // Row 4 is item 3, whose name is null, so the editor opens empty.
    QTest::mouseDClick(fg()->viewport(), Qt::LeftButton, {}, cell.center());
    test::settle();
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editorText()->text(), "");
    EXPECT_EQ(currentRow(), 4);
}

TEST_F(MyGridTest, EditsWithoutTotalsRowWriteTheirOwnItem) {
    auto source = sample();
    bind(source);
    // Line 2 takes line 1's value: it is still a change of item 2.
    moveTo(2, 2);
    type('A');
    QTest::keyClicks(editorText(), "na");
    enterInEditor();
    ASSERT_EQ(source->writes.size(), 1u);
    // "Ana" is what item 1 holds, but the comparison is against item 2's own "Bogdan". The value
    // differs, so it is written to index 2.
    EXPECT_EQ(source->writes[0].index, 2);
    EXPECT_EQ(source->writes[0].value, com::Variant("Ana"));
    EXPECT_EQ(text(2, 2), "Ana");
}

TEST_F(MyGridTest, KeysOpenOnlyTheEditorsTheyMayOpen) {
    set(id::PermitDelete, true);
    auto source = sample();
    // Index 1 marks item 2 deleted, which is row 2 here.
    source->deleted[1] = true;
    bind(source);
    // Returns whether the key opened any of the three editors, then moves focus to the host's next
    // widget so the editor closes before the next try.
    const auto opened = [&](int row, int col, char key) {
        moveTo(row, col);
        type(key);
        const bool any = editor()->isVisible() || combo(0)->isVisible() || check()->isVisible();
        if (any) {
            host->after->setFocus(Qt::OtherFocusReason);  // leaving closes it
            test::settle();
        }
        return any;
    };
    EXPECT_TRUE(opened(1, 2, 'a'));   // text
    EXPECT_TRUE(opened(1, 1, '7'));   // number
    // A letter opens only text and number editors. Date, list, check and selection cells need
    // another key, such as the Space that opens the list below.
    EXPECT_FALSE(opened(1, 3, 'a'));  // date
    EXPECT_FALSE(opened(1, 4, 'a'));  // list
    EXPECT_FALSE(opened(1, 5, 'a'));  // check box
    EXPECT_FALSE(opened(1, 6, 'a'));  // selection
    EXPECT_FALSE(opened(1, 7, '7'));  // not editable
    // A deleted item opens nothing, for Space as for a digit.
    EXPECT_FALSE(opened(2, 2, ' '));  // a deleted item
    EXPECT_FALSE(opened(2, 1, '7'));

    // When no editor opens the toolbar is where it was.
    moveTo(1, 7);
    type('7');
    // Item 1 is not deleted, so Delete is enabled and Undelete is not.
    EXPECT_TRUE(button("kDelete")->isEnabled());
    EXPECT_FALSE(button("kUnDelete")->isEnabled());

    moveTo(1, 4);
    press(Qt::Key_Space);
    ASSERT_TRUE(combo(0)->isVisible());
    // The list opens on the row matching the cell's "1|Alba".
    EXPECT_EQ(combo(0)->findChild<QComboBox*>()->currentText(), "Alba");
}

TEST_F(MyGridTest, ListAndCheckCommitsWriteKeyAndTextOrTheBoxValue) {
    set(id::AreTotal, true);
    // After a county commit, field 6 and then field 1 are reread from the source.
    columns[3].refresh = "6,1";  // the hospital and the amount follow the county
    auto source = sample();
    // Field 4 of item 2 gets an id the list lacks. That item sits on row 3 below the totals.
    source->cell(4, 2) = "9|Maramures";  // a county the list does not hold
    bind(source);
    moveTo(3, 4);
    press(Qt::Key_Space);
    ASSERT_TRUE(combo(0)->isVisible());
    // The cell's id is not in the list, so the list opens with no current row. Leaving it picks
    // nothing and writes nothing.
    EXPECT_EQ(combo(0)->findChild<QComboBox*>()->currentIndex(), -1);  // shown as no row
    host->after->setFocus(Qt::OtherFocusReason);
    test::settle();
    EXPECT_TRUE(source->writes.empty());

    moveTo(2, 4);
    press(Qt::Key_Space);
    QComboBox* list = combo(0)->findChild<QComboBox*>();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentText(), "Alba");
    // The source changes the fields the county refresh will reread, so their new values show only
    // through that refresh.
    source->cell(6, 1) = "9|Spital C";
    source->cell(1, 1) = money(100);
    // Down selects "Bihor", and that commit alone makes the single write. The hospital and amount
    // are reread, not written.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(source->writes.size(), 1u);
    EXPECT_EQ(source->writes[0].field, 4);
    EXPECT_EQ(source->writes[0].value, com::Variant("2|Bihor"));
    EXPECT_EQ(text(2, 4), "Bihor");
    EXPECT_EQ(text(2, 6), "Spital C");  // the dependent column shows its text, not "id|text"
    EXPECT_EQ(text(2, 1), "100.00");
    // The reread amount moves the total: 100 + 1,234 + 30.25 = 1,364.25.
    EXPECT_EQ(text(1, 1), "1,364.25");  // and a dependent amount keeps its total right
    // Return closes the list and moves on one column. The test settles twice before checking.
    QTest::keyClick(list, Qt::Key_Return);
    test::settle();
    test::settle();
    EXPECT_FALSE(combo(0)->isVisible());
    EXPECT_EQ(currentCol(), 5);

    // Item 1's Activ is true, so the box opens checked.
    press(Qt::Key_Space);
    ASSERT_TRUE(check()->isVisible());
    EXPECT_TRUE(check()->isChecked());
    QTest::keyClick(check(), Qt::Key_Space);
    ASSERT_EQ(source->writes.size(), 2u);
    EXPECT_EQ(source->writes[1].field, 5);
    // Unchecking writes 0 as a 16-bit integer, not as a bool Variant.
    EXPECT_EQ(source->writes[1].value, com::Variant(int16_t{0}));
    EXPECT_EQ(text(2, 5), "False");
    QTest::keyClick(check(), Qt::Key_Return);
    test::settle();
    test::settle();
    EXPECT_FALSE(check()->isVisible());
    EXPECT_EQ(currentCol(), 6);
}

TEST_F(MyGridTest, SelectionColumnsKeepTheirKeysAndPicksFollowTheHost) {
    // Two selection columns, each holding "key|text".
    columns = {{.kind = E::ControlPersonalTIP::eSelect}, {.kind = E::ControlPersonalTIP::eSelect}};
    auto source = com::make<test::GridCollection>(std::vector<std::string>{"Spital", "Sectie"},
                                                  std::vector<std::vector<com::Variant>>{{"5|Spital A", "9|Sectia X"},
                                                                                         {"6|Spital B", "3|Sectia Y"}});
    bind(source);
    std::string answer;
    std::vector<std::string> asked;
    // The host gets the cell's "key|text" in argument 0 and replaces it with its pick. An empty
    // answer means no pick.
    events->answers[ev::SelectFromControlSelectie] = [&](com::Args a) {
        asked.push_back(a[0].toString());
        a[0] = com::Variant(answer);
    };
    const auto pickOn = [&](int row, int col, std::string reply) {
        answer = std::move(reply);
        moveTo(row, col);
        press(Qt::Key_Space);
        // The pick is asked for by clicking the editor's "Pic2" button.
        QTest::mouseClick(editor()->findChild<QWidget*>("Pic2"), Qt::LeftButton);
        test::settle();
    };
    // Each selection column hands the host its own identifier.
    pickOn(1, 1, "");
    pickOn(1, 2, "");
    EXPECT_EQ(asked, (std::vector<std::string>{"5|Spital A", "9|Sectia X"}));
    EXPECT_TRUE(source->writes.empty());
    EXPECT_FALSE(editor()->isVisible());

    pickOn(2, 2, "Sectia Z");
    ASSERT_EQ(source->writes.size(), 1u);
    // An answer with no key is written with key 0.
    EXPECT_EQ(source->writes[0].value, com::Variant("0|Sectia Z"));
    pickOn(2, 1, "12|ABC---Extra");
    // The answer is written whole, but the cell shows only the text before "---".
    EXPECT_EQ(source->writes[1].value, com::Variant("12|ABC---Extra"));
    EXPECT_EQ(text(2, 1), "ABC");
    pickOn(1, 1, "4|---X");
    // Here "---" starts the text, so the cell shows "---X" whole.
    EXPECT_EQ(text(1, 1), "---X");
    pickOn(2, 1, "");
    // The key handed to the host is the key and the shown text, not the whole value written
    // before.
    EXPECT_EQ(asked.back(), "12|ABC");
    EXPECT_EQ(source->writes.size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), fg());

    // Text typed before the pick does not overwrite the pick when the editor closes.
    answer = "2|Spital D";
    // Space opens the selection editor, and "abc" is typed into its text before the pick.
    moveTo(1, 1);
    type(' ');
    QTest::keyClicks(editorText(), "abc");
    QTest::mouseClick(editor()->findChild<QWidget*>("Pic2"), Qt::LeftButton);
    test::settle();
    host->after->setFocus(Qt::OtherFocusReason);
    test::settle();
    // When the editor closes on focus loss, the pick "2|Spital D" is written last, not "abc".
    EXPECT_EQ(source->writes.back().value, com::Variant("2|Spital D"));
    EXPECT_EQ(source->cell(1, 1), com::Variant("2|Spital D"));
    EXPECT_EQ(text(1, 1), "Spital D");

    // A cell read again shows its text, and its key follows.
    source->cell(1, 2) = "8|Sectia W";
    // Item 2's field 1 is reread. Its shown text and the key handed to the next pick both come
    // from the new value.
    test::call(*grid, id::RefreshLine, {com::Variant(int32_t{2}), com::Variant(int32_t{1})});
    EXPECT_EQ(text(2, 1), "Sectia W");
    pickOn(2, 1, "");
    EXPECT_EQ(asked.back(), "8|Sectia W");
}

TEST_F(MyGridTest, NewLineBecomesTheNextItemAtItsFirstValue) {
    set(id::PermitRandNou, true);
    set(id::AreTotal, true);
    auto source = sample();
    bind(source);
    EXPECT_TRUE(host->widget->findChild<QToolBar*>("tBar")->isVisible());
    // Row 5 is the empty line: header, totals, three items, then it.
    moveTo(5, 1);  // the empty line
    EXPECT_FALSE(button("kNew")->isEnabled());
    moveTo(2, 1);
    // New stays disabled anywhere while an empty line exists.
    EXPECT_FALSE(button("kNew")->isEnabled());  // the empty line waits at the bottom
    moveTo(5, 2);
    // The first value typed on the empty line makes the source add item 4 and write the value to
    // it.
    type('N');
    enterInEditor();
    ASSERT_EQ(source->items.size(), 4u);
    EXPECT_EQ(source->writes.back().index, 4);
    EXPECT_EQ(source->writes.back().value, com::Variant("N"));
    moveTo(5, 2);
    // The former empty line is now item 4, and no empty line is left, so New is enabled.
    EXPECT_EQ(currentItem(), 4);
    EXPECT_TRUE(button("kNew")->isEnabled());

    button("kNew")->trigger();
    test::settle();
    // New adds one empty line, making seven rows: header, totals, four items and the new line.
    EXPECT_EQ(rows(), 7);
    EXPECT_FALSE(button("kNew")->isEnabled());
    EXPECT_EQ(text(6, 1), "0.00");
    EXPECT_EQ(text(6, 5), "False");
    // Row 6 is the fifth data line, an odd one, so it is unshaded. Row 5 is the fourth data line,
    // so it is shaded.
    EXPECT_FALSE(role(6, 2, Qt::BackgroundRole).isValid());  // the fifth line is not shaded
    EXPECT_EQ(role(5, 2, Qt::BackgroundRole).value<QColor>(), oleColor(static_cast<int32_t>(0x80000018u)));
    EXPECT_EQ(role(6, 7, Qt::BackgroundRole).value<QColor>(), oleColor(color::ButtonFace));
    // A second New is ignored while the empty line still waits.
    button("kNew")->trigger();  // one new line at a time
    EXPECT_EQ(rows(), 7);
    moveTo(6, 1);
    type('3');
    enterInEditor();
    EXPECT_EQ(source->items.size(), 5u);
    EXPECT_EQ(text(6, 1), "3.00");
    // Item 5 gets 3, and item 4 adds no amount: 10.50 + 1,234 + 30.25 + 3 = 1,277.75.
    EXPECT_EQ(text(1, 1), "1,277.75");
}

TEST_F(MyGridTest, DeleteAndRestoreMoveTheTotalsAfterTheHostAgrees) {
    set(id::PermitDelete, true);
    set(id::AreTotal, true);
    auto source = sample();
    bind(source);
    bool allow = true;
    // The host answers in argument 1 whether the delete may go ahead.
    events->answers[ev::PermitDeleteFromToolbar] = [&](com::Args a) { a[1] = com::Variant(allow); };
    moveTo(3, 2);
    EXPECT_TRUE(button("kDelete")->isEnabled());
    EXPECT_FALSE(button("kUnDelete")->isEnabled());

    allow = false;
    button("kDelete")->trigger();
    // Argument 0 names the current line's item as ":2". The refusal leaves item 2 counted in the
    // total.
    EXPECT_EQ(events->last(ev::PermitDeleteFromToolbar)[0], com::Variant(":2"));
    EXPECT_FALSE(source->deleted[1]);
    EXPECT_EQ(text(1, 1), "1,274.75");

    allow = true;
    button("kDelete")->trigger();
    EXPECT_TRUE(source->deleted[1]);
    // With item 2 out, the amount total is 10.50 + 30.25 = 40.75, and the doubled total is 21 +
    // 60.50 = 81.50.
    EXPECT_EQ(text(1, 1), "40.75");
    EXPECT_EQ(text(1, 7), "81.50");
    EXPECT_TRUE(role(3, 1, Qt::FontRole).value<QFont>().strikeOut());
    // A deleted line can only be restored, so Delete disables and Undelete enables.
    EXPECT_FALSE(button("kDelete")->isEnabled());
    EXPECT_TRUE(button("kUnDelete")->isEnabled());

    bool restore = false;
    events->answers[ev::PermitUndeleteFromToolbar] = [&](com::Args a) { a[1] = com::Variant(restore); };
    button("kUnDelete")->trigger();
    EXPECT_EQ(events->last(ev::PermitUndeleteFromToolbar)[0], com::Variant(":2"));
    EXPECT_TRUE(source->deleted[1]);
    restore = true;
    button("kUnDelete")->trigger();
    EXPECT_FALSE(source->deleted[1]);
    // The restored item is back in the total, and its struck-through font role is gone.
    EXPECT_EQ(text(1, 1), "1,274.75");
    EXPECT_FALSE(role(3, 1, Qt::FontRole).isValid());

    // A delete the source refuses leaves the line as it was and is reported.
    source->failMarks = 70;
    {
        // Errors raised from a toolbar click are reported rather than thrown. This scope collects
        // them, and each carries the button's name in its source.
        test::ReportedErrors reported;
        button("kDelete")->trigger();
        ASSERT_EQ(reported.errors.size(), 1u);
        EXPECT_EQ(reported.errors[0].source(), "MyGrid-ButtonClick(kDelete)");
        EXPECT_EQ(reported.errors[0].number(), 70);
    }
    EXPECT_FALSE(role(3, 1, Qt::FontRole).isValid());
    EXPECT_EQ(text(1, 1), "1,274.75");
    // After the failure, the grid draws again and the line keeps its font.
    EXPECT_TRUE(fg()->updatesEnabled());

    // With more than one line selected nothing can be deleted or restored.
    fg()->selectionModel()->select(QItemSelection(index(2, 1), index(3, 2)), QItemSelectionModel::ClearAndSelect);
    test::settle();
    EXPECT_FALSE(button("kDelete")->isEnabled());
    EXPECT_FALSE(button("kUnDelete")->isEnabled());
}

TEST_F(MyGridTest, EnterWalksTheCellsAndWrapsToTheFirstDataLine) {
    set(id::AreTotal, true);
    columns.resize(2);
    auto source =
        com::make<test::GridCollection>(std::vector<std::string>{"A", "B"},
                                        std::vector<std::vector<com::Variant>>{{money(1), "x"}, {money(2), "y"}});
    bind(source);
    // RowColChange fires on cursor moves. Its count is taken before each step so only that step's
    // events are compared.
    int changes = events->count(ev::RowColChange);
    moveTo(3, 2);
    EXPECT_GT(events->count(ev::RowColChange), changes);
    changes = events->count(ev::RowColChange);
    // Return on the last cell of the last item wraps to row 2, the first data line. It skips both
    // the header and the totals row.
    press(Qt::Key_Return);
    EXPECT_EQ(currentRow(), 2);  // not the header, not the totals row
    EXPECT_EQ(currentCol(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(currentCol(), 2);
    // Each of the two Returns raised exactly one RowColChange.
    EXPECT_EQ(events->count(ev::RowColChange), changes + 2);

    // Leaving the grid brings the cursor back to the first data cell.
    moveTo(3, 2);
    // Tab focus leaving the grid resets the cursor.
    host->after->setFocus(Qt::TabFocusReason);
    test::settle();
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(currentCol(), 1);
}

TEST_F(MyGridTest, FormulaInADecimalCommaLocale) {
    // The locale is pinned to a decimal comma, so values show as "1,5".
    test::pinRomanian();
    // The first entry is one amount with one decimal. The other two compute "#1#+1" and
    // "#1#/(#1#-2)" from it.
    columns = {{.kind = E::ControlPersonalTIP::eNumar, .decimals = 1, .member = true},
               {.kind = E::ControlPersonalTIP::eNumar, .decimals = 2, .editable = false, .formula = "#1#+1"},
               {.kind = E::ControlPersonalTIP::eNumar, .decimals = 2, .editable = false, .formula = "#1#/(#1#-2)"}};
    auto source = com::make<test::GridCollection>(std::vector<std::string>{"A", "B", "C"},
                                                  std::vector<std::vector<com::Variant>>{{money(0), null(), null()}});
    bind(source);
    moveTo(1, 1);
    type('1');
    // The '.' key is taken as the decimal separator even in this locale.
    QTest::keyClick(editorText(), '.');
    QTest::keyClick(editorText(), '5');
    enterInEditor();
    EXPECT_EQ(text(1, 1), "1,5");
    // With an amount of 1.5, the formulas give 1.5 + 1 = 2,50 and 1.5 / (1.5 - 2) = 1.5 / -0.5 =
    // -3,00.
    EXPECT_EQ(text(1, 2), "2,50");
    EXPECT_EQ(text(1, 3), "-3,00");

    // A division by zero in a formula leaves the formula's cell as the source holds it.
    moveTo(1, 1);
    // With 2, the divisor 2 - 2 is zero.
    type('2');
    {
        test::ReportedErrors reported;
        enterInEditor();
        ASSERT_EQ(reported.errors.size(), 1u);
        EXPECT_EQ(reported.errors[0].number(), com::errc::DivisionByZero);
        EXPECT_EQ(reported.errors[0].description(), "Division by zero");
    }
    // The amount itself is stored and shown as 2,0. Only the failing formula cell keeps its
    // earlier value.
    EXPECT_EQ(text(1, 1), "2,0");
    EXPECT_EQ(text(1, 3), "-3,00");
    EXPECT_FALSE(editor()->isVisible());

    // A negative amount is one operand of the formula: its square is positive.
    columns[1].formula = "#1#^2";
    bind(source);
    moveTo(1, 1);
    // With -3 typed, "#1#^2" gives 9, so the amount enters the formula as one operand: (-3)^2, not
    // -(3^2).
    type('-');
    QTest::keyClick(editorText(), '3');
    enterInEditor();
    EXPECT_EQ(text(1, 2), "9,00");

    // A formula that is no expression is reported with its number and computes nothing.
    columns[1].formula = "#1#+CreateObject(1)";
    bind(source);
    moveTo(1, 1);
    type('4');
    // The reporter stays in scope to the end of the test.
    test::ReportedErrors malformed;
    enterInEditor();
    ASSERT_EQ(malformed.errors.size(), 1u);
    EXPECT_EQ(malformed.errors[0].number(), com::errc::TypeMismatch);
    // The failing formula leaves column B at its earlier 9,00.
    EXPECT_EQ(text(1, 2), "9,00");
}

TEST_F(MyGridTest, TwelvePropertiesSurviveTheBagAndDefaultsAreNotStored) {
    com::PropertyBag defaults;
    // With no property set, nothing is written to the bag.
    host->host->WriteProperties(defaults);
    EXPECT_TRUE(defaults.toText().empty()) << defaults.toText();
    // GridLines and GridLinesFixed both read 1 with nothing stored, so 1 is their unstored
    // default.
    EXPECT_EQ(read(id::GridLines), com::Variant(int32_t{1}));
    EXPECT_EQ(read(id::GridLinesFixed), com::Variant(int32_t{1}));

    set(id::PermitRandNou, true);
    set(id::PermitDelete, true);
    set(id::AreTotal, true);
    set(id::Titlu, "Cheltuieli");
    set(id::HighLight, int32_t{2});
    set(id::FocusRect, int32_t{1});
    set(id::GridLinesFixed, int32_t{3});
    set(id::GridLines, int32_t{0});
    set(id::TextStyleFixed, int32_t{4});
    set(id::TextStyle, int32_t{2});
    QFont bold = fg()->font();
    bold.setBold(true);
    // FixedFont takes a font through its string form, set by reference.
    std::vector<com::Variant> fontArgs{com::Variant(bold.toString().toStdString())};
    grid->Invoke(id::FixedFont, com::InvokeKind::PropertyPutRef, fontArgs);
    com::PropertyBag bag;
    host->host->WriteProperties(bag);

    const auto copy = com::CreateObject("Quillon.MyGrid");
    // A second grid reads the bag after a text round trip. Each of the twelve members must then
    // read as on this grid, Font included even though it was never set.
    copy.query<IControlHost>()->ReadProperties(com::PropertyBag::fromText(bag.toText()));
    for (const com::DispId member :
         {id::PermitRandNou, id::PermitDelete, id::AreTotal, id::Titlu, id::FixedFont, id::HighLight, id::FocusRect,
          id::GridLinesFixed, id::GridLines, id::TextStyleFixed, id::TextStyle, id::Font})
        EXPECT_EQ(test::get(*copy, member), read(member)) << member;
    QWidget* copied = copy.query<IControlHost>()->widget();
    EXPECT_EQ(copied->findChild<QLabel*>("lblTitlu")->text(), "Cheltuieli");
    // GridLines 0 turns the table's grid off, and the bold FixedFont reaches the header.
    EXPECT_FALSE(copied->findChild<QTableView*>("fg")->showGrid());
    EXPECT_TRUE(copied->findChild<QTableView*>("fg")->horizontalHeader()->font().bold());

    // A GridLines value of 6 is refused with an invalid-property error.
    EXPECT_EQ(test::errorOf([&] { set(id::GridLines, int32_t{6}); }).number(), com::errc::InvalidPropertyValue);
}

TEST_F(MyGridTest, ClippedCellShowsItsTextAsTooltip) {
    columns.resize(2);
    auto source =
        com::make<test::GridCollection>(std::vector<std::string>{"A", "B"},
                                        std::vector<std::vector<com::Variant>>{{money(1), std::string(80, 'w')},
                                                                               {money(2), "scurt"}});
    bind(source);
    // The 80-character text has a tooltip of the whole text, while the short "scurt" has no
    // tooltip role at all.
    EXPECT_EQ(role(1, 2, Qt::ToolTipRole).toString(), QString(80, u'w'));
    EXPECT_FALSE(role(2, 2, Qt::ToolTipRole).isValid());
}

// Hosts bind the grid's members by these numbers: they are part of its contract.
TEST_F(MyGridTest, EveryMemberAnswersToItsContractedDispatchId) {
    const std::pair<const char*, com::DispId> members[] =
        {{"AreSursaDate", 0x68030012}, {"InfoCelula", 0x68030011},     {"RandGrid", 0x68030010},
         {"ColoanaGrid", 0x6803000F},  {"PermitRandNou", 0x6803000E},  {"PermitDelete", 0x6803000D},
         {"AreTotal", 0x6803000C},     {"Titlu", 0x6803000B},          {"InregistrareaCurenta", 0x6803000A},
         {"hWnd", 0x68030009},         {"Font", 0x68030008},           {"FixedFont", 0x68030007},
         {"HighLight", 0x68030006},    {"FocusRect", 0x68030005},      {"GridLinesFixed", 0x68030004},
         {"GridLines", 0x68030003},    {"TextStyleFixed", 0x68030002}, {"TextStyle", 0x68030001},
         {"SursaDate", 0x68030000},    {"RefreshLine", 0x6003002D}};
    // Each name, looked up by GetIDOfName, must give its listed number.
    for (const auto& [name, dispid] : members) EXPECT_EQ(grid->GetIDOfName(name), dispid) << name;
    // The grid has no colours, Enabled or About box of its own.
    for (const char* name : {"Enabled", "BackColor", "ShowAboutBox", "Valoare"})
        EXPECT_FALSE(grid->GetIDOfName(name)) << name;
    // A dispatch id the grid lacks raises NoSuchMember.
    EXPECT_EQ(test::errorOf([&] { read(-552); }).number(), com::errc::NoSuchMember);

    const com::Registry installed(com::Registry::defaultPath(), true);
    // The installed registry maps the ProgID to the grid's class id.
    EXPECT_EQ(installed.byProgId("Quillon.MyGrid")->clsid, my_grid::ClassId);
    EXPECT_TRUE(grid.query<IMyGrid>());
    // The property name is matched without regard to case, so "titlu" sets Titlu.
    com::putProperty(*grid, "titlu", "Sectii");
    EXPECT_EQ(com::getProperty(*grid, "Titlu"), com::Variant("Sectii"));
    EXPECT_EQ(read(id::AreSursaDate), com::Variant(false));
    // text() goes through InfoCelula, so a cell of an unbound grid fails with that member's
    // source.
    EXPECT_EQ(test::errorOf([&] { text(9, 9); }).source(), "MyGrid-InfoCelula");
    // Keys and double clicks before any binding open nothing.
    focusGrid();
    type('7');
    press(Qt::Key_Space);
    EXPECT_FALSE(editor()->isVisible());
    // The grid reports a nonzero window handle even before binding.
    EXPECT_NE(read(id::hWnd).toLong(), 0);
}

TEST_F(MyGridTest, AccountColumnsTakeCodesOfTwoLevelsFromTheHost) {
    columns = {{.tip = E::ControlTIP::eCont}, {.kind = E::ControlPersonalTIP::eNumar}};
    auto source = com::make<test::GridCollection>(std::vector<std::string>{"Cont", "Suma"},
                                                  std::vector<std::vector<com::Variant>>{{"", 0}, {"401.01", 5}});
    bind(source);
    std::vector<std::string> asked;
    // The host receives the code typed so far in argument 0 and answers with the sub-codes in
    // argument 1. Only "401" gets an answer. "$" closes each level's list: 01 and 02 on the first
    // level, 10 and 20 on the second.
    events->answers[ev::CautaAnalitic] = [&](com::Args a) {
        asked.push_back(a[0].toString());
        if (a[0].toString() == "401") a[1] = com::Variant("01&Alfa|02&Beta|$10&Unu|20&Doi|$");
    };
    QWidget* cont = host->inner("cntCont");
    const auto keys = [](const char* typed) {
        for (const char* k = typed; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
        test::settle();
    };
    moveTo(1, 1);
    // The digit opens the account editor and becomes its first character.
    type('4');  // opens the account editor with the digit
    ASSERT_TRUE(cont->isVisible());
    // The dot after "401" asks the host for "401". Down and Return then pick "02" from the first
    // level.
    keys("01.");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The second dot moves to the second level and picks "20" without asking the host again, as
    // the single "401" count shows.
    keys(".");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cont->findChild<QLineEdit*>("txt")->text(), "401.02.20");
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "401"), 1);
    enterInEditor();
    ASSERT_EQ(source->writes.size(), 1u);
    EXPECT_EQ(source->writes[0].value, com::Variant("401.02.20"));
    EXPECT_EQ(text(1, 1), "401.02.20");
    EXPECT_FALSE(cont->isVisible());
    // Enter writes the code and moves to the next column, as in the other editors.
    EXPECT_EQ(currentCol(), 2);

    // "0" and letters open the editor but type nothing into it, and leaving it erases nothing.
    for (const char key : {'0', 'a'}) {
        moveTo(2, 1);
        type(key);
        ASSERT_TRUE(cont->isVisible());
        EXPECT_EQ(cont->findChild<QLineEdit*>("txt")->text(), "") << key;
        host->after->setFocus(Qt::OtherFocusReason);
        test::settle();
    }
    moveTo(2, 1);
    press(Qt::Key_Space);
    EXPECT_EQ(cont->findChild<QLineEdit*>("txt")->text(), "401.01");
    enterInEditor();
    EXPECT_EQ(source->writes.size(), 1u);
    EXPECT_EQ(text(2, 1), "401.01");

    // Delete empties the code on purpose: that is written.
    moveTo(2, 1);
    press(Qt::Key_Space);
    // Delete empties the code, and that empty code is written as a real change.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    enterInEditor();
    ASSERT_EQ(source->writes.size(), 2u);
    EXPECT_EQ(source->writes[1].value, com::Variant(""));
    EXPECT_EQ(text(2, 1), "");
}

TEST_F(MyGridTest, GridDeletedByItsParentBeforeTheObjectGoes) {
    auto source = sample();
    bind(source);
    moveTo(1, 2);
    type('x');  // an editor is open
    // The grid's widget is moved under a new parent and deleted with it, while the editor is still
    // open.
    auto* parent = new QWidget;
    host->widget->setParent(parent);
    delete parent;
    // With its widget gone, the grid answers property reads with ObjectNotSet.
    EXPECT_EQ(test::errorOf([&] { read(id::Titlu); }).number(), com::errc::ObjectNotSet);
    grid.reset();  // the grid and its editors go without touching the deleted widgets
    // The host's pointer still names the deleted widget, so it is cleared.
    host->widget = nullptr;
}

}  // namespace
}  // namespace quillon
