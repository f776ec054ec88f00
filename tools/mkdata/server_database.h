#pragma once
// A hospital's database on a PostgreSQL server, made and kept through the administrator's
// connection (server_admin.h): the program's tables and reference data, the hospital, the
// group role DATABASE_staff that may read and write the data tables and nothing else, and
// one login role per account, a member of that group. Each command runs in one
// transaction: a failure leaves the server as it was. The account and period commands may
// run while the program is in use.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafolder.h"
#include "maintenance.h"
#include "server_admin.h"

namespace mkdata {

struct ServerDatabaseRequest {
    ServerPlace place;
    std::string hospitalCode, hospitalName, county;  // the county by its name or IdJudet
    std::vector<std::string> accounts;
    std::filesystem::path data = referenceData();
};

// Checks the values, the county and the accounts' names first, then that the database is
// empty (no table, view, sequence or function but those of an extension), UTF-8, and that
// no role of the group's or an account's name exists; asks each password only then, and
// makes everything in one transaction. `beforeCommit`, when given, runs inside the
// transaction last (a test makes it fail there).
NewHospital makeServerDatabase(const ServerDatabaseRequest& request, const PasswordSource& password,
                               const std::function<void()>& beforeCommit = {});

// The accounts of the database's group: add one (a role of that name, case ignored, must
// not exist on the server), remove one (never the group's last), set a new password.
void addServerAccount(const ServerPlace& place, const std::string& name, const PasswordSource& password);
void removeServerAccount(const ServerPlace& place, const std::string& name);
void changeServerPassword(const ServerPlace& place, const std::string& name, const PasswordSource& password);

// Adds the twelve monthly periods of `year`; refuses a year of which a period is present.
void addServerPeriods(const ServerPlace& place, int year);

}  // namespace mkdata
