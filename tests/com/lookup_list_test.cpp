// The lookup-list parser: the rows it gives, texts that hold the separators, and the
// errors of a malformed list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com/error.h"
#include "com/lookup_list.h"

namespace {

using Rows = std::vector<std::pair<int32_t, std::string>>;

// Collects each row's id and text in the order the callback receives them, under the source
// "Test.Lista" that the errors must carry.
Rows rowsOf(std::string_view list) {
    Rows rows;
    com::forEachLookupRow(list, "Test.Lista",
                          [&rows](const com::LookupRow& row) { rows.emplace_back(row.id, std::string(row.text)); });
    return rows;
}

// Returns the error the parse raises; when it raises none, records a failure and returns an empty
// error so the checks that follow still run.
com::Error errorOf(std::string_view list) {
    try {
        rowsOf(list);
    } catch (const com::Error& e) {
        return e;
    }
    ADD_FAILURE() << list << ": no error";
    return com::Error(0, "", "");
}

TEST(LookupList, RowsInOrderWithTheirIds) {
    EXPECT_TRUE(rowsOf("").empty());
    EXPECT_TRUE(rowsOf("5&A").empty());  // a row ends with "|"
    EXPECT_EQ(rowsOf("1&Alba|2&Arad|"), (Rows{{1, "Alba"}, {2, "Arad"}}));
    // Negative ids and an empty text are rows like any other.
    EXPECT_EQ(rowsOf("-1&Fara|0&|"), (Rows{{-1, "Fara"}, {0, ""}}));
    EXPECT_EQ(rowsOf("5&A|B"), (Rows{{5, "A"}}));  // what follows the last "|" is no row
    // Both ends of the 32-bit range are accepted.
    EXPECT_EQ(rowsOf("2147483647&Max|-2147483648&Min|"), (Rows{{2147483647, "Max"}, {-2147483648, "Min"}}));
}

TEST(LookupList, TextsHoldingTheSeparatorsStayWhole) {
    EXPECT_EQ(rowsOf("1&&Alfa|2&Be&ta|3&Gama&|"), (Rows{{1, "&Alfa"}, {2, "Be&ta"}, {3, "Gama&"}}));
    // A "|" ends a row only where an id and "&" follow it, so a "|" at the start, middle or end of
    // a text stays in it.
    EXPECT_EQ(rowsOf("1&|Alfa|2&Be|ta|3&Gama||"), (Rows{{1, "|Alfa"}, {2, "Be|ta"}, {3, "Gama|"}}));
    EXPECT_EQ(rowsOf("4&|x&y|"), (Rows{{4, "|x&y"}}));  // "x" is no id: no row starts there
}

TEST(LookupList, AMalformedListRaisesWithTheCallersSource) {
    // Lists whose structure is broken raise SubscriptOutOfRange with the source the caller passed.
    for (const char* list : {"5A|", "|5&A|", "5|&A|"}) {
        const com::Error e = errorOf(list);
        EXPECT_EQ(e.number(), com::errc::SubscriptOutOfRange) << list;
        EXPECT_EQ(e.source(), "Test.Lista") << list;
    }
    // An id that is not an integer raises TypeMismatch, quoting the text before the first "&",
    // e.g. "1.5".
    for (const char* list : {"x&A|", "&A|", "-&A|", "1.5&A|"}) {
        const com::Error e = errorOf(list);
        EXPECT_EQ(e.number(), com::errc::TypeMismatch) << list;
        const std::string row = list;
        EXPECT_EQ(e.description(), "Id-ul \"" + row.substr(0, row.find('&')) + "\" al listei nu este un numar intreg.");
    }
    EXPECT_EQ(errorOf("99999999999&A|").number(), com::errc::Overflow);
    // 2147483648 is one past the 32-bit maximum, and raises even after a good row.
    EXPECT_EQ(errorOf("1&A|2147483648&B|").number(), com::errc::Overflow);
}

// Row 2's callback raises before it records its row, so only row 1 is given and row 3 is never
// reached.
TEST(LookupList, WhatTheCallerRaisesPassesThroughAfterTheRowsBefore) {
    Rows given;
    try {
        com::forEachLookupRow("1&A|2&B|3&C|", "Test.Lista", [&given](const com::LookupRow& row) {
            if (row.id == 2) com::raise(com::errc::DuplicateKey, "Test", "dublura");
            given.emplace_back(row.id, std::string(row.text));
        });
        ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::errc::DuplicateKey);
    }
    EXPECT_EQ(given, (Rows{{1, "A"}}));
}

}  // namespace
