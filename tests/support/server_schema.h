#pragma once
// A server database of the tests' server made ready for the program: the tables of
// data/schema.sql made by the data layer, and a login role that may read and write them.
#include <string>

#include "ado/server.h"
#include "server.h"
#include "text_file.h"

namespace testserver {

// Makes the schema in `database` and the login role roleName(base); returns its name.
inline std::string makeProgramDatabase(const Database& database, std::string_view base, const std::string& password,
                                       const std::filesystem::path& schema) {
    const std::string user = database.makeLoginRole(base, password);
    ado::server::createSchema(database.adminUri(), "", "", test::readText(schema));
    database.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + user +
                  "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + user);
    return user;
}

}  // namespace testserver
