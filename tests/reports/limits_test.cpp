// What no report can do to the program, whatever its file or the database holds: draw a value
// far longer than its cell, read a value longer than a report can show, hold more cells than
// it can lay out, or go on once "Renunta" has been clicked. Each bounded in memory and in the
// processor time its work takes; a stop, in the time the user waits for it.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <string>

#include "data.h"
#include "memory_peak.h"
#include "support.h"
#include "work_time.h"

namespace {

namespace errc = reports::errc;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr size_t MB = 1024 * 1024;

class Limits : public rtest::OnSampleData<> {
protected:
    static std::shared_ptr<reports::Report> report(const std::string& body) {
        return rtest::open(rtest::writeReport(data_->folder(), "limite.vrpt",
                                              "<report version=\"1\">" + body + "</report>"),
                           *data_);
    }
    static std::shared_ptr<reports::Report> query(const std::string& sql) {
        return report("<query><![CDATA[" + sql + "]]></query><detail height=\"240\"/>");
    }
};

TEST_F(Limits, AHundredMillionCharactersAreDrawnCutToTheirCell) {
    // One line, a box that wraps and a box that grows: each shows what fits, then "…".
    auto r = report(
        "<parameters><parameter name=\"pText\" type=\"text\"/></parameters><query>SELECT 1 AS X</query>"
        "<detail height=\"600\"><parameter name=\"pText\" x=\"0\" y=\"0\" w=\"3000\" h=\"250\"/>"
        "<parameter name=\"pText\" x=\"3200\" y=\"0\" w=\"3000\" h=\"600\" wrap=\"true\"/>"
        "<parameter name=\"pText\" x=\"6400\" y=\"0\" w=\"3000\" h=\"250\" canGrow=\"true\"/></detail>");
    std::string text;
    text.reserve(100'000'000);
    while (text.size() < 100'000'000) text += "Spitalul ";
    rtest::setValue(*r, "pText", text);
    text = {};
    r->Run();
    const test::MemoryPeak memory;
    const test::WorkTimer work;
    const QImage page = r->pageImage(1, 96);
    const std::vector<std::string> texts = r->pageTexts(1);
    EXPECT_LT(work.elapsed(), test::workSeconds(5));
    EXPECT_LT(memory.growth(), 64 * MB);
    EXPECT_FALSE(page.isNull());
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& shown : texts) {
        EXPECT_LT(shown.size(), 4000u);
        EXPECT_TRUE(shown.starts_with("Spitalul Spitalul")) << shown;
        EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    }
}

TEST_F(Limits, AValueLongerThanAReportCanShowIsRefusedWhenRead) {
    // A hospital name of a hundred million characters, as anyone who may write the database
    // could store: the sample hospital report refuses it, at once and without taking its size.
    rawdb::rawExec(data_->database(),
                   "UPDATE Nom_Spitale SET DenSpital = printf('%.*c', 100000000, 'x') WHERE IdSpital = 1");
    auto hospital = rtest::open(rtest::sampleReport("CostSpital.vrpt"), *data_);
    const test::MemoryPeak memory;
    const test::WorkTimer work;
    const com::Error e = rtest::raised([&] { hospital->Run(); });
    EXPECT_LT(work.elapsed(), test::workSeconds(5));
    EXPECT_LT(memory.growth(), 64 * MB);
    rawdb::rawExec(data_->database(), "UPDATE Nom_Spitale SET DenSpital = 'Spitalul Judetean' WHERE IdSpital = 1");
    EXPECT_EQ(e.number(), errc::QueryFailed);
    EXPECT_NE(e.description().find("citeste o valoare mai lunga de 1 MB, pe care un raport nu o poate arata."),
              std::string::npos)
        << e.description();
    // A value the query makes is held to the same length, refused at once: thirty rows, each
    // repeating a letter a hundred million times and replacing it (a repeat the engine would
    // spend seconds on in one step that nothing interrupts), and a blob of two million bytes.
    for (const char* sql : {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30) "
                            "SELECT length(replace(printf('%.*c', 100000000 - x, 'x'), 'x', 'yz')) AS L FROM n",
                            "SELECT format('%2147483647c', 'x') AS L", "SELECT length(zeroblob(2000000)) AS L"}) {
        auto made = query(sql);
        const test::WorkTimer again;
        const com::Error refused = rtest::raised([&] { made->Run(); });
        EXPECT_LT(again.elapsed(), test::workSeconds(1)) << sql;
        EXPECT_NE(refused.description().find("citeste o valoare mai lunga de 1 MB"), std::string::npos)
            << sql << ": " << refused.description();
    }
    // Within the length, printf writes as ever.
    auto fine = report(
        "<query><![CDATA[SELECT printf('%5.2f|%-4d|%.3c|%*s|%%', 3.14159, 42, 'z', 3, 'ok') AS T]]></query>"
        "<detail height=\"240\"><field x=\"0\" y=\"0\" w=\"6000\" h=\"240\" column=\"T\"/></detail>");
    fine->Run();
    EXPECT_EQ(fine->pageTexts(1), std::vector<std::string>{" 3.14|42  |zzz| ok|%"});
}

std::string columns(int count) {
    std::string list;
    for (int i = 1; i <= count; ++i) list += (i > 1 ? ", x AS c" : "x AS c") + std::to_string(i);
    return list;
}

TEST_F(Limits, ARunOfMoreCellsOrTextThanAReportCanHoldIsRefusedWithoutTakingIt) {
    const test::MemoryPeak memory;
    const test::WorkTimer work;
    auto huge = query("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999999) SELECT " +
                      columns(2000) + " FROM n");
    const com::Error cells = rtest::raised([&] { huge->Run(); });
    EXPECT_EQ(cells.number(), errc::QueryFailed);
    EXPECT_EQ(cells.description(), "Raportul este prea mare pentru a fi afisat; restrangeti parametrii.");
    EXPECT_FALSE(huge->hasRun());
    // Text: a thousand rows of 100 000 characters each.
    auto text = query(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
        "SELECT printf('%.*c', 100000, 'x') AS T FROM n");
    EXPECT_EQ(rtest::raised([&] { text->Run(); }).description(),
              "Raportul este prea mare pentru a fi afisat; restrangeti parametrii.");
    EXPECT_LT(work.elapsed(), test::workSeconds(20));
    EXPECT_LT(memory.growth(), 512 * MB);
    // Right at the bound the report is shown.
    auto bound = query("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                       std::to_string(reports::MaxCells / 2000) + ") SELECT " + columns(2000) + " FROM n");
    bound->Run();
    EXPECT_TRUE(bound->hasRun());
}

// A few heavy steps: each row makes and rewrites a text of 400 000 characters, many seconds
// in all, while the engine takes thousands of steps between its own checks.
constexpr const char* kHeavySteps =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
    "SELECT max(length(replace(printf('%.*c', 400000 - x % 7, 'x'), 'x', 'yz'))) AS L FROM n";

TEST_F(Limits, AStopEndsARunOfHeavyStepsWithinASecondAndTheCheckKeepsItsPace) {
    auto r = query(kHeavySteps);
    const auto start = Clock::now();
    Clock::time_point asked = start, stopped{};
    double longestPause = 0;
    r->setProgressCheck([&] {
        const auto now = Clock::now();
        longestPause = std::max(longestPause, std::chrono::duration<double>(now - asked).count());
        asked = now;
        if (stopped == Clock::time_point{} && now - start >= std::chrono::milliseconds(500)) stopped = now;
        return stopped == Clock::time_point{};
    });
    const com::Error e = rtest::raised([&] { r->Run(); });
    EXPECT_EQ(e.number(), errc::Cancelled) << e.description();
    ASSERT_NE(stopped, Clock::time_point{});
    EXPECT_LT(secondsSince(stopped), 1.0);
    // The caller's thread was asked on time all along: a window would have stayed responsive.
    EXPECT_LT(longestPause, 0.25);
    EXPECT_FALSE(r->hasRun());
    // Unstopped, the same report reads on past the moment the stop came.
    auto unstopped = query(kHeavySteps);
    const auto since = Clock::now();
    unstopped->setProgressCheck([&] { return secondsSince(since) < 2.0; });
    EXPECT_EQ(rtest::raised([&] { unstopped->Run(); }).number(), errc::Cancelled);
    EXPECT_GE(secondsSince(since), 2.0);
}

}  // namespace
