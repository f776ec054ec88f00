// One test on both engines: the SQLite half runs without a server, the PostgreSQL half in a
// database of its own on the tests' server.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "engines.h"
#include "server.h"

namespace {

class EngineParameter : public testing::TestWithParam<Engine> {};

TEST_P(EngineParameter, ReachesAnEmptyDatabaseOfItsEngine) {
    if (GetParam() == Engine::SQLite) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 0);
        sqlite3_finalize(s);
    } else {
        const testserver::Database db = testserver::makeDatabase();
        const auto c = testserver::connect(db.adminUri());
        EXPECT_EQ(testserver::value(c.get(), "SELECT current_database()"), db.name());
        EXPECT_EQ(testserver::value(c.get(), "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineParameter, allEngines(), engineName);

}  // namespace
