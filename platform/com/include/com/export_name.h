#pragma once
// The name of a period's export file, "Velmora_<county>_<code>_<period>_dd.mm.yyyy_<h><m><s>.mdb"
// with the hour, minute and second without leading zeros: the screen that exports names its
// files so, and the tool that makes a data folder checks that a hospital's code leaves room
// for it. A "/" or NUL in the three names, which would lead the file elsewhere or fail,
// stands as "_".
#include <string>
#include <string_view>

namespace com {

struct ExportMoment {
    int day, month, year, hour, minute, second;
};

inline std::string exportFileName(std::string_view denJudet, std::string_view codSpital, std::string_view denScurta,
                                  const ExportMoment& when) {
    const auto part = [](std::string_view text) {
        std::string safe(text);
        for (char& c : safe)
            if (c == '/' || c == '\0') c = '_';
        return safe;
    };
    const auto digits = [](int n, size_t width) {
        std::string text = std::to_string(n);
        return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
    };
    return "Velmora_" + part(denJudet) + "_" + part(codSpital) + "_" + part(denScurta) + "_" + digits(when.day, 2) +
           "." + digits(when.month, 2) + "." + digits(when.year, 4) + "_" + std::to_string(when.hour) +
           std::to_string(when.minute) + std::to_string(when.second) + ".mdb";
}

}  // namespace com
