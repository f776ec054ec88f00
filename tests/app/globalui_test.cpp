// The shared routines: the error box, the combo filler and the file reader.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "com/dispatch.h"
#include "com/error.h"
#include "shell/globalui.h"
#include "support.h"
#include "typelib/quillon.h"

namespace {

// An object answering the keyed combo box's AddItem(text, id); keeps what it was given and
// refuses an id it already has, as the keyed combo box does.
class ItemList final : public com::Dispatchable<ItemList, com::IDispatch> {
public:
    // Items are kept in the order they were added; ids holds the same ids so that a duplicate can
    // be found quickly.
    std::vector<std::pair<std::string, int32_t>> items;
    std::set<int32_t> ids;

    static const com::DispatchTable<ItemList>& dispatchTable() {
        static const com::DispatchTable<ItemList> table{
            {"AddItem", quillon::my_combo::dispid::AddItem, nullptr, nullptr,
             [](ItemList& self, com::Args args) -> com::Variant {
                 // args[0] is the text and args[1] the id, as FillCombo passes them.
                 const int32_t id = args[1].toLong();
                 // A repeated id raises DuplicateKey, with the combo's own source, before anything
                 // is stored, so items stays unchanged.
                 if (!self.ids.insert(id).second) com::raise(com::errc::DuplicateKey, "MyCombo-AddItem");
                 self.items.emplace_back(args[0].toString(), id);
                 return {};
             },
             nullptr, 2, 2},
        };
        return table;
    }
};

using Items = std::vector<std::pair<std::string, int32_t>>;

// Each call fills a new combo, so no ids are carried over from an earlier call.
Items filled(const std::string& list) {
    auto combo = com::make<ItemList>();
    GlobalUI::FillCombo(*combo, list);
    return combo->items;
}

// Returns the error number, or 0 if no error is raised; errors raised by FillCombo itself must
// carry their own description, not the standard text for that number.
int32_t fillError(const std::string& list) {
    try {
        filled(list);
    } catch (const com::Error& e) {
        if (e.source() == "GlobalUI.FillCombo") {  // the combo box's own errors are its own
            EXPECT_NE(e.description(), com::standardDescription(e.number()));
        }
        return e.number();
    }
    return 0;
}

// ShowError takes the number, the description, the routine and then the module; the box shows the
// module before the routine, and every line ends with CR LF.
TEST(ShowError, OneCriticalBoxWithTheFourLines) {
    test::MessageScript boxes;
    GlobalUI::ShowError(3029, "Eroare la conectare.", "Main", "GlobalUI");
    ASSERT_EQ(boxes.shown().size(), 1u);
    const auto& box = boxes.shown()[0];
    EXPECT_EQ(box.text,
              "Numar Eroare: 3029.\r\nDescriere Eroare: Eroare la conectare.\r\nModulul: GlobalUI\r\n"
              "Subrutina/Functia: Main\r\n");
    EXPECT_EQ(box.title, "ATENTIE!");
    EXPECT_EQ(box.icon, velmora::MsgIcon::Critical);
    EXPECT_EQ(box.buttons, velmora::MsgButtons::Ok);
}

// Trapped returns true and shows nothing when the callable returns normally; when it throws, it
// shows one box and returns false.
TEST(ShowError, TrappedReportsOnceAndSaysItFailed) {
    test::MessageScript boxes;
    EXPECT_TRUE(GlobalUI::Trapped("M", "P", [] {}));
    EXPECT_FALSE(GlobalUI::Trapped("frmMain", "mnuSpitale", [] { com::raise(91, "x"); }));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Numar Eroare: 91.\r\n"), std::string::npos);
    EXPECT_NE(boxes.shown()[0].text.find("Modulul: frmMain\r\nSubrutina/Functia: mnuSpitale"), std::string::npos);
}

// Standard exceptions get fixed numbers and texts: bad_alloc becomes 7 and the out_of_range from
// at() becomes 5.
TEST(ShowError, ALibrarysOwnTextIsNeverShown) {
    test::MessageScript boxes;
    EXPECT_FALSE(
        GlobalUI::Trapped("frmParametrizareRapoarte", "cmdLansareRaport_Click", [] { throw std::bad_alloc(); }));
    EXPECT_FALSE(GlobalUI::Trapped("frmMain", "Main", [] { (void)std::string().at(5); }));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Numar Eroare: 7.\r\nDescriere Eroare: Memoria nu ajunge pentru aceasta operatie; operatia a fost "
              "oprita.\r\nModulul: frmParametrizareRapoarte\r\nSubrutina/Functia: cmdLansareRaport_Click\r\n");
    EXPECT_EQ(boxes.shown()[1].text,
              "Numar Eroare: 5.\r\nDescriere Eroare: Eroare neasteptata a programului; operatia a fost oprita.\r\n"
              "Modulul: frmMain\r\nSubrutina/Functia: Main\r\n");
    // No text from the library's exception, such as type names, may appear in the box.
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text.find("std::"), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("basic_string"), std::string::npos) << box.text;
    }
}

// Rows have the form id&text|; an empty list adds nothing.
TEST(FillCombo, AddsEachRowInOrder) {
    EXPECT_TRUE(filled("").empty());
    EXPECT_EQ(filled("5&A|7&B|"), (Items{{"A", 5}, {"B", 7}}));
    EXPECT_EQ(filled("-1&Fara|"), (Items{{"Fara", -1}}));
    // Without a closing "|" there is no row at all.
    EXPECT_TRUE(filled("5&A").empty());             // a row must end with "|"
    EXPECT_EQ(filled("5&A|B"), (Items{{"A", 5}}));  // what follows the last "|" is no row
}

// The names are not escaped: "&" and "|" at the start, in the middle and at the end of a
// text belong to it; only a "|" followed by an id and "&" (or the last "|") ends it.
TEST(FillCombo, NamesHoldingTheSeparatorsShowWhole) {
    EXPECT_EQ(filled("5&A&B|"), (Items{{"A&B", 5}}));
    EXPECT_EQ(filled("1&&Alfa|2&Be&ta|3&Gama&|"), (Items{{"&Alfa", 1}, {"Be&ta", 2}, {"Gama&", 3}}));
    EXPECT_EQ(filled("1&|Alfa|2&Be|ta|3&Gama||"), (Items{{"|Alfa", 1}, {"Be|ta", 2}, {"Gama|", 3}}));
    EXPECT_EQ(filled("7&Spitalul Municipal | Sectia 1|-1&A | B & C|9&x|"),
              (Items{{"Spitalul Municipal | Sectia 1", 7}, {"A | B & C", -1}, {"x", 9}}));
    // Traced: the "|" after "4&|&" is followed by "5&", so it ends row 4 with "|&"; the final "|"
    // ends row 5 with "&|&".
    EXPECT_EQ(filled("4&|&|5&&|&|"), (Items{{"|&", 4}, {"&|&", 5}}));
    EXPECT_EQ(filled("4&|x&y|"), (Items{{"|x&y", 4}}));  // "x" is no id: no row starts there
    // An empty text is allowed.
    EXPECT_EQ(filled("4&|"), (Items{{"", 4}}));
}

TEST(FillCombo, MalformedRowsAndDuplicateIdsRaise) {
    // A row without "&" has no text.
    EXPECT_EQ(fillError("5A|"), com::errc::SubscriptOutOfRange);
    EXPECT_EQ(fillError("|5&A|"), com::errc::SubscriptOutOfRange);
    EXPECT_EQ(fillError("5|&A|"), com::errc::SubscriptOutOfRange);
    // The text before a row's "&" is its id, converted as a whole number.
    for (const char* list : {"x&A|", "&A|", "-&A|", "5A&B|", "1.5&A|"}) {
        try {
            filled(list);
            ADD_FAILURE() << list << ": no error";
        } catch (const com::Error& e) {
            const std::string row = list;
            EXPECT_EQ(e.number(), com::errc::TypeMismatch) << list;
            EXPECT_EQ(e.source(), "GlobalUI.FillCombo") << list;
            EXPECT_EQ(e.description(),
                      "Id-ul \"" + row.substr(0, row.find('&')) + "\" al listei nu este un numar intreg.");
        }
    }
    // An id too large for a 32-bit integer raises Overflow rather than TypeMismatch.
    EXPECT_EQ(fillError("99999999999&A|"), com::errc::Overflow);
    EXPECT_EQ(fillError("5&A|5&B|"), com::errc::DuplicateKey);
}

// 40000 rows is more than a 16-bit signed counter can reach (32767), and every row must still be
// added.
TEST(FillCombo, LongListsDoNotOverflowACounter) {
    std::string list;
    for (int id = 1; id <= 40000; ++id) list += std::to_string(id) + "&R|";
    EXPECT_EQ(filled(list).size(), 40000u);
}

TEST(ReadTextFile, WholeFileUpToItsLimitOrFileNotFound) {
    test::TempFolder dir;
    // Eight bytes with a CR, an LF and an embedded NUL; the length-taking constructor is needed to
    // keep the NUL.
    const std::string bytes = std::string("a\r\nb\0c", 6) + "\xC8\x98";
    test::writeText(dir / "t.txt", bytes);
    // A limit equal to the file's size returns every byte unchanged, while a limit one byte
    // smaller raises PathFileAccessError.
    EXPECT_EQ(GlobalUI::ReadTextFile(dir / "t.txt", bytes.size()), bytes);
    try {
        GlobalUI::ReadTextFile(dir / "t.txt", bytes.size() - 1);
        FAIL() << "no error";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::PathFileAccessError);
        EXPECT_EQ(e.description(), "Fisierul " + (dir / "t.txt").string() + " nu poate fi citit: are mai mult de " +
                                       std::to_string(bytes.size() - 1) + " de octeti.");
    }
    try {
        GlobalUI::ReadTextFile(dir / "none.txt", 100);
        FAIL() << "no error";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::FileNotFound);
        EXPECT_EQ(e.description(), "Fisierul " + (dir / "none.txt").string() + " nu a fost gasit.");
    }
}

// The program's rooms depend one way, so that what every screen shares never reaches back
// into a screen or into the shell: shell -> screens -> forms -> session -> errors.
TEST(ProgramRooms, EachIncludesOnlyItsOwnRoomAndTheRoomsBelow) {
    namespace fs = std::filesystem;
    // A higher rank may include a lower one, never the reverse.
    const std::map<std::string, int> rank{{"errors", 0}, {"session", 1}, {"forms", 2}, {"screens", 3}, {"shell", 4}};
    const fs::path source = fs::path(VELMORA_SOURCE_DIR) / "app" / "src";
    std::set<std::string> rooms;
    std::vector<std::string> upward;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        // The room is the first folder under app/src; a file whose room has no rank stops the
        // test.
        const std::string room = fs::relative(entry.path(), source).begin()->string();
        rooms.insert(room);
        ASSERT_TRUE(rank.count(room)) << "a room of no known level: " << room;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#include \"", 0) != 0) continue;
            // 10 is the length of #include "; the target runs to the first "/". With no "/", find
            // gives npos and substr takes the rest of the line, which matches no room and is
            // ignored.
            const std::string target = line.substr(10, line.find('/', 10) - 10);
            // Only includes into a room of higher rank are collected; library headers and unknown
            // folders are skipped.
            if (rank.count(target) && rank.at(target) > rank.at(room))
                upward.push_back(fs::relative(entry.path(), source).string() + ": " + line);
        }
    }
    // Every ranked room must exist under the sources, so a renamed folder fails here.
    EXPECT_EQ(rooms.size(), rank.size());
    EXPECT_EQ(upward, std::vector<std::string>{});
}

}  // namespace
