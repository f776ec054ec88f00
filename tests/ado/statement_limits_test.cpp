// A statement the layer reads is bounded: a text over 256 KB or nested deeper than 2,000
// levels is refused at once, and what is within the bounds is read in linear time and
// without running out of stack (the sanitizer build included). Each case is bounded in time
// by the test itself.
#include "ado/jetsql.h"
#include "fixture.h"
#include "work_time.h"

namespace {

using adotest::DataFolder;
using test::processorSeconds;
constexpr double kDeadline = test::workSeconds(1);

const std::string kBeyond =
    "Interogarea depaseste limitele admise (cel mult 256 KB de text si 2000 de niveluri imbricate).";

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class StatementLimits : public DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        makeDatabase(false);
        rawExec("INSERT INTO Velmora_Spital (IdCost, IdPerioada, IdSpital, TCP) VALUES (1, 1, 1, 13621053400)");
        connection = ado::Connection::create();
        connection->Mode(static_cast<int32_t>(ado::ConnectMode::Read));
        connection->Open(connectionString());
    }
    // The error the statement raises (number 0: none), failing the test past the deadline.
    com::Error outcome(const std::string& sql) {
        const double start = processorSeconds();
        com::Error error(0, "", "");
        try {
            ado::Recordset rs;
            rs.Open(sql, connection, std::vector<com::Variant>{});
            while (!rs.Eof()) rs.MoveNext();
        } catch (const com::Error& e) {
            error = e;
        }
        EXPECT_LT(processorSeconds() - start, kDeadline) << sql.substr(0, 80) << "... (" << sql.size() << ")";
        return error;
    }

    com::ComPtr<ado::Connection> connection;
};

TEST_F(StatementLimits, TextsTooLongOrTooDeepAreRefusedAtOnce) {
    for (const size_t levels : {size_t{3000}, size_t{1000000}}) {
        const com::Error e = outcome("SELECT " + repeated("(", levels) + "1" + repeated(")", levels) + " AS X");
        EXPECT_EQ(e.number(), ado::errc::BadSql) << levels;
        EXPECT_EQ(e.description(), kBeyond) << levels;
    }
    // A sum of 200,000 money terms (1.2 MB).
    const com::Error sum = outcome("SELECT " + repeated("a.TCP + ", 200000) + "0 AS X FROM Velmora_Spital a");
    EXPECT_EQ(sum.description(), kBeyond);
    // The translation alone refuses them too.
    EXPECT_THROW(ado::translateJetSql("SELECT " + repeated("(", 2001) + "1" + repeated(")", 2001)), com::Error);
    EXPECT_THROW(ado::translateJetSql("SELECT '" + repeated("x", 300 * 1024) + "'"), com::Error);
}

TEST_F(StatementLimits, NestingWithinTheBoundsIsReadFastAndSafely) {
    // Parentheses, a sign, NOT and CASE each nest the money typer's reading one level more:
    // past the bound, refused; within it, whatever SQLite answers (its own bound is lower),
    // but quickly and without a crash.
    const std::vector<std::pair<std::string, std::string>> shapes{{"(", ")"},
                                                                  {"- ", ""},
                                                                  {"NOT ", ""},
                                                                  {"CASE WHEN 1 THEN ", " END"},
                                                                  {"Abs(", ")"}};
    for (const auto& [open, close] : shapes) {
        const std::string deep = repeated(open, 20000) + "a.TCP" + repeated(close, 20000);
        if (deep.size() < 256 * 1024) {
            const com::Error e = outcome("SELECT " + deep + " AS X FROM Velmora_Spital a");
            EXPECT_EQ(e.description(), kBeyond) << open;
        }
        const std::string within = repeated(open, 1990) + "a.TCP" + repeated(close, 1990);
        outcome("SELECT " + within + " AS X FROM Velmora_Spital a");
        outcome("SELECT a.IdCost FROM Velmora_Spital a WHERE " + within + " > 5");
    }
    // Nested subqueries, and long chains at one level.
    outcome("SELECT " + repeated("(SELECT ", 1000) + "a.TCP" + repeated(")", 1000) + " AS X FROM Velmora_Spital a");
    for (const std::string op : {" + ", " * ", " / ", " AND ", " || ", " & "}) {
        const std::string chain = repeated("a.TCP" + op, 128 * 1024 / (5 + op.size())) + "a.TCP";
        outcome("SELECT " + chain + " AS X FROM Velmora_Spital a");
        outcome("SELECT a.IdCost FROM Velmora_Spital a WHERE " + chain + " > 1");
    }
    outcome("SELECT 1 AS X" + repeated(" UNION ALL SELECT a.TCP FROM Velmora_Spital a", 5000));
    // The concatenation rewriter at depth.
    const double start = processorSeconds();
    const std::string text = ado::translateJetSql("SELECT " + repeated("('a' & ", 1999) + "'b'" + repeated(")", 1999));
    EXPECT_LT(processorSeconds() - start, kDeadline);
    EXPECT_FALSE(text.empty());
}

}  // namespace
