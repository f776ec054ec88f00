/*
 * Converts between Automation date serials (whole days, with the time of day as a fraction) and
 * calendar parts, ISO text and the local clock. tryFromParts validates parts and builds the
 * serial; parts() inverts it; fromParts and fromIso wrap tryFromParts and raise when it gives
 * nothing. Both directions pass through days since 1970-01-01, shifted by epochOffset.
 */
#include "com/date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "com/error.h"

namespace com {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day ends the year; January and February belong to
    // the previous year.
    y -= m <= 2;
    // Floor division for negative years; an era is 400 Gregorian years, 146097 days.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from March 1: (153 * month + 2) / 5 sums the month lengths, e.g. March 1
    // gives 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    // Adds one leap day every 4 years, less one every 100, within the era.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of daysFromCivil, giving year, month and day of a count of days since 1970-01-01.
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days before dividing, so the year of the era stays in 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 of a March-based year fall in the next civil year.
    y = static_cast<int>(yy + (m <= 2));
}

constexpr long epochOffset = 25569;  // 1970-01-01 as an Automation date

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

Date fromTm(const std::tm& t) {
    return Date::fromParts({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

}  // namespace

std::optional<Date> Date::tryFromParts(const DateParts& p) {
    // Years outside 100..9999, the 29th of February in a common year, and a 60th second are all
    // refused.
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > daysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59)
        return std::nullopt;
    // Month and day were checked in range above.
    const double days = static_cast<double>(
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + epochOffset);
    // For example 12:00:00 gives 43200 / 86400 = 0.5.
    const double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before the epoch the time of day counts away from zero, as Automation dates do.
    return Date(days >= 0 ? days + time : days - time);
}

Date Date::fromParts(const DateParts& parts) {
    if (auto d = tryFromParts(parts)) return *d;
    // The message shows the parts as given, even when they are out of range.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month, parts.day, parts.hour,
                  parts.minute, parts.second);
    raise(errc::InvalidProcedureCall, "Date", std::string("Date or time that does not exist: ") + text);
}

DateParts Date::parts() const {
    const double whole = std::trunc(serial_);
    long days = static_cast<long>(whole);
    // Truncation keeps the day; the fraction's magnitude is rounded to the nearest second, e.g.
    // -1.25 gives day -1 and 21600 seconds, 06:00:00.
    long seconds = std::lround(std::fabs(serial_ - whole) * 86400.0);
    if (seconds >= 86400) {
        // Rounded up to midnight: the next calendar day, also before the epoch (where the
        // serial's whole part names the day and the fraction counts away from zero).
        seconds -= 86400;
        ++days;
    }
    DateParts p;
    // The serial's day count is moved back to days since 1970-01-01 for the calendar conversion.
    civilFromDays(days - epochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

std::string Date::toIso() const {
    const DateParts p = parts();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return text;
}

Date Date::fromIso(std::string_view text) {
    DateParts p;
    char sep = ' ';
    int consumed = 0;
    const std::string s(text);
    // %4d and %2d cap each field's width; %n records how much text the full form read.
    const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &p.year, &p.month, &p.day, &sep, &p.hour,
                              &p.minute, &p.second, &consumed);
    bool ok = false;
    // Three fields mean the text ended after the day; a second scan measures the date alone, which
    // must then be the whole text.
    if (n == 3) {
        int end = 0;
        std::sscanf(s.c_str(), "%*4d-%*2d-%*2d%n", &end);
        ok = end == static_cast<int>(s.size());
        p.hour = p.minute = p.second = 0;
    } else if (n == 7) {
        // The time form needs a space or 'T' separator and no text after the seconds.
        ok = (sep == ' ' || sep == 'T') && consumed == static_cast<int>(s.size());
    }
    if (ok)
        if (auto d = tryFromParts(p)) return *d;
    raise(errc::TypeMismatch, "Date", standardDescription(errc::TypeMismatch, "\"" + s + "\" nu este o data."));
}

Date Date::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&t, &local);
    return fromTm(local);
}

// Truncation drops the time of day, leaving midnight for dates from the epoch on.
Date Date::today() { return Date(std::trunc(now().serial())); }

}  // namespace com
