#pragma once
// The program's session state, alive from start-up to the end of the process, and the
// program's folder. Every screen reads it; start-up, the login, the configuration screen
// and the list cache write it. It is three parts: the configuration (county, hospital,
// folders), the account (user, password, connection) and the lookup lists. The session
// loads the county's hospital list itself whenever the configuration is set, so that no
// screen can leave a county without its hospital list; the account is set by the login and
// the start-up only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "typelib/business/Conection.h"

namespace velmora {
class frmLogin;
}

namespace GlobalUI {

// The configured county and hospital, with what the database says of them, and the
// program's folders. A value: it changes only whole, through Session::setConfiguration.
class Configuration {
public:
    struct Place {
        int32_t idJudet = 0;
        std::string denJudet;
        int32_t idSpital = 0;
        std::string codSpital;
        bool operator==(const Place&) const = default;
    };
    struct Folders {
        std::string myPath;
        std::string myDataBase;
        std::string myFiserAcces;
        std::string myFiserDSN;
        std::string myExport;
        std::string myBackup;
        bool operator==(const Folders&) const = default;
    };

    Configuration() = default;
    Configuration(Place place, Folders folders) : place_(std::move(place)), folders_(std::move(folders)) {}
    friend bool operator==(const Configuration&, const Configuration&) = default;

    const Place& place() const { return place_; }
    const Folders& folders() const { return folders_; }

    int32_t gIdJudet() const { return place_.idJudet; }
    const std::string& gDenJudet() const { return place_.denJudet; }
    int32_t gIdSpital() const { return place_.idSpital; }
    const std::string& gCodSpital() const { return place_.codSpital; }
    const std::string& gMyPath() const { return folders_.myPath; }
    const std::string& gMyDataBase() const { return folders_.myDataBase; }
    const std::string& gMyFiserAcces() const { return folders_.myFiserAcces; }
    const std::string& gMyFiserDSN() const { return folders_.myFiserDSN; }
    const std::string& gMyExport() const { return folders_.myExport; }
    const std::string& gMyBackup() const { return folders_.myBackup; }

    // The database and the reports' database as a connection names them: a server's URI as
    // it stands, a file's name inside MyPath. On a server database the reports read the
    // server too: a file MyFiserDSN names there would be another database, not the staff's.
    std::string dataSource() const { return inMyPath(folders_.myDataBase); }
    std::string reportDataSource() const;
    // Whether the database is on a server: nothing of a database file (its folder, its lock,
    // its compaction) then applies.
    bool serverDatabase() const;

private:
    std::string inMyPath(const std::string& name) const;

    Place place_;
    Folders folders_;
};

// Who is logged in and the connection opened with that account. Screens read it through
// Session::account(), which gives it only to read.
struct Account {
    std::string gUser;
    std::string gPassword;
    com::ComPtr<Velmora_Business::_Conection> gConection;
};

// The combo lists ("id&text|" rows) loaded once per run. The hospitals are those of the
// configured county, loaded by the session: no caller can set them.
class LookupLists {
public:
    const std::string& gListaJudete() const { return judete_; }
    const std::string& gListaSpitale() const { return spitale_; }
    const std::string& gListaSectii() const { return sectii_; }
    const std::string& gListaPerioade() const { return perioade_; }

    void setListaJudete(std::string list) { judete_ = std::move(list); }
    void setListaSectii(std::string list) { sectii_ = std::move(list); }
    void setListaPerioade(std::string list) { perioade_ = std::move(list); }

private:
    friend class Session;
    std::string judete_;
    std::string spitale_;
    std::string sectii_;
    std::string perioade_;
};

// A configuration with the hospital list of its county as the database holds it now. Only
// Session::load makes one, so that no caller pairs a county with a list of its own.
class LoadedConfiguration {
public:
    const Configuration& configuration() const { return config_; }

private:
    friend class Session;
    LoadedConfiguration(Configuration config, std::string listaSpitale)
        : config_(std::move(config)), listaSpitale_(std::move(listaSpitale)) {}
    Configuration config_;
    std::string listaSpitale_;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;

    const Configuration& config() const { return config_; }
    // Reads the hospital list of the configuration's county (raises on a database error).
    // While no connection is open there is no database to read: no county has hospitals.
    LoadedConfiguration load(Configuration next) const;
    // The one way the county, hospital and folders change: together with the hospital list
    // that load() read for the county. The windows that show the configuration are told
    // (SessionEvents::configurationChanged) once when it differs from the one held; setting
    // the same configuration again only reloads the list (another workstation may have
    // added a hospital).
    void setConfiguration(LoadedConfiguration next);
    // load() then setConfiguration(): a failed load changes nothing.
    void setConfiguration(Configuration next) { setConfiguration(load(std::move(next))); }

    const Account& account() const { return account_; }

    LookupLists& lists() { return lists_; }
    const LookupLists& lists() const { return lists_; }

private:
    // The login names the account; the start-up opens and releases its connection, and starts
    // the session afresh.
    friend class velmora::frmLogin;
    friend void OpenSession();
    friend void ReleaseCacheAndConnection();
    friend void resetSession();
    Session& operator=(Session&&) = default;
    // Reads a county's hospital list ("id&text|" rows) from the connected database.
    using HospitalReader = std::function<std::string(int32_t idJudet)>;
    void logIn(std::string user, std::string password);
    // The connection comes with the reader of the hospital lists of its database.
    void setConnection(com::ComPtr<Velmora_Business::_Conection> conection, HospitalReader hospitals);
    std::string hospitalsOf(int32_t idJudet) const;

    Configuration config_;
    Account account_;
    HospitalReader hospitals_;
    LookupLists lists_;
};

Session& session();

// What the session tells the windows that show it, as it happens.
class SessionEvents final : public QObject {
    Q_OBJECT
signals:
    // The configured county, hospital or folders changed (at start-up, and on an accept of
    // the configuration screen before it reports its success).
    void configurationChanged();
};
SessionEvents& sessionEvents();

// The program's folder: Init.xml and the help file sit there. Tests point it elsewhere.
std::filesystem::path programFolder();
void setProgramFolder(std::filesystem::path folder);

}  // namespace GlobalUI
