/*
 * Carries out the server database commands, each through its own AdminSession. Create checks its
 * arguments and reads the data files before connecting. It then checks the database's encoding,
 * that the database is empty and that no role name is taken, and asks the passwords. Only then
 * does it run the schema, the reference scripts, the hospital row, the group role with its rights
 * and the accounts in one AdminTransaction. The account commands find the group, take a
 * transaction-scoped advisory lock keyed by it, then create, drop or alter one login role. Every
 * command commits last, so a throw before that rolls everything back.
 */
#include "server_database.h"

#include <stdexcept>

#include "ado/server.h"
#include "database.h"
#include "passwords.h"
#include "values.h"

namespace mkdata {

namespace {

// Objects of the database's own, outside the system's schemas and not an extension's.
constexpr const char* OwnObjects = R"sql(
SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_toast%'
   AND n.nspname NOT LIKE 'pg\_temp%'
   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                   AND d.deptype = 'e')
UNION ALL
SELECT n.nspname || '.' || p.proname || '()' FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                   AND d.deptype = 'e')
ORDER BY 1)sql";

// The role of that name, case ignored (as the program's accounts are told apart).
std::optional<std::string> roleNamed(const AdminSession& s, const std::string& name) {
    // The ORDER BY puts an exact match first: for "Ana" with roles "ana" and "Ana" it answers
    // "Ana"; with only "ana" it answers "ana".
    return s.value("SELECT rolname FROM pg_roles WHERE lower(rolname) = lower($1) ORDER BY rolname = $1 DESC LIMIT 1",
                   {name});
}

// The login role of the group of that name, case ignored; raises for none.
std::string memberNamed(const AdminSession& s, const std::string& group, const std::string& name) {
    // Only login roles that are members of `group` count, and an exact spelling is preferred as in
    // roleNamed; the result is the role's own spelling, used in every later statement.
    const auto member = s.value(
        "SELECT r.rolname FROM pg_roles r JOIN pg_auth_members m ON m.member = r.oid "
        "JOIN pg_roles g ON g.oid = m.roleid WHERE g.rolname = $1 AND r.rolcanlogin AND lower(r.rolname) = lower($2) "
        "ORDER BY r.rolname = $2 DESC LIMIT 1",
        {group, name});
    if (!member) throw std::runtime_error("server database " + s.database() + ": no account " + name);
    return *member;
}

// The database's group; raises when it is missing (the database was not made by create).
std::string existingGroup(const AdminSession& s) {
    // The group is derived from the database's name alone, so this only checks that the role
    // exists.
    const std::string group = groupRoleOf(s.database());
    if (!s.value("SELECT 1 FROM pg_roles WHERE rolname = $1", {group}))
        throw std::runtime_error("server database " + s.database() + ": no group role " + group +
                                 " (a database made by mkdata create has it)");
    return group;
}

// Keeps two commands from changing the group's accounts at once, until the transaction ends.
void lockAccounts(const AdminSession& s, const std::string& group) {
    // The lock is held until the transaction commits or rolls back, so this must run after an
    // AdminTransaction is opened; query is used for its parameter, and its row is discarded.
    s.query("SELECT pg_advisory_xact_lock(hashtext('mkdata accounts ' || $1))", {group});
}

// The attributes of every role made: no right beyond what membership gives.
constexpr const char* Plain = " NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT";

// Answers the statement's text without running it; the password appears only as its verifier, and
// IN ROLE makes the new role a member of the group, which must already exist.
std::string createAccount(const AdminSession& s, const std::string& group, const std::string& name,
                          const std::string& password) {
    return "CREATE ROLE " + s.identifier(name) + " LOGIN" + Plain + " PASSWORD " + s.verifierLiteral(name, password) +
           " IN ROLE " + s.identifier(group) + ";\n";
}

// What the group may do: connect to this database and read and write the rows of its
// tables, nothing else; the rights every role has by default here are taken back.
std::string groupRights(const AdminSession& s, const std::string& group) {
    // The grants on ALL TABLES and ALL SEQUENCES reach only the objects present when they run, so
    // this must run after the schema and scripts have made them.
    const std::string g = s.identifier(group), db = s.identifier(s.database());
    return "REVOKE ALL ON DATABASE " + db +
           " FROM PUBLIC;\n"
           "GRANT CONNECT ON DATABASE " +
           db + " TO " + g +
           ";\n"
           "REVOKE CREATE ON SCHEMA public FROM PUBLIC;\n"
           "GRANT USAGE ON SCHEMA public TO " +
           g +
           ";\n"
           "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
           g +
           ";\n"
           "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " +
           g + ";\n";
}

}  // namespace

// Everything up to the session's opening works on the arguments and the local files only, so a bad
// value or a missing file fails before the server is touched.
NewHospital makeServerDatabase(const ServerDatabaseRequest& r, const PasswordSource& password,
                               const std::function<void()>& beforeCommit) {
    checkNotBlank("--code", r.hospitalCode);
    checkNotBlank("--name", r.hospitalName);
    if (r.accounts.empty()) throw std::runtime_error("name at least one account (--account)");
    checkAccountNames(r.accounts);
    const std::filesystem::path schema = r.data / "schema.sql";
    const County county = findCounty(schema, r.data / "judete.sql", r.county);
    checkCodeFits(r.hospitalCode, county);
    const std::string schemaText = readText(schema);
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const auto& script : referenceScripts())
        scripts.emplace_back((r.data / script).string(), readText(r.data / script));

    const AdminSession s(r.place);
    const std::string where = "server database " + s.database();
    const std::string group = groupRoleOf(s.database());
    // The encoding is checked before the transaction; a missing row leaves nullopt, which differs
    // from "UTF8" and is shown as "unknown".
    if (const auto encoding = s.value("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                      "WHERE datname = current_database()");
        encoding != "UTF8")
        throw std::runtime_error(where + ": its encoding is " + encoding.value_or("unknown") +
                                 ", not UTF8; make it with createdb --encoding=UTF8 --template=template0");
    AdminTransaction transaction(s);
    // A second create meanwhile fails on a name made here, and is rolled back.
    s.exec("SET LOCAL search_path = public");
    // With three own objects, the message names the first by name order and adds "and 2 more".
    const PgResult own = s.query(OwnObjects);
    if (const int n = PQntuples(own.get()); n > 0)
        throw std::runtime_error(where + ": not empty (it holds " + PQgetvalue(own.get(), 0, 0) +
                                 (n > 1 ? " and " + std::to_string(n - 1) + " more" : std::string()) +
                                 "); mkdata create makes a hospital's database only in an empty one");
    // The group's name and every account's name are looked up case ignored; the first one taken
    // stops the command.
    std::vector<std::string> roles{group};
    roles.insert(roles.end(), r.accounts.begin(), r.accounts.end());
    for (const auto& role : roles)
        if (const auto existing = roleNamed(s, role))
            throw std::runtime_error(where + ": the server has a role " + *existing +
                                     " already (roles are the whole server's); choose another name");

    // Passwords are asked only after every check has passed; passwords[i] belongs to
    // r.accounts[i].
    std::vector<std::string> passwords;
    for (const auto& account : r.accounts) {
        passwords.push_back(password(account));
        checkPassword(account, passwords.back());
    }

    // The schema goes first because the reference scripts fill its tables; each script's path
    // labels its failure.
    s.exec(ado::server::schemaStatements(schemaText), "the tables");
    for (const auto& [name, text] : scripts) s.exec(text, name);
    const auto idSpital = s.value(
        "INSERT INTO Nom_Spitale (CodSpital, DenSpital, IdJudet) VALUES ($1, $2, $3) "
        "RETURNING IdSpital",
        {r.hospitalCode, r.hospitalName, std::to_string(county.id)}, "the hospital");
    // The group is made before its rights and before the accounts, whose IN ROLE names it.
    s.exec("CREATE ROLE " + s.identifier(group) + " NOLOGIN" + Plain, "the group role " + group);
    s.exec(groupRights(s, group), "the rights of " + group);
    for (size_t i = 0; i < r.accounts.size(); ++i)
        s.exec(createAccount(s, group, r.accounts[i], passwords[i]), "the account " + r.accounts[i]);
    // A throw from beforeCommit leaves the transaction uncommitted, so its destructor rolls
    // everything back.
    if (beforeCommit) beforeCommit();
    transaction.commit();
    // The hospital's id comes from the INSERT's RETURNING row; a missing row would give 0.
    return {county.id, std::stoll(idSpital.value_or("0"))};
}

void addServerAccount(const ServerPlace& place, const std::string& name, const PasswordSource& password) {
    checkAccountName(name);
    const AdminSession s(place);
    const std::string group = existingGroup(s);
    // The name is looked up case ignored, so "ana" is refused while a role "Ana" exists, whatever
    // database owns it.
    if (const auto existing = roleNamed(s, name))
        throw std::runtime_error("server database " + s.database() + ": the server has a role " + *existing +
                                 " already");
    // The password is asked only after the name has passed its checks.
    const std::string secret = password(name);
    checkPassword(name, secret);
    AdminTransaction transaction(s);
    lockAccounts(s, group);
    s.exec(createAccount(s, group, name, secret), "the account " + name);
    transaction.commit();
}

void removeServerAccount(const ServerPlace& place, const std::string& name) {
    const AdminSession s(place);
    const std::string group = existingGroup(s);
    AdminTransaction transaction(s);
    lockAccounts(s, group);
    // Looked up under the lock, so the group's accounts cannot change between this check and the
    // drop.
    const std::string account = memberNamed(s, group, name);
    // Counts the group's login members, the account being removed included.
    const auto members = s.value(
        "SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
        "WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = $1) AND r.rolcanlogin",
        {group});
    // A group with the accounts a and b counts 2, so one may go; the one left counts 1 and is
    // refused.
    if (std::stoll(members.value_or("0")) <= 1)
        throw std::runtime_error("server database " + s.database() + ": " + account +
                                 " is the last account; add another one first");
    s.exec("DROP ROLE " + s.identifier(account), "the account " + account);
    transaction.commit();
}

void changeServerPassword(const ServerPlace& place, const std::string& name, const PasswordSource& password) {
    const AdminSession s(place);
    const std::string group = existingGroup(s);
    // Resolved before the prompt so the password is asked for the role's own spelling.
    const std::string account = memberNamed(s, group, name);
    const std::string secret = password(account);
    checkPassword(account, secret);
    AdminTransaction transaction(s);
    lockAccounts(s, group);
    // Checked again under the lock, since another command may have dropped the account while the
    // password was asked.
    memberNamed(s, group, account);
    s.exec("ALTER ROLE " + s.identifier(account) + " PASSWORD " + s.verifierLiteral(account, secret),
           "the account " + account);
    transaction.commit();
}

void addServerPeriods(const ServerPlace& place, int year) {
    // `year` is a bounded integer, so its decimal text is spliced into the statements below as it
    // is.
    if (year < 1900 || year > 9999) throw std::runtime_error(std::to_string(year) + ": not a year (1900 to 9999)");
    const AdminSession s(place);
    const std::string y = std::to_string(year);
    AdminTransaction transaction(s);
    // Another add-periods waits; the program reads the periods meanwhile.
    s.exec("LOCK TABLE Nom_Perioade IN SHARE ROW EXCLUSIVE MODE", "the periods");
    // The periods of a year are recognised by their start dates' year.
    if (s.value("SELECT 1 FROM Nom_Perioade WHERE extract(year FROM DataStart) = " + y + " LIMIT 1"))
        throw std::runtime_error("server database " + s.database() + ": the periods of " + y + " are there already");
    // The highest existing IdPerioada, 0 for an empty table, is handed to periodsOfYear along with
    // the year.
    const auto lastId = s.value("SELECT coalesce(max(IdPerioada), 0) FROM Nom_Perioade");
    s.exec(periodsOfYear(year, std::stoi(lastId.value_or("0"))), "the periods of " + y);
    transaction.commit();
}

}  // namespace mkdata
