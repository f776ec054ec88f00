/*
 * Currency amounts held as a signed 64-bit count of units, with conversions from integers, doubles
 * and locale text, text output, and checked addition, subtraction and negation; every result that
 * does not fit in 64 bits raises Overflow through the local helper.
 */
#include "com/currency.h"

#include <cmath>

#include "com/error.h"
#include "numtext.h"

namespace com {

namespace {
[[noreturn]] void overflow() { raise(errc::Overflow, "Currency"); }
}  // namespace

Currency Currency::fromInteger(int64_t whole) {
    // Bounds are checked by division before multiplying, so the product `whole * Scale` itself can
    // never wrap.
    if (whole > INT64_MAX / Scale || whole < INT64_MIN / Scale) overflow();
    return fromUnits(whole * Scale);
}

Currency Currency::fromDouble(double value) {
    const double scaled = std::nearbyint(value * Scale);  // the default rounding is half to even
    // 9223372036854775808.0 is 2^63; INT64_MAX converts to exactly that double, so `>=` rejects
    // it, while -2^63 equals INT64_MIN and is allowed.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) overflow();
    return fromUnits(static_cast<int64_t>(scaled));
}

Currency Currency::parse(std::string_view text, std::string_view decimalSeparator) {
    // An empty thousands separator is passed, so grouped text such as "1.000,50" does not parse
    // here.
    const auto d = detail::readDecimal(text, decimalSeparator, {});
    if (!d)
        raise(errc::TypeMismatch, "Currency",
              standardDescription(errc::TypeMismatch, "\"" + std::string(text) + "\" nu este o suma."));
    // Rounds half to even at the fourth decimal place: "1,23455" with "," gives digits 123455,
    // exponent -5, one dropped "5", kept 12345 odd, so 12346 units.
    const auto units = detail::toScaled(*d, 4);
    if (!units) overflow();
    return fromUnits(*units);
}

std::string Currency::toString(std::string_view decimalSeparator) const {
    const bool negative = units_ < 0;
    const __int128 wide = units_;  // wide enough to negate the smallest amount
    const auto magnitude = static_cast<unsigned __int128>(negative ? -wide : wide);
    const auto whole = static_cast<uint64_t>(magnitude / Scale);
    auto fraction = static_cast<unsigned>(magnitude % Scale);
    std::string s = negative ? "-" : "";
    s += std::to_string(whole);
    if (fraction != 0) {
        // Adding Scale and dropping the leading "1" pads the fraction; trailing zeros are then
        // trimmed, e.g. fraction 2050 becomes "205".
        std::string digits = std::to_string(fraction + Scale).substr(1);  // four digits, zero-padded
        while (digits.back() == '0') digits.pop_back();
        s += decimalSeparator;
        s += digits;
    }
    return s;
}

Currency Currency::operator+(Currency other) const {
    int64_t r;
    if (__builtin_add_overflow(units_, other.units_, &r)) overflow();
    return fromUnits(r);
}

Currency Currency::operator-(Currency other) const {
    int64_t r;
    if (__builtin_sub_overflow(units_, other.units_, &r)) overflow();
    return fromUnits(r);
}

Currency Currency::operator-() const {
    // -INT64_MIN has no 64-bit value, so it is the one amount that cannot be negated.
    if (units_ == INT64_MIN) overflow();
    return fromUnits(-units_);
}

}  // namespace com
