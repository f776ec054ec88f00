#pragma once
// The cost-sheet tests' fixture: the business tests' database and connection, with a few
// periods, hospitals and wards, and the cost-sheet classes created through the registry.
#include <cstdint>
#include <string>

#include "BusinessFixture.h"
#include "com/currency.h"
#include "rawdb.h"
#include "typelib/business/CostSheets.h"

namespace coststest {

using businesstest::edited;
using businesstest::errorOf;
using businesstest::EventLog;
using businesstest::Password;
using businesstest::User;
using namespace rawdb;

inline com::Currency money(int64_t whole) { return com::Currency::fromInteger(whole); }

class CostsTest : public businesstest::BusinessTest {
protected:
    void SetUp() override;
    // Periods 1-3 of 2024, hospitals 1 and 2, ward types 12 and 13, and wards of hospital 1.
    void addReferenceRows();

    com::ComPtr<Velmora_Business::_CostSpital> newCostSpital();
    com::ComPtr<Velmora_Business::_CostSectie> newCostSectie();
    // The first column of a statement's first row, read outside the library (-1 without a
    // row); an amount as its exact count of 1/10 000, as a database file stores it.
    int64_t count(const std::string& sql) const {
        const auto value = rawValue(sql);
        if (!value) return -1;
        if (value->find('.') != std::string::npos) return com::Currency::parse(*value).units();
        return std::stoll(*value);
    }
};

}  // namespace coststest
