// Every money column a statement reads is either typed (the statement sees lei) or refused:
// WITH clauses, ON conditions, subqueries, text compared with money and the SELECTs of a
// compound are typed; what the typer cannot read over money is refused, never shown in
// units. Each figure is checked against the amounts read as plain columns.
#include <algorithm>
#include <functional>

#include "fixture.h"

namespace {

using adotest::DataFolder;
using com::Currency;

class MoneyReads : public DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        makeDatabase(true);
        connection = ado::Connection::create();
        connection->Mode(static_cast<int32_t>(ado::ConnectMode::Read));  // as a report reads
        connection->Open(connectionString());
        // The sheets' amounts, read as plain columns (typed by their declared type).
        for (const auto& row : rows("SELECT IdCost, IdPerioada, TCP FROM Velmora_Spital ORDER BY IdCost"))
            sheets.push_back({row[0].toLong(), row[1].toLong(), row[2].toCurrency()});
        ASSERT_GT(sheets.size(), 2u);
        ASSERT_EQ(rows("SELECT TCP FROM Velmora_Spital WHERE IdCost = 1")[0][0].type(), com::VarType::Currency);
    }
    struct Sheet {
        int32_t id, period;
        Currency tcp;
    };
    // The rows of a statement, or the error it raised (number 0: none).
    std::pair<std::vector<std::vector<com::Variant>>, com::Error> run(const std::string& sql) {
        std::vector<std::vector<com::Variant>> out;
        try {
            ado::Recordset rs;
            rs.Open(sql, connection, std::vector<com::Variant>{});
            for (; !rs.Eof(); rs.MoveNext()) {
                std::vector<com::Variant> row;
                for (int i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.field(i));
                out.push_back(std::move(row));
            }
        } catch (const com::Error& e) {
            return {out, e};
        }
        return {out, com::Error(0, "", "")};
    }
    std::vector<std::vector<com::Variant>> rows(const std::string& sql) {
        auto [r, e] = run(sql);
        EXPECT_EQ(e.number(), 0) << sql << ": " << e.description();
        return r;
    }
    com::Variant value(const std::string& sql) {
        const auto r = rows(sql);
        return r.empty() || r[0].empty() ? com::Variant() : r[0][0];
    }
    std::vector<int32_t> ids(const std::string& sql) {
        std::vector<int32_t> out;
        for (const auto& row : rows(sql)) out.push_back(row.at(0).toLong());
        return out;
    }
    std::string refusal(const std::string& sql) {
        const auto [r, e] = run(sql);
        EXPECT_EQ(e.number(), ado::errc::UntypedMoney) << sql << ": " << e.description();
        return e.description();
    }
    // The ids of the sheets whose amount meets the test, in order; their count; their sum.
    std::vector<int32_t> idsWhere(const std::function<bool(const Sheet&)>& test) const {
        std::vector<int32_t> out;
        for (const auto& s : sheets)
            if (test(s)) out.push_back(s.id);
        return out;
    }
    Currency total() const {
        Currency sum;
        for (const auto& s : sheets) sum = sum + s.tcp;
        return sum;
    }
    static Currency lei(int64_t whole) { return Currency::fromInteger(whole); }

    com::ComPtr<ado::Connection> connection;
    std::vector<Sheet> sheets;
};

TEST_F(MoneyReads, AStatementWithAWithClauseIsTyped) {
    EXPECT_EQ(value("WITH m AS (SELECT 1 AS x) SELECT Sum(a.TCP) AS S FROM Velmora_Spital a, m"),
              com::Variant(total()));
    for (const int64_t limit : {2000000, 1300000, 1000}) {
        const auto expected = idsWhere([&](const Sheet& s) { return s.tcp > lei(limit); });
        const std::string where = " WHERE a.TCP > " + std::to_string(limit);
        EXPECT_EQ(value("WITH m AS (SELECT 1 AS x) SELECT Count(*) AS N FROM Velmora_Spital a, m" + where).toLong(),
                  static_cast<int32_t>(expected.size()))
            << limit;
        EXPECT_EQ(ids("With m As (Select 1 As x) Select a.IdCost From Velmora_Spital a Inner Join m On m.x = 1" +
                      where + " Order By a.IdCost"),
                  expected);
    }
    // The WITH clause's own tables: their money columns are money, computed ones too.
    EXPECT_EQ(value("WITH w AS (SELECT a.IdCost, a.TCP * 2 AS D FROM Velmora_Spital a) SELECT Sum(w.D) AS S FROM w"),
              com::Variant(total() + total()));
    EXPECT_EQ(ids("WITH w(i, t) AS (SELECT IdCost, TCP FROM Velmora_Spital) SELECT i FROM w WHERE t > 1300000 "
                  "ORDER BY i"),
              idsWhere([](const Sheet& s) { return s.tcp > lei(1300000); }));
    const auto listed = rows(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2) "
        "SELECT a.TCP + n.k AS X FROM Velmora_Spital a, n WHERE a.IdCost = 1 ORDER BY n.k");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1][0], com::Variant(sheets[0].tcp + lei(2)));
    // What it cannot type there is refused.
    EXPECT_EQ(refusal("WITH w AS (SELECT hex(TCP) AS h FROM Velmora_Spital) SELECT h FROM w"),
              "Expresia peste coloana TCP nu poate fi calculata in lei.");
}

TEST_F(MoneyReads, ConditionsInJoinsSubqueriesAndAgainstTextCompareAmounts) {
    const auto above = [&](int64_t limit) { return idsWhere([&](const Sheet& s) { return s.tcp > lei(limit); }); };
    const std::string from = "SELECT a.IdCost FROM Velmora_Spital a ";
    for (const int64_t limit : {2000000, 1300000}) {
        const std::string l = std::to_string(limit);
        EXPECT_EQ(ids(from + "WHERE (SELECT a.TCP) > " + l + " ORDER BY a.IdCost"), above(limit)) << limit;
        EXPECT_EQ(ids(from + "WHERE EXISTS (SELECT 1 WHERE a.TCP > " + l + ") ORDER BY a.IdCost"), above(limit));
        EXPECT_EQ(ids(from + "INNER JOIN Nom_Spitale h ON h.IdSpital = a.IdSpital AND a.TCP > " + l +
                      " ORDER BY a.IdCost"),
                  above(limit));
        EXPECT_EQ(ids(from + "LEFT JOIN Nom_Spitale h ON (h.IdSpital = a.IdSpital AND a.TCP > " + l +
                      ") WHERE h.IdSpital IS NOT NULL ORDER BY a.IdCost"),
                  above(limit));
        EXPECT_EQ(ids(from + "WHERE a.TCP > '" + l + "' ORDER BY a.IdCost"), above(limit));
        EXPECT_EQ(ids(from + "WHERE a.IdCost IN (SELECT b.IdCost FROM Velmora_Spital b WHERE b.TCP > " + l +
                      ") ORDER BY a.IdCost"),
                  above(limit));
    }
    // Money in a list given by a subquery: the subquery's numbers are amounts.
    const std::string amount = sheets[0].tcp.toString(".");
    EXPECT_EQ(ids(from + "WHERE a.TCP IN (SELECT " + amount + ") ORDER BY a.IdCost"),
              idsWhere([&](const Sheet& s) { return s.tcp == sheets[0].tcp; }));
    EXPECT_EQ(ids(from + "WHERE " + amount + " IN (SELECT b.TCP FROM Velmora_Spital b WHERE b.IdCost = a.IdCost)"),
              idsWhere([&](const Sheet& s) { return s.tcp == sheets[0].tcp; }));
    // HAVING against text: the periods whose largest amount is over the figure.
    std::vector<int32_t> periods;
    for (const auto& s : sheets)
        if (s.tcp > lei(1300000) && std::find(periods.begin(), periods.end(), s.period) == periods.end())
            periods.push_back(s.period);
    std::sort(periods.begin(), periods.end());
    EXPECT_EQ(ids("SELECT a.IdPerioada FROM Velmora_Spital a GROUP BY a.IdPerioada HAVING Max(a.TCP) > '1300000' "
                  "ORDER BY a.IdPerioada"),
              periods);
    // A pattern over money would match the units' digits; text that is no number cannot be
    // compared with money.
    const std::string refused = "Expresia peste coloana a.TCP nu poate fi calculata in lei.";
    for (const std::string condition : {"a.TCP LIKE '1362%'", "a.TCP NOT LIKE '1%'", "a.TCP GLOB '1*'",
                                        "a.TCP > 'mult'", "a.TCP IN ('x')", "instr(a.TCP, '5')"})
        EXPECT_EQ(refusal(from + "WHERE " + condition), refused) << condition;
    EXPECT_EQ(run(from + "WHERE Cstr(a.TCP) LIKE '1%'").second.number(), 0);
}

TEST_F(MoneyReads, EverySelectOfACompoundAndADerivedTableOverOneGivesLei) {
    const Currency first = sheets[0].tcp;
    const auto united = rows(
        "SELECT 0 AS X FROM Velmora_Spital WHERE IdCost = 1 UNION ALL "
        "SELECT a.TCP FROM Velmora_Spital a WHERE a.IdCost = 1");
    ASSERT_EQ(united.size(), 2u);
    EXPECT_EQ(united[0][0], com::Variant(Currency()));
    EXPECT_EQ(united[1][0], com::Variant(first));
    // A first SELECT of a whole-number column: the column keeps its name, its numbers are lei.
    ado::Recordset rs;
    rs.Open(
        "SELECT a.IdSpital FROM Velmora_Spital a WHERE a.IdCost = 1 UNION ALL "
        "SELECT a.TCP FROM Velmora_Spital a WHERE a.IdCost = 1",
        connection, std::vector<com::Variant>{});
    EXPECT_EQ(rs.fieldName(0), "IdSpital");
    EXPECT_EQ(rs.field(0), com::Variant(lei(1)));
    rs.MoveNext();
    EXPECT_EQ(rs.field(0), com::Variant(first));
    rs.Close();
    // A money column first and a number after it: the number is an amount.
    EXPECT_EQ(rows("SELECT TCP FROM Velmora_Spital WHERE IdCost = 1 UNION ALL SELECT 5.25")[1][0],
              com::Variant(Currency::parse("5.25")));
    // A derived table over a compound.
    EXPECT_EQ(value("SELECT Sum(x) AS S FROM (SELECT TCP AS x FROM Velmora_Spital UNION ALL SELECT 5)"),
              com::Variant(total() + lei(5)));
    EXPECT_EQ(value("SELECT Sum(u.x) AS S FROM (SELECT 5 AS x UNION ALL SELECT TCP FROM Velmora_Spital) u"),
              com::Variant(total() + lei(5)));
    // Money beside text in one column cannot be typed.
    EXPECT_EQ(refusal("SELECT 'x' AS X UNION ALL SELECT TCP FROM Velmora_Spital"),
              "Expresia peste coloana TCP nu poate fi calculata in lei.");
    // Values the typer never reaches: refused.
    EXPECT_EQ(refusal("SELECT Sum(value) AS S FROM json_each((SELECT json_group_array(TCP) FROM Velmora_Spital))"),
              "Expresia peste coloana TCP nu poate fi calculata in lei.");
    EXPECT_EQ(refusal("SELECT Sum(j.value) AS S FROM Velmora_Spital a, json_each(json_array(a.TCP)) j"),
              "Expresia peste coloana a.TCP nu poate fi calculata in lei.");
    EXPECT_EQ(refusal("SELECT a.IdCost FROM Velmora_Spital a LIMIT (SELECT Max(b.TCP) FROM Velmora_Spital b)"),
              "Expresia peste coloana b.TCP nu poate fi calculata in lei.");
    EXPECT_EQ(refusal("SELECT a.IdCost FROM Velmora_Spital a ORDER BY hex(a.TCP)"),
              "Expresia peste coloana a.TCP nu poate fi calculata in lei.");
    EXPECT_EQ(refusal("SELECT Count(*) Over (Partition By a.TCP > 5) AS N FROM Velmora_Spital a"),
              "Expresia peste coloana a.TCP nu poate fi calculata in lei.");
    // Orders and groups by money, plain or computed, are the amounts' own.
    EXPECT_EQ(ids("SELECT a.IdCost FROM Velmora_Spital a ORDER BY a.TCP DESC, a.IdCost").size(), sheets.size());
    const auto big = idsWhere([](const Sheet& s) { return s.tcp > lei(1300000); });
    const auto grouped =
        rows("SELECT a.TCP > 1300000 AS Big, Count(*) AS N FROM Velmora_Spital a GROUP BY a.TCP > 1300000 ORDER BY 1");
    ASSERT_FALSE(grouped.empty());
    EXPECT_EQ(grouped.back()[0].toLong(), big.empty() ? 0 : 1);
    EXPECT_EQ(grouped.back()[1].toLong(), static_cast<int32_t>(big.empty() ? sheets.size() : big.size()));
}

TEST_F(MoneyReads, AConnectionThatWritesChecksItsReadsToo) {
    auto writer = open();
    ado::Recordset rs;
    EXPECT_THROW(rs.Open("WITH m AS (SELECT 1 AS x) SELECT a.IdCost FROM Velmora_Spital a, m "
                         "WHERE a.IdCost IN (SELECT b.IdCost FROM Velmora_Spital b, json_each(json_array(b.TCP)))",
                         writer, std::vector<com::Variant>{}),
                 com::Error);
    rs.Open("WITH m AS (SELECT 1 AS x) SELECT Sum(a.TCP) AS S FROM Velmora_Spital a, m", writer,
            std::vector<com::Variant>{});
    EXPECT_EQ(rs.field(0), com::Variant(total()));
}

}  // namespace
