#pragma once
// A server database of the test's own, made by the data layer from data/schema.sql (with the
// reference data files when asked), and a login role "tester_<suffix>" that may read and
// write its tables.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../support/server.h"
#include "../support/text_file.h"
#include "ado/ado.h"

namespace adotest {

inline constexpr const char* ServerPassword = "s3cret;Data Source=/tmp/evil";

// Makes the schema (and the reference data) in `db`, and a login role that may use it;
// returns the role's name.
inline std::string prepareServerDatabase(const testserver::Database& db, bool referenceData) {
    const std::filesystem::path data = VELMORA_DATA_DIR;
    ado::server::createSchema(db.adminUri(), "", "", test::readText(data / "schema.sql"));
    if (referenceData)
        for (const char* f : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "rapoarte.sql"})
            ado::server::loadData(db.adminUri(), "", "", test::readText(data / f));
    const std::string user = db.makeLoginRole("tester", ServerPassword);
    db.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + user +
            "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + user);
    return user;
}

class ServerDatabase : public ::testing::Test {
protected:
    void SetUp() override { user = prepareServerDatabase(db, true); }

    com::ComPtr<ado::Connection> open(ado::ConnectMode mode = ado::ConnectMode::Unknown) const {
        auto c = ado::Connection::create();
        c->Mode(static_cast<int32_t>(mode));
        c->Open(ado::buildConnectionString(user, ServerPassword, db.uri(), ""), user, ServerPassword);
        return c;
    }
    std::string count(const std::string& sql) const { return db.value(sql).value_or("NULL"); }

    testserver::Database db;
    std::string user;
};

}  // namespace adotest
