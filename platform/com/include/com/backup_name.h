#pragma once
// The names of backup files: the day's backup "VelmoraBck__dd.mm.yyyy.mdb", which the
// program's Backup and mkdata write, and the copy that a restore keeps of the database it
// replaces, "VelmoraBck__inainte-de-restaurare_dd.mm.yyyy_hhmmss.mdb". A day's name is also
// read back, so that the oldest backups can be told by the day in their name.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// A day of the calendar, ordered as days are.
struct BackupDay {
    int year, month, day;
    auto operator<=>(const BackupDay&) const = default;
};

namespace backup_name {

inline std::string digits(int n, size_t width) {
    std::string text = std::to_string(n);
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
}

inline std::string dayText(const BackupDay& d) {
    return digits(d.day, 2) + "." + digits(d.month, 2) + "." + digits(d.year, 4);
}

inline constexpr std::string_view Prefix = "VelmoraBck__";
inline constexpr std::string_view Extension = ".mdb";

}  // namespace backup_name

inline std::string backupFileName(const BackupDay& day) {
    return std::string(backup_name::Prefix) + backup_name::dayText(day) + std::string(backup_name::Extension);
}

inline std::string beforeRestoreFileName(const BackupDay& day, int hour, int minute, int second) {
    return std::string(backup_name::Prefix) + "inainte-de-restaurare_" + backup_name::dayText(day) + "_" +
           backup_name::digits(hour, 2) + backup_name::digits(minute, 2) + backup_name::digits(second, 2) +
           std::string(backup_name::Extension);
}

// The day of a name that backupFileName makes, exactly so (a real day of the calendar);
// nullopt for any other name.
inline std::optional<BackupDay> backupDayOf(std::string_view name) {
    const size_t prefix = backup_name::Prefix.size();
    if (name.size() != prefix + 10 + backup_name::Extension.size() || name.substr(0, prefix) != backup_name::Prefix ||
        name.substr(prefix + 10) != backup_name::Extension)
        return std::nullopt;
    const std::string_view date = name.substr(prefix, 10);
    if (date[2] != '.' || date[5] != '.') return std::nullopt;
    const auto number = [&](size_t at, size_t width) {
        int value = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (date[i] < '0' || date[i] > '9') return -1;
            value = value * 10 + (date[i] - '0');
        }
        return value;
    };
    const BackupDay d{number(6, 4), number(3, 2), number(0, 2)};
    if (d.day < 1 || d.month < 1 || d.month > 12 || d.year < 1) return std::nullopt;
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.day > Days[d.month - 1] + (d.month == 2 && leap ? 1 : 0)) return std::nullopt;
    return d;
}

}  // namespace com
