/*
 * Registers three SQLite scalar functions over money held as integer units: the text of an amount,
 * an exact product of two amounts, and an amount rounded to a number of decimals. Each function
 * gives Null when an argument is Null. Each reads a Real argument by rounding it half to even to
 * whole units. Each turns a com::Error into an SQLite error carrying its description.
 * registerMoneyFunctions must run on a connection before its statements can call CstrMoney,
 * MoneyMul or MoneyRound.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "com/currency.h"
#include "com/error.h"
#include "com/variant.h"
#include "money_sql.h"

namespace ado::detail {

namespace {

void moneyText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    try {
        // A Real is rounded half to even to whole units; any other type is read as an integer.
        const int64_t units =
            type == SQLITE_FLOAT ? com::roundHalfEven(sqlite3_value_double(argv[0])) : sqlite3_value_int64(argv[0]);
        // The text comes from a Variant holding the Currency, so the amount is written as a
        // Currency's text.
        const std::string text = com::Variant(com::Currency::fromUnits(units)).toString();
        sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } catch (const com::Error& e) {
        sqlite3_result_error(ctx, e.description().c_str(), -1);
    }
}

int64_t unitsOf(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_FLOAT ? com::roundHalfEven(sqlite3_value_double(v)) : sqlite3_value_int64(v);
}

// money * money, exact, rounded half to even to the ten-thousandth.
void moneyProduct(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        // Two int64 unit counts can multiply to more than 64 bits, so the product is formed in
        // __int128 before dividing by Scale.
        const __int128 product = static_cast<__int128>(unitsOf(argv[0])) * unitsOf(argv[1]);
        __int128 quotient = product / com::Currency::Scale;
        const __int128 rest = product % com::Currency::Scale;
        const __int128 twice = (rest < 0 ? -rest : rest) * 2;
        // Half to even: when the rest is exactly half of Scale, an odd quotient moves away from
        // zero and an even one stays put.
        if (twice > com::Currency::Scale || (twice == com::Currency::Scale && quotient % 2 != 0))
            quotient += product < 0 ? -1 : 1;
        // The scaled product must still fit int64 units; otherwise the call fails with the
        // standard overflow text.
        if (quotient > std::numeric_limits<int64_t>::max() || quotient < std::numeric_limits<int64_t>::min())
            return sqlite3_result_error(ctx, com::standardDescription(com::errc::Overflow).c_str(), -1);
        sqlite3_result_int64(ctx, static_cast<int64_t>(quotient));
    } catch (const com::Error& e) {
        sqlite3_result_error(ctx, e.description().c_str(), -1);
    }
}

// Money rounded to `digits` decimals (0 to 4), half to even.
void moneyRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int64_t digits = sqlite3_value_int64(argv[1]);
    if (digits < 0) return sqlite3_result_error(ctx, "Numarul de zecimale al functiei Round nu poate fi negativ.", -1);
    try {
        const int64_t units = unitsOf(argv[0]);
        // Four or more decimals leave every unit as it is.
        if (digits >= 4) return sqlite3_result_int64(ctx, units);
        int64_t step = 1;
        // step is 10^(4-digits): for 2 digits it is 100, so 12345 units gives quotient 123, rest
        // 45 (twice 90 < 100), and the result is 12300.
        for (int64_t d = digits; d < 4; ++d) step *= 10;
        int64_t quotient = units / step;
        const int64_t rest = units % step;
        const int64_t twice = (rest < 0 ? -rest : rest) * 2;
        if (twice > step || (twice == step && quotient % 2 != 0)) quotient += units < 0 ? -1 : 1;
        // Rounded up past the largest amount money holds.
        int64_t rounded = 0;
        // Only rounding away from zero near the int64 limits can overflow here.
        if (__builtin_mul_overflow(quotient, step, &rounded)) com::raise(com::errc::Overflow, "ado");
        sqlite3_result_int64(ctx, rounded);
    } catch (const com::Error& e) {
        sqlite3_result_error(ctx, e.description().c_str(), -1);
    }
}

}  // namespace

int registerMoneyFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registration stops at the first failing call and returns its SQLite code;
    // SQLITE_DETERMINISTIC marks each result as depending only on its arguments.
    int rc = sqlite3_create_function_v2(db, "CstrMoney", 1, flags, nullptr, moneyText, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "MoneyMul", 2, flags, nullptr, moneyProduct, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "MoneyRound", 2, flags, nullptr, moneyRound, nullptr, nullptr, nullptr);
    return rc;
}

}  // namespace ado::detail
