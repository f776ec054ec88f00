#pragma once
// The two database engines a test runs on, as one gtest parameter:
//
//   class Saving : public testing::TestWithParam<Engine> { ... };
//   TEST_P(Saving, KeepsTheFigures) { ... GetParam() ... }
//   INSTANTIATE_TEST_SUITE_P(Engines, Saving, allEngines(), engineName);
//
// gives Engines/Saving.KeepsTheFigures/SQLite and .../PostgreSQL. Discovered with
// velmora_discover_engine_tests (tests/engines.cmake), the PostgreSQL ones carry the label
// "server" and run with the tests' private server (server.h).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

enum class Engine { SQLite, PostgreSQL };

inline const char* toString(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

inline void PrintTo(Engine engine, std::ostream* out) { *out << toString(engine); }

// The parameter's name: the test's name then ends in the engine's.
inline std::string engineName(const testing::TestParamInfo<Engine>& info) { return toString(info.param); }

inline auto allEngines() { return testing::Values(Engine::SQLite, Engine::PostgreSQL); }

// The running test's engine: its parameter (or the engine among the values of a tuple
// parameter, testing::Combine(..., allEngines())), SQLite for a test that has none (a TEST_F
// on a fixture that TEST_P tests share).
inline Engine currentEngine() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const char* parameter = test ? test->value_param() : nullptr;
    if (!parameter) return Engine::SQLite;
    const std::string printed(parameter);
    const std::string server = toString(Engine::PostgreSQL);
    const bool tuple = printed.starts_with("(") && printed.ends_with(")");
    return printed == server || (tuple && (printed.find(", " + server + ",") != std::string::npos ||
                                           printed.ends_with(", " + server + ")")))
               ? Engine::PostgreSQL
               : Engine::SQLite;
}
