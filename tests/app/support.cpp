/*
 * Test helpers for the app tests: they tell which business class a COM object implements, create
 * business objects by class name, script the answers to message prompts, build a test database
 * with the mkdata tool, write the XML init file, run SQL and count rows directly through sqlite,
 * and change parts of the session configuration. A MessageScript replaces the global message
 * handler while it lives and puts the previous one back when destroyed, so it must outlive the
 * code whose prompts it answers.
 */
#include "support.h"

#include "../support/mkdata.h"
#include "com/server.h"
#include "typelib/business/CostSheets.h"
#include "typelib/business/Sectie.h"
#include "typelib/business/Spital.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace test {

// Queries run in order, cost classes before plain ones, so an object exposing both _CostSpital and
// _Spital reports the cost class. An object matching none gives an empty string.
std::string editedClassOf(com::IDispatch& object) {
    namespace vb = Velmora_Business;
    const com::ComPtr<com::IDispatch> held(&object);
    if (held.query<vb::_CostSpital>()) return std::string(vb::classNameOf<vb::_CostSpital>());
    if (held.query<vb::_CostSectie>()) return std::string(vb::classNameOf<vb::_CostSectie>());
    if (held.query<vb::_Spital>()) return std::string(vb::classNameOf<vb::_Spital>());
    if (held.query<vb::_Sectie>()) return std::string(vb::classNameOf<vb::_Sectie>());
    return {};
}

com::ComPtr<com::IDispatch> newBusinessObject(std::string_view className) {
    // The class name is prefixed to form the name passed to CreateObject, e.g. "Spital" becomes
    // "Velmora_Business.Spital".
    return com::CreateObject("Velmora_Business." + std::string(className));
}

MessageScript::MessageScript() {
    // Every request is recorded. Queued answers are used first-in first-out. Once the queue is
    // empty, YesNo prompts get No and any other button set gets Ok.
    previous_ = velmora::setMessageHandler([this](const velmora::MessageRequest& request) {
        shown_.push_back(request);
        if (!answers_.empty()) {
            const velmora::MsgAnswer next = answers_.front();
            answers_.pop_front();
            return next;
        }
        return request.buttons == velmora::MsgButtons::YesNo ? velmora::MsgAnswer::No : velmora::MsgAnswer::Ok;
    });
}

// Restores the handler that was active at construction.
MessageScript::~MessageScript() { velmora::setMessageHandler(std::move(previous_)); }

// Texts come back in the order the prompts were shown.
std::vector<std::string> MessageScript::texts() const {
    std::vector<std::string> all;
    for (const auto& request : shown_) all.push_back(request.text);
    return all;
}

// The database and workgroup files go into folder. Schema and reference data come from the source
// tree. sample.sql is added only when withSample is true, after the five fixed files.
void makeDatabase(const std::filesystem::path& folder, bool withSample) {
    const std::filesystem::path data = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";
    MkdataRun run{.database = folder / kDatabase,
                  .workgroup = folder / kWorkgroup,
                  .schema = data / "schema.sql",
                  .account = kUser,
                  .password = kPassword};
    for (const char* file : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "rapoarte.sql"})
        run.data.push_back(data / file);
    if (withSample) run.data.push_back(data / "sample.sql");
    runMkdata(VELMORA_MKDATA, run);
}

// Values are inserted as given, with no escaping, so callers pass text that is already valid
// inside an XML element.
std::string initText(const InitFile& v) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Velmora: where the data is and which hospital this installation serves -->\n"
           "<Initializare>\n"
           "  <MyPath>" +
           v.MyPath +
           "</MyPath>\n"
           "  <MyDataBase>" +
           v.MyDataBase +
           "</MyDataBase>\n"
           "  <MyFiserAcces>" +
           v.MyFiserAcces +
           "</MyFiserAcces>\n"
           "  <MyFiserDSN>" +
           v.MyFiserDSN +
           "</MyFiserDSN>\n"
           "  <MyExport>" +
           v.MyExport +
           "</MyExport>\n"
           "  <MyBackup>" +
           v.MyBackup +
           "</MyBackup>\n"
           "  <MyJudet>" +
           v.MyJudet +
           "</MyJudet>\n"
           "  <MySpital>" +
           v.MySpital +
           "</MySpital>\n"
           "</Initializare>\n";
}

namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Database openDatabase(const std::filesystem::path& database, int flags) {
    sqlite3* raw = nullptr;
    // sqlite may hand back a handle even when opening fails, so it is closed before throwing.
    // Closing a null handle does nothing.
    if (sqlite3_open_v2(database.c_str(), &raw, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("cannot open " + database.string());
    }
    return Database(raw, &sqlite3_close);
}

}  // namespace

// Each call opens and closes its own connection. The flags omit CREATE, so the file must already
// exist. sqlite3_exec runs every statement in sql. When sqlite gives no text, the message is "?".
void execSql(const std::filesystem::path& database, const std::string& sql) {
    const Database db = openDatabase(database, SQLITE_OPEN_READWRITE);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The table name goes into the SQL unquoted, so it must be a plain identifier. The read-only
// connection keeps the count from changing the file.
long long rowCount(const std::filesystem::path& database, const std::string& table) {
    const Database db = openDatabase(database, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM " + table;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    // The guard finalizes the statement on every exit, including the throw below.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(statement, &sqlite3_finalize);
    if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db.get()));
    return sqlite3_column_int64(statement, 0);
}

// The callback edits copies of the current place and folders. A new Configuration is then built
// from both, so fields it leaves alone keep their values.
void reconfigure(
    const std::function<void(GlobalUI::Configuration::Place&, GlobalUI::Configuration::Folders&)>& change) {
    GlobalUI::Session& s = GlobalUI::session();
    GlobalUI::Configuration::Place place = s.config().place();
    GlobalUI::Configuration::Folders folders = s.config().folders();
    change(place, folders);
    s.setConfiguration(GlobalUI::Configuration(std::move(place), std::move(folders)));
}

}  // namespace test
