// A server database holds and computes what a database file does: the sample data loaded
// into either reads the same amounts in lei, and Round rounds the same halves the same way.
#include <sqlite3.h>

#include "../support/rawdb.h"
#include "fixture.h"

namespace {

using adotest::EngineFolder;
using com::Currency;

class EnginesAgree : public EngineFolder {
protected:
    // Reads every row into Variants in field order, so whole results can be compared after the
    // recordset is gone; connection must be set by open() first.
    std::vector<std::vector<com::Variant>> rows(const std::string& sql) {
        ado::Recordset rs;
        rs.Open(sql, connection);
        std::vector<std::vector<com::Variant>> out;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::vector<com::Variant> row;
            for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
            out.push_back(std::move(row));
        }
        return out;
    }
    com::ComPtr<ado::Connection> connection;
};

// The same SQL files are loaded into the engine under test and into a plain SQLite file, whose
// stored integers give the expected Currency values.
TEST_P(EnginesAgree, TheSampleDataReadsTheSameAmountsInLei) {
    makeDatabase(true);
    connection = open();
    // The file's own counts of 1/10 000 of a leu, read with SQLite from the same data files.
    const std::filesystem::path data = VELMORA_DATA_DIR;
    const auto reference = folder / "reference.db";
    {
        // The scope closes this writable handle before the file is reopened read-only below.
        auto db = rawdb::createDatabase(reference, data / "schema.sql");
        for (const char* f : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "sample.sql"})
            rawdb::rawExec(db.get(), rawdb::readAll(data / f));
    }
    auto db = rawdb::openRaw(reference, SQLITE_OPEN_READONLY);
    for (const std::string table : {"Velmora_Spital", "Velmora_Sectie"}) {
        std::vector<std::string> money;
        sqlite3_stmt* raw = nullptr;
        // Finds the columns declared CURRENCY in declaration order; demanding more than 40 makes a
        // schema that lost its money types fail here instead of comparing nothing.
        ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                                     ("SELECT name FROM pragma_table_info('" + table +
                                      "') WHERE type = 'CURRENCY' ORDER BY cid")
                                         .c_str(),
                                     -1, &raw, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(raw) == SQLITE_ROW)
            money.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        sqlite3_finalize(raw);
        ASSERT_GT(money.size(), 40u) << table;
        std::string columns;
        for (const auto& column : money) columns += (columns.empty() ? "" : ", ") + column;
        // Ordering by IdCost lines up the two engines' rows one for one.
        const std::string sql = "SELECT " + columns + " FROM " + table + " ORDER BY IdCost";
        const auto read = rows(sql);
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
        size_t row = 0;
        for (; sqlite3_step(raw) == SQLITE_ROW; ++row) {
            ASSERT_LT(row, read.size()) << table;
            for (size_t c = 0; c < money.size(); ++c) {
                const int column = static_cast<int>(c);
                // NULL stays an empty Variant; otherwise the integer counts ten-thousandths, so
                // 12345 is expected as 1.2345 lei.
                const com::Variant expected =
                    sqlite3_column_type(raw, column) == SQLITE_NULL
                        ? com::Variant()
                        : com::Variant(Currency::fromUnits(sqlite3_column_int64(raw, column)));
                EXPECT_EQ(read[row][c], expected) << table << " row " << row << " " << money[c];
            }
        }
        sqlite3_finalize(raw);
        // The ASSERT_LT above catches the engine returning fewer rows, and this check catches it
        // returning more; the next one rules out both sides being nearly empty.
        EXPECT_EQ(row, read.size()) << table;
        EXPECT_GT(row, 5u) << table;
    }
}

TEST_P(EnginesAgree, RoundRoundsHalvesTheSameWay) {
    makeDatabase(false);
    connection = open();
    // These rows go straight into the store, but the amounts below go through the connection, so
    // its conversion to money applies.
    rawExec("INSERT INTO Velmora_Spital (IdPerioada, IdSpital) VALUES (1, 1), (1, 2), (1, 3), (1, 4)");
    // A 5 sits right after each rounded digit: to one place, 1.25 gives 1.2 and 1.35 gives 1.4. To
    // whole lei, 2.5 gives 2 and 3.5 gives 4, the even neighbour each time.
    for (const char* amounts :
         {"TCP = 1.25, c22 = 2.5 Where IdSpital = 1", "TCP = 1.35, c22 = 3.5 Where IdSpital = 2",
          "TCP = -1.255, c22 = -2.5 Where IdSpital = 3", "TCP = 0.0005, c22 = 0.5 Where IdSpital = 4"})
        connection->Execute(std::string("Update Velmora_Spital Set ") + amounts);
    // Each value as its kind and figures.
    const auto shown = [this](const std::string& sql) {
        // Prefixing the kind makes a double and a money value with the same figures compare
        // unequal.
        std::vector<std::vector<std::string>> out;
        for (const auto& row : rows(sql)) {
            std::vector<std::string> texts;
            for (const auto& v : row)
                texts.push_back(v.type() == com::VarType::Currency ? "money " + v.toCurrency().toString()
                                                                   : "number " + v.toString());
            out.push_back(std::move(texts));
        }
        return out;
    };
    using Rows = std::vector<std::vector<std::string>>;
    // Money keeps money and rounds a half to the even digit, as Jet's Round does.
    EXPECT_EQ(shown("Select Round(a.TCP, 1), Round(a.TCP, 2), Round(a.TCP, 3), Round(a.c22), Round(a.c22, 0) "
                    "From Velmora_Spital a Order By a.IdSpital"),
              (Rows{{"money 1.2", "money 1.25", "money 1.25", "money 2", "money 2"},
                    {"money 1.4", "money 1.35", "money 1.35", "money 4", "money 4"},
                    {"money -1.3", "money -1.26", "money -1.255", "money -2", "money -2"},
                    {"money 0", "money 0", "money 0", "money 0", "money 0"}}));
    // c22 sums to 2.5 + 3.5 - 2.5 + 0.5 = 4. TCP sums to 1.25 + 1.35 - 1.255 + 0.0005 = 1.3455,
    // and its half rounds to the even 1.346.
    EXPECT_EQ(shown("Select Round(Sum(a.c22), 0), Round(Sum(a.TCP), 3) From Velmora_Spital a"),
              (Rows{{"money 4", "money 1.346"}}));
    // A quotient is a double and rounds a half away from zero; a whole number stays whole.
    EXPECT_EQ(shown("Select Round(a.IdSpital / 2), Round(-a.IdSpital / 2), Round(a.IdSpital / 8, 2), "
                    "Round(a.IdSpital * 5 / 2, 0), Round(a.IdSpital) From Velmora_Spital a Where a.IdSpital = 1"),
              (Rows{{"number 1", "number -1", "number 0.13", "number 3", "number 1"}}));
}

// Each test in this suite runs once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, EnginesAgree, allEngines(), engineName);

}  // namespace
