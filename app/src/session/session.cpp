/*
 * Implements the process-wide session state and the rules of its configuration. session() and
 * sessionEvents() are function-local statics, built on first use. Configuration resolves its data
 * sources against MyPath. Session::load pairs a configuration with its county's hospital list,
 * which setConfiguration then installs. The program folder is com::app::path() unless
 * setProgramFolder has stored a non-empty override.
 */
#include "session/session.h"

#include "ado/server.h"
#include "com/application.h"

namespace GlobalUI {
namespace {

std::filesystem::path& folderOverride() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

bool Configuration::serverDatabase() const { return ado::isServerDatabase(folders_.myDataBase); }

std::string Configuration::reportDataSource() const {
    // On a server database with a file DSN, the reports use the database's own URI. In every other
    // case the DSN is resolved through inMyPath.
    if (serverDatabase() && !ado::isServerDatabase(folders_.myFiserDSN)) return folders_.myDataBase;
    return inMyPath(folders_.myFiserDSN);
}

std::string Configuration::inMyPath(const std::string& name) const {
    // A server name passes unchanged. A file name such as "a.mdb" with myPath "/opt/v" becomes
    // "/opt/v/a.mdb".
    return ado::isServerDatabase(name) ? name : folders_.myPath + "/" + name;
}

Session& session() {
    static Session state;
    return state;
}

std::string Session::hospitalsOf(int32_t idJudet) const {
    // No county (-1) has hospitals, and without a connection there is no database to read.
    return hospitals_ && idJudet != -1 ? hospitals_(idJudet) : std::string();
}

LoadedConfiguration Session::load(Configuration next) const {
    std::string hospitals = hospitalsOf(next.gIdJudet());
    return LoadedConfiguration(std::move(next), std::move(hospitals));
}

void Session::setConfiguration(LoadedConfiguration next) {
    // The list is replaced even when the configuration is unchanged, so a reload picks up new
    // hospitals. The event fires only on a real change.
    lists_.spitale_ = std::move(next.listaSpitale_);
    if (next.config_ == config_) return;
    config_ = std::move(next.config_);
    emit sessionEvents().configurationChanged();
}

void Session::logIn(std::string user, std::string password) {
    account_.gUser = std::move(user);
    account_.gPassword = std::move(password);
}

void Session::setConnection(com::ComPtr<Velmora_Business::_Conection> conection, HospitalReader hospitals) {
    account_.gConection = std::move(conection);
    hospitals_ = std::move(hospitals);
}

SessionEvents& sessionEvents() {
    static SessionEvents events;
    return events;
}

std::filesystem::path programFolder() {
    // An empty override means none is set, so setting an empty path restores the default.
    if (!folderOverride().empty()) return folderOverride();
    return com::app::path();
}

void setProgramFolder(std::filesystem::path folder) { folderOverride() = std::move(folder); }

}  // namespace GlobalUI
