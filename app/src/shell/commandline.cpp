#include "shell/commandline.h"

#include <string>
#include <string_view>

namespace velmora {

namespace {

bool isSet(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value && *value;
}

// The platform Qt will use: "-platform NAME" on the command line, else QT_QPA_PLATFORM,
// without its options ("xcb:option" is "xcb"); empty for Qt's default.
std::string platformOf(std::span<char* const> arguments, const EnvironmentLookup& environment) {
    std::string platform;
    if (const char* chosen = environment("QT_QPA_PLATFORM")) platform = chosen;
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-platform" || argument == "--platform") platform = arguments[i + 1];
    }
    return platform.substr(0, platform.find(':'));
}

}  // namespace

std::filesystem::path readmeFile(const std::filesystem::path& program) {
    return program.parent_path() / "share" / "doc" / "velmora" / "README.md";
}

std::optional<int> settleBeforeWindows(std::span<char* const> arguments, const EnvironmentLookup& environment,
                                       const std::filesystem::path& program, std::ostream& out, std::ostream& err) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            out << "Utilizare: velmora (fara argumente, din sesiunea grafica); documentatia: "
                << readmeFile(program).string() << "\n";
            return 0;
        }
    }
    // Only the X11 platform (Qt's default here) is known to need the display named in the
    // environment; a Wayland session names its own.
    const std::string platform = platformOf(arguments, environment);
    const bool noDisplay = platform.empty() ? !isSet(environment, "DISPLAY") && !isSet(environment, "WAYLAND_DISPLAY")
                           : platform == "xcb" ? !isSet(environment, "DISPLAY")
                                               : false;
    if (noDisplay) {
        err << "velmora: nu exista un ecran grafic (DISPLAY nu este setat); porniti programul din sesiunea grafica.\n";
        return 1;
    }
    return std::nullopt;
}

}  // namespace velmora
