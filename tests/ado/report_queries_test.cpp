// The sample reports' queries give the same rows on both engines, read as a report reads
// them (a connection that only reads, the parameters bound).
#include <regex>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// The sample data on one engine, opened as a report opens it.
class SampleData : public adotest::DataFolder {
public:
    explicit SampleData(Engine on) {
        DataFolder::SetUp();
        engine = on;
        makeDatabase(true);
    }
    ~SampleData() override { DataFolder::TearDown(); }
    void TestBody() override {}

    // The query's columns, then its rows, as text.
    std::string rows(const std::string& sql, const std::vector<com::Variant>& values) {
        auto c = ado::Connection::create();
        c->Mode(static_cast<int32_t>(ado::ConnectMode::Read));
        c->Open(connectionString(), "", "", -1);
        ado::Recordset rs;
        rs.Open(sql, c, values);
        std::string out;
        for (int i = 0; i < rs.fieldCount(); ++i) out += rs.fieldName(i) + "|";
        return out + "\n" + rs.GetString(ado::StringFormat::Clip, -1, "|", "\n", "(null)");
    }
};

struct ReportQuery {
    std::string file, sql;
    std::vector<com::Variant> values;
};

// Each report file's query with its {?parameters} as placeholders, bound to -1 (all periods,
// all counties) or to the first half of 2024 for the dates.
std::vector<ReportQuery> reportQueries() {
    std::vector<ReportQuery> queries;
    const std::regex query(R"(<query><!\[CDATA\[([\s\S]*?)\]\]>)"), parameter(R"(\{\?([^}]*)\})");
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_DATA_DIR) / "reports")) {
        const std::string text = test::readText(entry.path());
        std::smatch found;
        if (!std::regex_search(text, found, query)) continue;
        ReportQuery q{entry.path().filename().string(), {}, {}};
        const std::string sql = found[1];
        for (std::sregex_iterator it(sql.begin(), sql.end(), parameter), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (name.find("inceput") != std::string::npos) q.values.emplace_back(com::Date::fromYmd(2024, 1, 1));
            else if (name.find("sfarsit") != std::string::npos) q.values.emplace_back(com::Date::fromYmd(2024, 6, 30));
            else q.values.emplace_back(int32_t{-1});
        }
        q.sql = std::regex_replace(sql, parameter, "?");
        queries.push_back(std::move(q));
    }
    return queries;
}

TEST(ReportQueries, GiveTheSameRowsOnBothEnginesPostgreSQL) {
    SampleData file(Engine::SQLite), server(Engine::PostgreSQL);
    const auto queries = reportQueries();
    ASSERT_EQ(queries.size(), 5u);
    for (const auto& q : queries) {
        SCOPED_TRACE(q.file);
        const std::string expected = file.rows(q.sql, q.values);
        EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 2);
        EXPECT_EQ(server.rows(q.sql, q.values), expected);
    }
}

}  // namespace
