#include "numtext.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace com::detail {

namespace {

std::string_view trimBlanks(std::string_view s) {
    // Only space, tab, LF and CR count as blanks.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool consume(std::string_view& s, std::string_view prefix) {
    // An empty prefix never matches, so an empty separator is never consumed and cannot stall the
    // reading loops.
    if (prefix.empty() || !s.starts_with(prefix)) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// Reads &H or &O digits into 64 bits; letters count only for radix 16, and digit >= radix rejects
// 8 and 9 in octal. The value comes back as decimal digits with exponent 0.
std::optional<DecimalText> readRadix(std::string_view s, bool negative, uint64_t radix) {
    if (s.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : s) {
        uint64_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint64_t>(c - '0');
        else if (radix == 16 && c >= 'a' && c <= 'f') digit = static_cast<uint64_t>(c - 'a' + 10);
        else if (radix == 16 && c >= 'A' && c <= 'F') digit = static_cast<uint64_t>(c - 'A' + 10);
        else return std::nullopt;
        if (digit >= radix) return std::nullopt;
        // Checked before multiplying, so a value past 2^64 - 1 gives nullopt instead of wrapping.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / radix) return std::nullopt;
        value = value * radix + digit;
    }
    return DecimalText{negative, std::to_string(value), 0};
}

}  // namespace

std::optional<DecimalText> readDecimal(std::string_view text, std::string_view decimalSeparator,
                                       std::string_view thousandsSeparator) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    // Parentheses, a leading sign or a trailing sign mark the sign, only one of them; "(-5)" fails
    // because the inner '-' is left before the digits.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trimBlanks(s.substr(1, s.size() - 2));
    } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s = trimBlanks(s.substr(1));
    } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
        negative = s.back() == '-';
        s = trimBlanks(s.substr(0, s.size() - 1));
    }
    // The size test leaves "&H" alone to the decimal path, where the '&' fails it.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) return readRadix(s.substr(2), negative, 16);
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'O' || s[1] == 'o')) return readRadix(s.substr(2), negative, 8);

    DecimalText d;
    d.negative = negative;
    // Grouping is off when the thousands separator is empty or equals the decimal separator, so
    // the separator then reads as decimal.
    const bool grouping = !thousandsSeparator.empty() && thousandsSeparator != decimalSeparator;
    bool seenDigit = false;
    while (!s.empty()) {
        if (std::isdigit(static_cast<unsigned char>(s.front()))) {
            d.digits += s.front();
            s.remove_prefix(1);
            seenDigit = true;
        } else if (grouping && seenDigit && consume(s, thousandsSeparator)) {
            if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) return std::nullopt;
        } else {
            break;
        }
    }
    // Each fraction digit is appended and lowers the exponent by one, so the digits stay an
    // integer.
    if (consume(s, decimalSeparator)) {
        while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
            d.digits += s.front();
            --d.exponent;
            s.remove_prefix(1);
            seenDigit = true;
        }
    }
    // Text without any digit, such as "" or "," alone, is no number.
    if (!seenDigit) return std::nullopt;
    // Both e/E and d/D mark an exponent, which must have at least one digit and end the text.
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E' || s.front() == 'd' || s.front() == 'D')) {
        s.remove_prefix(1);
        bool expNegative = false;
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            expNegative = s.front() == '-';
            s.remove_prefix(1);
        }
        if (s.empty()) return std::nullopt;
        int exp = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            // Accumulation stops once the exponent reaches 100000, so a long run of digits cannot
            // overflow int.
            if (exp < 100000) exp = exp * 10 + (c - '0');
        }
        d.exponent += expNegative ? -exp : exp;
        s = {};
    }
    // Any text left, as in "12abc", makes the whole text fail.
    if (!s.empty()) return std::nullopt;
    // Leading zeros go, and all zeros become "0": "007,50" gives digits "00750", exponent -2, so
    // "750".
    const auto firstNonZero = d.digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) d.digits = "0";
    else d.digits.erase(0, firstNonZero);
    return d;
}

// Gives the value times 10^scale as an integer, rounded half to even, or nullopt when it does not
// fit in int64.
std::optional<int64_t> toScaled(const DecimalText& d, int scale) {
    // Zero fits at any exponent, so it returns before the shifting.
    if (d.digits == "0") return 0;
    // A positive shift appends that many zeros; a negative one drops that many trailing digits.
    const long shift = static_cast<long>(d.exponent) + scale;
    std::string_view kept = d.digits;
    std::string_view dropped;
    if (shift < 0) {
        const size_t drop = static_cast<size_t>(-shift);
        if (drop >= kept.size()) {
            dropped = kept;
            kept = {};
        } else {
            dropped = kept.substr(kept.size() - drop);
            kept = kept.substr(0, kept.size() - drop);
        }
        // Digits dropped beyond the ones present are zeros in front of `dropped`.
        if (drop > d.digits.size()) {
            return 0;  // below half a unit
        }
    }
    unsigned __int128 value = 0;
    // The limit is 2^63, the magnitude of INT64_MIN, so negative amounts can reach it.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1;
    for (char c : kept) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checking after each step keeps the 128-bit value far from wrapping.
        if (value > limit) return std::nullopt;
    }
    for (long i = 0; i < shift; ++i) {
        value *= 10;
        if (value > limit) return std::nullopt;
    }
    if (!dropped.empty()) {
        const char first = dropped.front();
        const bool restNonZero = dropped.substr(1).find_first_not_of('0') != std::string_view::npos;
        // Half to even: above half rounds up, and exactly half rounds to the even neighbour, so
        // 2.5 units gives 2 and 3.5 gives 4.
        const bool roundUp = first > '5' || (first == '5' && (restNonZero || (value & 1) == 1));
        if (roundUp) ++value;
    }
    // 2^63 fits only as a negative amount.
    if (value > limit || (!d.negative && value == limit)) return std::nullopt;
    if (d.negative) return static_cast<int64_t>(-static_cast<__int128>(value));
    return static_cast<int64_t>(value);
}

double toDouble(const DecimalText& d) {
    // Builds "digits e exponent" text for from_chars, which reads it to the nearest double.
    std::string text = d.digits + "e" + std::to_string(d.exponent);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A magnitude too large or too small for a double is reported as infinity.
    if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    return d.negative ? -value : value;
}

}  // namespace com::detail
