// What the program settles before Qt starts: the usage line, and a start without a display
// refused in one line instead of Qt's abort.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/commandline.h"

namespace {

// Tests `settleBeforeWindows`, which reads the arguments and an environment lookup and either
// settles the run itself, returning an exit code after writing to the given out and err streams,
// or returns no code so the start goes on. `settle` builds the argv and the lookup from plain
// values and gathers the code and both streams into an `Outcome` that each test checks whole.
struct Outcome {
    std::optional<int> code;
    std::string out, err;
};

// `arguments` is taken by value, so the `char*` pointers in argv point into strings that outlive
// the call; the lookup gives nullptr for a name not in the map, which keeps an unset DISPLAY apart
// from one set to "".
Outcome settle(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment) {
    arguments.insert(arguments.begin(), "velmora");
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    std::ostringstream out, err;
    const auto lookup = [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    // The usage text is expected to name a README under the same /opt/velmora prefix as the folder
    // passed here.
    const auto code = velmora::settleBeforeWindows(argv, lookup, "/opt/velmora/bin", out, err);
    return {code, out.str(), err.str()};
}

const std::string Usage =
    "Utilizare: velmora (fara argumente, din sesiunea grafica); documentatia: "
    "/opt/velmora/share/doc/velmora/README.md\n";
const std::string NoDisplay =
    "velmora: nu exista un ecran grafic (DISPLAY nu este setat); porniti programul din sesiunea grafica.\n";

TEST(CommandLine, HelpPrintsTheUsageAndTheREADMEAndEndsWell) {
    // Help is answered the same way whether or not a display is set, so it is settled before any
    // display check.
    for (const char* option : {"--help", "-h"}) {
        // Asked for with or without a display.
        for (const auto& environment :
             {std::map<std::string, std::string>{}, std::map<std::string, std::string>{{"DISPLAY", ":0"}}}) {
            const auto outcome = settle({option}, environment);
            EXPECT_EQ(outcome.code, 0) << option;
            EXPECT_EQ(outcome.out, Usage) << option;
            EXPECT_EQ(outcome.err, "") << option;
        }
    }
}

TEST(CommandLine, WithoutADisplayTheX11PlatformIsRefusedInOneLine) {
    const std::vector<std::map<std::string, std::string>> refused = {
        {},                                                              // no display of any kind
        {{"DISPLAY", ""}},                                               // set but empty
        {{"QT_QPA_PLATFORM", "xcb"}},                                    // X11 asked for
        {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},  // X11 asked for in a Wayland session
    };
    for (const auto& environment : refused) {
        const auto outcome = settle({}, environment);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.err, NoDisplay);
        EXPECT_EQ(outcome.out, "");
    }
    // A `-platform xcb` argument counts over QT_QPA_PLATFORM=offscreen, so with no DISPLAY the
    // start is refused.
    EXPECT_EQ(settle({"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}).code, 1);
}

TEST(CommandLine, ADisplayOrAPlatformThatNeedsNoneStarts) {
    // Options after a colon ("xcb:nomitshm") still mean X11, and DISPLAY satisfies them.
    const std::vector<std::map<std::string, std::string>> started = {
        {{"DISPLAY", ":0"}},
        {{"WAYLAND_DISPLAY", "wayland-0"}},
        {{"QT_QPA_PLATFORM", "xcb:nomitshm"}, {"DISPLAY", ":1"}},
        {{"QT_QPA_PLATFORM", "offscreen"}},
    };
    for (const auto& environment : started) {
        const auto outcome = settle({}, environment);
        // No code: nothing was settled, so the program carries on, and it printed nothing.
        EXPECT_EQ(outcome.code, std::nullopt);
        EXPECT_EQ(outcome.out + outcome.err, "");
    }
    // An offscreen platform given only as an argument needs no display at all.
    EXPECT_EQ(settle({"-platform", "offscreen"}, {}).code, std::nullopt);
}

}  // namespace
