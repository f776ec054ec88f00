#pragma once
// The 85 money amounts of a cost sheet, in catalogue order, with what each one is and which
// sheet sums and locks which total: the one table that the library's sheets and statements,
// the program's forms, locked totals and rules, the tests and the benchmarks all read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora_Business {

// The two cost sheets: the hospital's (CostSpital) and a ward's (CostSectie).
enum class SheetKind : uint8_t { Hospital, Ward };

// What a line stands for on the sheet.
enum class AmountLine : uint8_t {
    PersonnelTotal,  // TCP
    CategoryTotal,   // a staff category's total (02)
    HeadCount,       // a staff category's head count
    BudgetLine,      // a staff category's budget lines (10 to 16)
    Material,        // 22 to 30, the groups 23, 24 and 25 among them
    Capital,         // 72
};

// The linked groups: a total and its sub-lines, kept in step by the sheets that sum them.
enum class AmountGroup : uint8_t { None, C23, C24, C25 };
enum class AmountRole : uint8_t { Plain, GroupTotal, SubLine };

struct AmountInfo {
    std::string_view name;  // property name and column name alike
    AmountLine line = AmountLine::Material;
    int category = 0;  // 1..6 for a category total, head count or budget line
    AmountGroup group = AmountGroup::None;
    AmountRole role = AmountRole::Plain;
};

inline constexpr std::size_t AmountCount = 85;
inline constexpr int StaffCategoryCount = 6;
inline constexpr std::size_t BudgetLinesPerCategory = 7;

namespace catalogue_detail {
constexpr AmountInfo personnel(std::string_view n) { return {n, AmountLine::PersonnelTotal}; }
constexpr AmountInfo category(std::string_view n, int k) { return {n, AmountLine::CategoryTotal, k}; }
constexpr AmountInfo heads(std::string_view n, int k) { return {n, AmountLine::HeadCount, k}; }
constexpr AmountInfo budget(std::string_view n, int k) { return {n, AmountLine::BudgetLine, k}; }
constexpr AmountInfo plain(std::string_view n) { return {n}; }
constexpr AmountInfo total(std::string_view n, AmountGroup g) {
    return {n, AmountLine::Material, 0, g, AmountRole::GroupTotal};
}
constexpr AmountInfo part(std::string_view n, AmountGroup g) {
    return {n, AmountLine::Material, 0, g, AmountRole::SubLine};
}
constexpr AmountInfo capital(std::string_view n) { return {n, AmountLine::Capital}; }
}  // namespace catalogue_detail

// Catalogue order. Personnel: total, category totals, head counts, then the seven budget
// lines of each category in turn; material: plain lines and the groups 23, 24, 25; capital.
inline constexpr std::array<AmountInfo, AmountCount> amountCatalogue = [] {
    using namespace catalogue_detail;
    using enum AmountGroup;
    return std::array<AmountInfo, AmountCount>{{
        personnel("TCP"),       category("c02_1", 1),   category("c02_2", 2),   category("c02_3", 3),
        category("c02_4", 4),   category("c02_5", 5),   category("c02_6", 6),   heads("Angajati_1", 1),
        heads("Angajati_2", 2), heads("Angajati_3", 3), heads("Angajati_4", 4), heads("Angajati_5", 5),
        heads("Angajati_6", 6), budget("c10_1", 1),     budget("c11_1", 1),     budget("c12_1", 1),
        budget("c13_1", 1),     budget("c14_1", 1),     budget("c15_1", 1),     budget("c16_1", 1),
        budget("c10_2", 2),     budget("c11_2", 2),     budget("c12_2", 2),     budget("c13_2", 2),
        budget("c14_2", 2),     budget("c15_2", 2),     budget("c16_2", 2),     budget("c10_3", 3),
        budget("c11_3", 3),     budget("c12_3", 3),     budget("c13_3", 3),     budget("c14_3", 3),
        budget("c15_3", 3),     budget("c16_3", 3),     budget("c10_4", 4),     budget("c11_4", 4),
        budget("c12_4", 4),     budget("c13_4", 4),     budget("c14_4", 4),     budget("c15_4", 4),
        budget("c16_4", 4),     budget("c10_5", 5),     budget("c11_5", 5),     budget("c12_5", 5),
        budget("c13_5", 5),     budget("c14_5", 5),     budget("c15_5", 5),     budget("c16_5", 5),
        budget("c10_6", 6),     budget("c11_6", 6),     budget("c12_6", 6),     budget("c13_6", 6),
        budget("c14_6", 6),     budget("c15_6", 6),     budget("c16_6", 6),     plain("c22"),
        total("c23", C23),      part("c23_01", C23),    part("c23_02", C23),    part("c23_03", C23),
        part("c23_04", C23),    total("c24", C24),      part("c24_01", C24),    part("c24_02", C24),
        part("c24_03", C24),    part("c24_04", C24),    part("c24_05", C24),    part("c24_06", C24),
        part("c24_07", C24),    total("c25", C25),      part("c25_01", C25),    part("c25_02", C25),
        part("c25_03", C25),    part("c25_04", C25),    part("c25_05", C25),    part("c25_06", C25),
        part("c25_07", C25),    part("c25_08", C25),    part("c25_09", C25),    plain("c26"),
        plain("c27"),           plain("c28"),           plain("c29"),           plain("c30"),
        capital("c72"),
    }};
}();

// Catalogue index of an amount, the name compared exactly.
constexpr std::optional<std::size_t> amountIndex(std::string_view name) {
    for (std::size_t i = 0; i < AmountCount; ++i)
        if (amountCatalogue[i].name == name) return i;
    return std::nullopt;
}

// The catalogue index of the one amount of a line (the personnel total), or of a staff
// category's total or head count.
constexpr std::size_t lineIndex(AmountLine line, int category = 0) {
    for (std::size_t i = 0; i < AmountCount; ++i)
        if (amountCatalogue[i].line == line && amountCatalogue[i].category == category) return i;
    return AmountCount;
}
inline constexpr std::size_t PersonnelTotal = lineIndex(AmountLine::PersonnelTotal);
constexpr std::size_t categoryTotal(int category) { return lineIndex(AmountLine::CategoryTotal, category); }
constexpr std::size_t headCount(int category) { return lineIndex(AmountLine::HeadCount, category); }
// A staff category's budget lines follow each other: the first of them, and the n-th.
constexpr std::size_t budgetLine(int category, std::size_t n) {
    return lineIndex(AmountLine::BudgetLine, category) + n;
}

// Where a group's total and its sub-lines stand in the catalogue.
struct GroupRange {
    std::size_t total = AmountCount;
    std::size_t firstPart = AmountCount;
    std::size_t partCount = 0;
};
constexpr GroupRange groupRange(AmountGroup group) {
    GroupRange range;
    for (std::size_t i = 0; i < AmountCount; ++i) {
        const AmountInfo& info = amountCatalogue[i];
        if (info.group != group || group == AmountGroup::None) continue;
        if (info.role == AmountRole::GroupTotal) range.total = i;
        else if (range.partCount++ == 0) range.firstPart = i;
    }
    return range;
}
inline constexpr std::array<AmountGroup, 3> linkedGroups{AmountGroup::C23, AmountGroup::C24, AmountGroup::C25};

// Which sheet sums which group: the hospital sheet sums 23, 24 and 25, the ward sheet 24
// and 25 (article 23 is typed freely there, and checked before a save instead).
constexpr bool sumsGroup(SheetKind kind, AmountGroup group) {
    return group != AmountGroup::None && (group != AmountGroup::C23 || kind == SheetKind::Hospital);
}
// A total the sheet computes from its sub-lines: the form shows it locked.
constexpr bool isSummedTotal(SheetKind kind, std::size_t index) {
    return amountCatalogue[index].role == AmountRole::GroupTotal && sumsGroup(kind, amountCatalogue[index].group);
}
// The hospital sheet belongs to the configured hospital: its key is shown locked. A ward
// sheet's ward is picked.
constexpr bool isKeyFixed(SheetKind kind) { return kind == SheetKind::Hospital; }

static_assert(amountCatalogue[AmountCount - 1].name == "c72");
static_assert(groupRange(AmountGroup::C23).partCount == 4 && groupRange(AmountGroup::C24).partCount == 7 &&
              groupRange(AmountGroup::C25).partCount == 9);
static_assert(budgetLine(6, BudgetLinesPerCategory - 1) + 1 == *amountIndex("c22"));

}  // namespace Velmora_Business
