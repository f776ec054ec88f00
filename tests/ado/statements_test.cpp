// Every statement family the system runs, on a database built from data/schema.sql with the
// sample data, through the layer as the callers open them.
#include <string>
#include <vector>

#include "fixture.h"
#include "typelib/business/AmountCatalogue.h"

namespace {

using ado::CursorType;
using ado::LockType;
using adotest::EngineFolder;

// The sheets' amounts as the cost statements list them: "a.TCP, a.c02_1, ...".
std::string amountList() {
    // Builds the list in catalogue order: the first name gets "a." and each later one gets ", a.".
    // For example, TCP followed by c02_1 gives "a.TCP, a.c02_1". An empty catalogue gives "".
    std::string list;
    for (const auto& amount : Velmora_Business::amountCatalogue)
        list.append(list.empty() ? "a." : ", a.").append(amount.name);
    return list;
}

// Each test runs once per engine, read through GetParam(). SetUp builds the sample database, keeps
// hospital 1 only and then opens the connection the helpers below read through.
class Statements : public EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        makeDatabase(true);
        // These statements are checked against the one sample hospital that has sheets.
        rawExec("DELETE FROM Nom_Spitale WHERE IdSpital <> 1");
        // Setting the sequence back to 1 makes the next inserted hospital get IdSpital 2.
        // HospitalRegister's "2&abc" and the save of a new hospital expecting 2 both depend on
        // this.
        rawExec(GetParam() == Engine::SQLite ? "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'Nom_Spitale'"
                                             : "SELECT setval(pg_get_serial_sequence('nom_spitale', 'idspital'), 1)");
        conn = open();
    }
    // GetString with "&" between columns, "|" after every row and "" for Null gives strings like
    // "2&abc---Mic|". A query with no rows gives "".
    std::string lookup(const std::string& sql) {
        ado::Recordset rs;
        rs.Open(sql, conn, CursorType::ForwardOnly, LockType::ReadOnly, -1);
        std::string s = rs.GetString(ado::StringFormat::Clip, -1, "&", "|", "");
        rs.Close();
        return s;
    }
    // Reads one named field from each row in order, as text. A query with no rows gives an empty
    // vector.
    std::vector<std::string> column(const std::string& sql, const std::string& name) {
        ado::Recordset rs;
        rs.Open(sql, conn, CursorType::ForwardOnly, LockType::ReadOnly, -1);
        std::vector<std::string> out;
        while (!rs.Eof()) {
            out.push_back(rs.Fields(name).Value.toString());
            rs.MoveNext();
        }
        return out;
    }
    com::ComPtr<ado::Connection> conn;
};

TEST_P(Statements, HospitalRegister) {
    // With the sequence reset, these three rows get IdSpital 2, 3 and 4 in insert order. All of
    // them are in county 13, and one has a Null name.
    rawExec(
        "INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES ('abc', 'Mic', 13), ('ZZ', 'Z', 13), ('b', "
        "NULL, 13)");
    ado::Recordset rs;
    rs.Open("Select a.IdSpital, a.CodSpital, a.DenSpital, a.IdJudet From Nom_Spitale a Where a.IdSpital=1", conn,
            CursorType::ForwardOnly, LockType::ReadOnly, -1);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields("IdSpital").Value, com::Variant(int32_t{1}));
    // The lower-case "codspital" still finds the CodSpital column.
    EXPECT_EQ(rs.Fields("codspital").Value, com::Variant("SJU01"));
    EXPECT_EQ(rs.Fields("IdJudet").Value, com::Variant(int32_t{13}));
    rs.Close();
    // Text order without regard to case, with the caller's clause appended.
    EXPECT_EQ(column("Select a.IdSpital, a.CodSpital, a.DenSpital, a.IdJudet From Nom_Spitale a  WHERE a.IdJudet=13 "
                     "Order By a.CodSpital",
                     "CodSpital"),
              (std::vector<std::string>{"abc", "b", "SJU01", "ZZ"}));
    // Without the county filter, all four remaining hospitals come back.
    EXPECT_EQ(column("Select a.IdSpital, a.CodSpital, a.DenSpital, a.IdJudet From Nom_Spitale a  Order By a.CodSpital",
                     "IdSpital")
                  .size(),
              4u);
    // Lookup list: '+' concatenates, a Null name makes the item's text Null ("").
    EXPECT_EQ(lookup("Select a.IdSpital, a.CodSpital + '---' + a.DenSpital From Nom_Spitale a Where a.IdJudet=13 Order "
                     "By a.CodSpital"),
              "2&abc---Mic|4&|1&SJU01---Spitalul Judetean de Urgenta Exemplu|3&ZZ---Z|");
    // A county with no hospitals gives an empty string, not a lone delimiter.
    EXPECT_EQ(lookup("Select a.IdSpital, a.CodSpital + '---' + a.DenSpital From Nom_Spitale a Where a.IdJudet=-1 Order "
                     "By a.CodSpital"),
              "");
    // Only the first item is checked: "1&INF01---Numar de paturi|" is exactly 26 characters.
    EXPECT_EQ(lookup("Select a.IdInformatie, a.CodInformatie + '---' +a.DenInformatie As Informatie From "
                     "Nom_Informatii a Order By a.CodInformatie")
                  .substr(0, 26),
              "1&INF01---Numar de paturi|");
}

TEST_P(Statements, CountiesAndPeriods) {
    EXPECT_EQ(column("Select a.IdJudet, a.DenJudet From Nom_Judete a Where a.IdJudet=13", "DenJudet"),
              std::vector<std::string>{"Cluj"});
    // All 42 counties, sorted by name from Alba to Vrancea.
    const auto names = column("Select a.IdJudet, a.DenJudet From Nom_Judete a  Order By a.DenJudet", "DenJudet");
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names.front(), "Alba");
    EXPECT_EQ(names.back(), "Vrancea");
    // "1&Alba|2&Arad|" is 14 characters, so the first two rows come back in id order.
    EXPECT_EQ(lookup("Select IdJudet, DenJudet From Nom_Judete").substr(0, 14), "1&Alba|2&Arad|");
    EXPECT_EQ(column("Select a.IdPerioada, a.DenPerioada From Nom_Perioade a  Order By a.IdPerioada", "IdPerioada")
                  .size(),
              144u);
    EXPECT_EQ(lookup("Select a.IdPerioada, a.DenPerioada From Nom_Perioade a  WHERE a.IdPerioada=2"),
              "2&Februarie 2024|");
    // Period 2 is Februarie 2024 and period 14 is Februarie 2025, twelve ids apart.
    EXPECT_EQ(column("Select a.DenPerioada From Nom_Perioade a Where a.IdPerioada=14", "DenPerioada"),
              std::vector<std::string>{"Februarie 2025"});
    ado::Recordset rs;
    // Opened with only the statement and connection, so the default cursor and lock apply.
    rs.Open("Select a.DataStart, a.DataEnd From Nom_Perioade a Where a.IdPerioada=2", conn);
    EXPECT_EQ(rs.field("DataStart"), com::Variant(com::Date::fromYmd(2024, 2, 1)));
    // DataEnd 2024-02-29 is the last day of a leap-year February.
    EXPECT_EQ(rs.field("DataEnd"), com::Variant(com::Date::fromYmd(2024, 2, 29)));
}

TEST_P(Statements, ReportCatalogueReadsNulls) {
    // Report 1 has Null parent, parameters and location. Report 2 hangs under report 1.
    rawExec(
        "INSERT INTO Rapoarte VALUES (1, 'Rapoarte', NULL, 'F', NULL, NULL), (2, 'Costuri', 1, 'R', 'IdPerioada', "
        "'costuri.xml')");
    ado::Recordset rs;
    rs.Open(
        "Select a.IdRaport, a.DenRaport, a.IdParinte, a.TipRaport, a.Parametrii, a.Locatie From Rapoarte a  Order By "
        "a.IdRaport",
        conn);
    // A Null column reads as a null variant, not as 0 or "".
    EXPECT_TRUE(rs.field("IdParinte").isNull());
    rs.MoveNext();
    EXPECT_EQ(rs.field("Locatie"), com::Variant("costuri.xml"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

TEST_P(Statements, WardRegister) {
    // The CodSectie alias holds the ward name, while the order follows b.CodSectie. "Medicina
    // interna" appears twice because hospital 1 has two MI wards.
    EXPECT_EQ(column("Select a.IdSectieFiltrat, a.IdSpital, a.IdSectie, b.SectieNume As CodSectie, a.NrSectie From "
                     "Lista_Sectii___Filtrat a Inner Join Lista_Sectii b On a.IdSectie=b.IdSectie  WHERE a.IdSpital=1 "
                     "Order By b.CodSectie",
                     "CodSectie"),
              (std::vector<std::string>{"Anestezie si terapie intensiva", "Cardiologie", "Chirurgie generala",
                                        "Medicina interna", "Medicina interna", "Neurologie", "Obstetrica-ginecologie",
                                        "Pediatrie"}));
    EXPECT_EQ(lookup("Select a.IdSectie, a.CodSectie + '---' + a.SectieNume From Lista_Sectii a Order By a.CodSectie")
                  .substr(0, 39),
              "6&ATI---Anestezie si terapie intensiva|");
    // Cstr turns NrSectie into text for the concatenation. Ordering by code and then number puts
    // entry 1 (---1) before entry 8 (---2).
    EXPECT_EQ(lookup("Select a.IdSectieFiltrat, b.CodSectie + '---' + b.SectieNume + '---' + Cstr(a.NrSectie) As "
                     "CodSectieFiltrat From Lista_Sectii___Filtrat a Inner Join Lista_Sectii b On "
                     "a.IdSectie=b.IdSectie Where a.IdSpital=1 Order By b.CodSectie, a.NrSectie"),
              "5&ATI---Anestezie si terapie intensiva---1|6&CARD---Cardiologie---1|2&CH---Chirurgie generala---1|"
              "1&MI---Medicina interna---1|8&MI---Medicina interna---2|7&NEUR---Neurologie---1|"
              "4&OG---Obstetrica-ginecologie---1|3&PED---Pediatrie---1|");
    // Entry 8 is hospital 1, ward 1, number 2: "1&1&2|".
    EXPECT_EQ(lookup(
                  "Select a.IdSpital, a.IdSectie, a.NrSectie From Lista_Sectii___Filtrat a Where a.IdSectieFiltrat=8"),
              "1&1&2|");
    // An id with no entry gives "".
    EXPECT_EQ(lookup("Select a.IdSectieFiltrat, a.IdSpital, a.IdSectie, a.NrSectie From Lista_Sectii___Filtrat a Where "
                     "a.IdSectieFiltrat=99"),
              "");
}

TEST_P(Statements, PeriodExportCountsAndDeletes) {
    // Two discharges fall inside January 2024, one falls on 1 February, and one has no date.
    rawExec(
        "INSERT INTO Velmora_Pacient (DataExternare) VALUES ('2024-01-01 00:00:00'), ('2024-01-31 00:00:00'), "
        "('2024-02-01 00:00:00'), (NULL)");
    auto count = [&](const std::string& sql) {
        ado::Recordset rs;
        rs.Open(sql, conn, CursorType::ForwardOnly, LockType::Optimistic, -1);
        // Reads the single NrRec value of the aggregate row.
        return rs.Fields("NrRec").Value.toLong();
    };
    EXPECT_EQ(count("SELECT Count(*) As NrRec FROM Velmora_Spital a Where a.IdPerioada=1"), 1);
    EXPECT_EQ(count("SELECT Count(*) As NrRec FROM Velmora_Sectie a Where a.IdPerioada=1"), 8);
    // Two scalar subqueries give period 1's start and end for use after "between".
    const std::string bounds =
        "(Select DataStart From Nom_Perioade b Where b.IdPerioada=1) And (Select DataEnd From Nom_Perioade b Where "
        "b.IdPerioada=1)";
    // Between includes both ends, so 01-01 and 01-31 count, while 02-01 and Null do not: 2.
    EXPECT_EQ(count("SELECT Count(*) As NrRec FROM Velmora_Pacient a Where a.DataExternare between " + bounds), 2);
    // Runs a text command with ExecuteNoRecords, so no recordset comes back.
    auto execute = [&](const std::string& sql) {
        ado::Command cmd;
        cmd.ActiveConnection(conn);
        cmd.CommandType(ado::CommandType::Text);
        cmd.CommandText(sql);
        cmd.Execute(ado::ExecuteNoRecords);
    };
    // Uses the "DELETE a.* FROM" form on both engines. This removes only the 1 February patient,
    // leaving 4 − 1 = 3 rows.
    execute("DELETE a.* FROM Velmora_Pacient a WHERE a.DataExternare Not between " + bounds);
    execute("DELETE a.* FROM Velmora_Sectie a WHERE a.IdPerioada<>1");
    execute("DELETE a.* FROM Velmora_Spital a WHERE a.IdPerioada<>1");
    // The patient without a discharge date stays (Null is neither between nor not between).
    EXPECT_EQ(rawCount("SELECT count(*) FROM Velmora_Pacient"), 3);
    // Period 1 has eight ward sheets and one hospital sheet, and those are what remain.
    EXPECT_EQ(rawCount("SELECT count(*) FROM Velmora_Sectie"), 8);
    EXPECT_EQ(rawCount("SELECT count(*) FROM Velmora_Spital"), 1);
}

TEST_P(Statements, CostSheetsLoadAndList) {
    const std::string amounts = amountList();
    ado::Recordset rs;
    rs.Open("Select a.IdCost, a.IdPerioada, a.IdSpital, " + amounts + " FROM Velmora_Spital a WHERE a.IdCost=1", conn);
    ASSERT_FALSE(rs.Eof());
    // Three id columns plus the catalogue's amounts make 88 fields, so the catalogue lists 85
    // amounts.
    EXPECT_EQ(rs.fieldCount(), 88);
    // The sample sheet's groups add up exactly.
    com::Currency sum;
    // The names c25_01 to c25_09 need the padded "0" before single digits.
    for (int i = 1; i <= 9; ++i) sum += rs.field("c25_0" + std::to_string(i)).toCurrency();
    EXPECT_EQ(sum, rs.field("c25").toCurrency());
    rs.Close();

    // Joins the ward sheet to its register entry on hospital, ward and number. Sheet 8 belongs to
    // the second MI ward (entry 8, NrSectie 2).
    rs.Open("Select a.IdCost, a.IdPerioada, b.IdSectieFiltrat, a.IdSpital, a.IdSectie, a.NrSectie, " + amounts +
                " FROM Velmora_Sectie a Inner Join Lista_Sectii___Filtrat b On a.IdSpital=b.IdSpital And "
                "a.IdSectie=b.IdSectie And a.NrSectie=b.NrSectie WHERE a.IdCost=8",
            conn);
    EXPECT_EQ(rs.field("IdSectieFiltrat"), com::Variant(int32_t{8}));
    EXPECT_EQ(rs.field("NrSectie"), com::Variant(int32_t{2}));
    rs.Close();

    // The nested joins filter by county and hospital. Hospital 1 has sheets for periods 1 to 6,
    // Ianuarie to Iunie 2024.
    EXPECT_EQ(
        column(
            "Select a.IdCost, a.IdPerioada, b.DenPerioada As Perioada, a.IdSpital, " + amounts +
                " FROM Nom_Spitale AS c INNER JOIN (Nom_Perioade AS b INNER JOIN Velmora_Spital AS a ON b.IdPerioada = "
                "a.IdPerioada) ON c.IdSpital = a.IdSpital Where c.IdJudet=13 And a.IdSpital=1 Order By a.IdPerioada",
            "Perioada"),
        (std::vector<std::string>{"Ianuarie 2024", "Februarie 2024", "Martie 2024", "Aprilie 2024", "Mai 2024",
                                  "Iunie 2024"}));
    // Hospital 1 has eight ward sheets in period 2. The check below finds the second MI ward's
    // label among them.
    const auto wards = column(
        "Select a.IdCost, a.IdPerioada, b.DenPerioada As Perioada, a.IdSpital, a.IdSectie, e.CodSectie + '---' + "
        "e.SectieNume + '---' + Cstr(a.NrSectie) As CodSectie, a.NrSectie, " +
            amounts +
            " FROM Lista_Sectii AS e INNER JOIN (Lista_Sectii___Filtrat AS d INNER JOIN (Nom_Spitale AS c INNER JOIN "
            "(Nom_Perioade AS b INNER JOIN Velmora_Sectie AS a ON b.IdPerioada = a.IdPerioada) ON c.IdSpital = "
            "a.IdSpital) ON (c.IdSpital = d.IdSpital) AND (d.NrSectie = a.NrSectie) AND (d.IdSectie = a.IdSectie) AND "
            "(d.IdSpital = a.IdSpital)) ON e.IdSectie = d.IdSectie WHERE a.IdPerioada=2 And a.IdSpital=1 Order By "
            "a.IdPerioada",
        "CodSectie");
    ASSERT_EQ(wards.size(), 8u);
    EXPECT_NE(std::find(wards.begin(), wards.end(), "MI---Medicina interna---2"), wards.end());
}

// The sample cost sheets obey the rules the screens and the sheets keep: group totals equal
// their sub-lines, category totals cover their lines, and each hospital sheet is the sum of
// its wards' sheets for the period.
TEST_P(Statements, SampleSheetsAddUp) {
    // Builds a SQL sum such as sum("c23_", 1, 4, "", true) → "c23_01+c23_02+c23_03+c23_04".
    // Without pad, sum("c", 10, 16, "_1", false) → "c10_1+c11_1+…+c16_1".
    auto sum = [](const std::string& prefix, int from, int to, const std::string& suffix, bool pad) {
        std::string s;
        for (int i = from; i <= to; ++i)
            s += (s.empty() ? "" : "+") + prefix + (pad && i < 10 ? "0" : "") + std::to_string(i) + suffix;
        return s;
    };
    std::vector<std::string> broken;
    for (const char* table : {"Velmora_Spital", "Velmora_Sectie"}) {
        // Group totals must equal their sub-lines, while TCP must be at least the six c02
        // categories. Each c02_k must cover c10_k to c16_k.
        std::vector<std::string> rules{"c23=" + sum("c23_", 1, 4, "", true), "c24=" + sum("c24_", 1, 7, "", true),
                                       "c25=" + sum("c25_", 1, 9, "", true), "TCP>=" + sum("c02_", 1, 6, "", false)};
        for (int k = 1; k <= 6; ++k)
            rules.push_back("c02_" + std::to_string(k) + ">=" + sum("c", 10, 16, "_" + std::to_string(k), false));
        for (const auto& rule : rules)
            if (rawCount(std::string("SELECT count(*) FROM ") + table + " WHERE NOT (" + rule + ")") != 0)
                broken.push_back(std::string(table) + ": " + rule);
    }
    const std::string amounts = amountList();
    // Splits the list back at ", ", and std::min turns the last npos into the string's end. For
    // "a.TCP, a.c02_1", end=5 gives "TCP" and sets at=7. The next end=14 gives "c02_1", then at=16
    // stops the loop.
    for (size_t at = 0; at < amounts.size();) {
        const size_t end = std::min(amounts.find(", ", at), amounts.size());
        const std::string name = amounts.substr(at + 2, end - at - 2);  // past "a."
        at = end + 2;
        // IS DISTINCT FROM treats two Nulls as equal. A hospital amount that is not Null but has
        // no ward rows is compared with a Null sum and counts as broken.
        if (rawCount("SELECT count(*) FROM Velmora_Spital h WHERE h." + name + " IS DISTINCT FROM (SELECT sum(w." +
                     name + ") FROM Velmora_Sectie w WHERE w.IdPerioada=h.IdPerioada AND w.IdSpital=h.IdSpital)") != 0)
            broken.push_back("hospital vs wards: " + name);
    }
    // Collecting every broken rule first lets a single expectation report them all.
    EXPECT_EQ(broken, std::vector<std::string>{});
    EXPECT_EQ(rawCount("SELECT count(*) FROM Velmora_Spital"), 6);
    // Counts distinct ward/number pairs across all periods: eight.
    EXPECT_EQ(rawCount("SELECT count(DISTINCT IdSectie || '/' || NrSectie) FROM Velmora_Sectie"), 8);
}

TEST_P(Statements, RegisterAndWardSheetSaves) {
    // With id 0 the WHERE matches nothing, so AddNew starts a row; otherwise the first row is
    // edited. The key is read after Update, so a new row reports its generated id.
    auto save = [&](const std::string& sql, const std::vector<std::pair<std::string, com::Variant>>& values,
                    const std::string& key) {
        ado::Recordset rs;
        rs.Open(sql, conn, CursorType::Keyset, LockType::Optimistic, -1);
        if (rs.Eof()) rs.AddNew();
        for (const auto& [name, value] : values) rs.Collect(name, value);
        rs.Update();
        return rs.Fields(key).Value.toLong();
    };
    // Gets id 2 because SetUp set the sequence back to 1.
    EXPECT_EQ(save("Select a.IdSpital, a.CodSpital, a.DenSpital, a.IdJudet FROM Nom_Spitale a WHERE a.IdSpital=0",
                   {{"CodSpital", "SM02"}, {"DenSpital", "Spitalul Municipal"}, {"IdJudet", int32_t{-1}}}, "IdSpital"),
              2);
    // Row 2 now exists, so this edits it and changes only IdJudet.
    EXPECT_EQ(save("Select a.IdSpital, a.CodSpital, a.DenSpital, a.IdJudet FROM Nom_Spitale a WHERE a.IdSpital=2",
                   {{"IdJudet", int32_t{5}}}, "IdSpital"),
              2);
    // rawCount here reads the one value selected, IdJudet, rather than a row count.
    EXPECT_EQ(rawCount("SELECT IdJudet FROM Nom_Spitale WHERE IdSpital=2"), 5);
    // Gets 9, after the eight register entries of hospital 1.
    EXPECT_EQ(save("Select a.IdSectieFiltrat, a.IdSpital, a.IdSectie, a.NrSectie FROM Lista_Sectii___Filtrat a WHERE "
                   "a.IdSectieFiltrat=0",
                   {{"IdSpital", int32_t{2}}, {"IdSectie", int32_t{5}}, {"NrSectie", int32_t{1}}}, "IdSectieFiltrat"),
              9);
    std::string ward = "Select a.IdCost, a.IdPerioada, a.IdSpital, a.IdSectie, a.TCP";
    for (int k = 1; k <= 6; ++k) ward += ", a.c02_" + std::to_string(k);
    for (int k = 1; k <= 6; ++k) ward += ", a.Angajati_" + std::to_string(k);
    const std::string all = amountList();
    // The catalogue is cut at "a.c10_1", so only the amounts from c10_1 on follow NrSectie.
    ward += ", a.NrSectie, " + all.substr(all.find("a.c10_1")) + " FROM Velmora_Sectie a WHERE a.IdCost=0";
    EXPECT_EQ(save(ward,
                   {{"IdPerioada", int32_t{1}},
                    {"IdSpital", int32_t{2}},
                    {"IdSectie", int32_t{5}},
                    {"NrSectie", int32_t{1}},
                    {"c72", com::Currency::parse("12.3456")}},
                   "IdCost"),
              49);
    // Currency 12.3456 reads back through rawCount as 123456, which is ten-thousandths: 12.3456 ×
    // 10000.
    EXPECT_EQ(rawCount("SELECT c72 FROM Velmora_Sectie WHERE IdCost=49"), 123456);
}

}  // namespace

namespace {
// Creates one instance of each Statements test per engine from allEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Statements, allEngines(), engineName);
}  // namespace
