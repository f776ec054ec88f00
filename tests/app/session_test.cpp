// The session on a real database: the county and hospital change together with that
// county's hospital list, which the session reads itself; a refresh shows what another
// workstation added; the windows are told once per change; and nothing but the login and
// the start-up can set the account.
#include <gtest/gtest.h>

#include <string>

#include <QObject>

#include "com/error.h"
#include "forms/cache.h"
#include "screen_session.h"
#include "session/session.h"
#include "shell/globalui.h"
#include "shell/statusbar.h"

namespace {

// Screens reach the session and its account only to read them: the account's fields, its
// connection and the session as a whole cannot be assigned outside the login and the start-up.
template <class S>
concept AccountSettable = requires(S& s) {
    s.account().gUser = std::string();
};
template <class S>
concept ConnectionSettable = requires(S& s) {
    s.account().gConection.reset();
};
template <class S>
concept LoginCallable = requires(S& s) {
    s.logIn(std::string(), std::string());
};
template <class S>
concept ConnectionCallable = requires(S& s) {
    s.setConnection({}, {});
};
template <class S>
concept WholeAssignable = requires(S& s) {
    s = S{};
};
static_assert(!AccountSettable<GlobalUI::Session> && !ConnectionSettable<GlobalUI::Session>);
static_assert(!LoginCallable<GlobalUI::Session> && !ConnectionCallable<GlobalUI::Session>);
static_assert(!WholeAssignable<GlobalUI::Session>);

const std::string kCluj =
    "1&SJU01---Spitalul Judetean de Urgenta Exemplu|10&SMC02---Spitalul Municipal Exemplu|"
    "11&SPC03---Spitalul de Pediatrie Exemplu|";

class SessionOnDatabase : public test::ScreenSession, public testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        QObject::connect(&GlobalUI::sessionEvents(), &GlobalUI::SessionEvents::configurationChanged, &listener_,
                         [this] { ++told; });
    }

    // Changes the database as another workstation would, outside the program.
    void elsewhere(const std::string& sql) const {
        if (server_) server_->exec(sql);
        else test::execSql(database(), sql);
    }
    std::string panel() const { return mainWindow()->sBar()->panelText(5).toStdString(); }
    static GlobalUI::Configuration moved(GlobalUI::Configuration::Place place) {
        return GlobalUI::Configuration(std::move(place), GlobalUI::session().config().folders());
    }

    int told = 0;

private:
    QObject listener_;
};

TEST_P(SessionOnDatabase, ACountyComesWithItsOwnHospitals) {
    GlobalUI::Session& s = GlobalUI::session();
    EXPECT_EQ(s.lists().gListaSpitale(), kCluj);

    s.setConfiguration(moved({5, "Bihor", 12, "SJB01"}));
    EXPECT_EQ(s.lists().gListaSpitale(), "12&SJB01---Spitalul Judetean Bihor Exemplu|");
    EXPECT_EQ(panel(), "Judetul: Bihor---SJB01");
    EXPECT_EQ(told, 1);

    s.setConfiguration(moved({-1, {}, -1, {}}));
    EXPECT_EQ(s.lists().gListaSpitale(), "");
    EXPECT_EQ(panel(), "Judetul: ---");
    EXPECT_EQ(told, 2);

    s.setConfiguration(moved({13, "Cluj", 1, "SJU01"}));
    EXPECT_EQ(s.lists().gListaSpitale(), kCluj);
    EXPECT_EQ(told, 3);
}

// A hospital added on another workstation is in the list after the cache's refresh; the
// configuration did not change, so no window is told.
TEST_P(SessionOnDatabase, ARefreshShowsAHospitalAddedElsewhereAndTellsNoWindow) {
    elsewhere(
        "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (40, 'SNO04', 'Spitalul Nou', 13)");
    EXPECT_EQ(GlobalUI::session().lists().gListaSpitale(), kCluj);
    GlobalUI::gCache()->RefreshAll();
    EXPECT_NE(GlobalUI::session().lists().gListaSpitale().find("|40&SNO04---Spitalul Nou|"), std::string::npos);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(panel(), "Judetul: Cluj---SJU01");
}

// A list that cannot be read leaves the county, the hospital and their list as they were,
// and tells no window.
TEST_P(SessionOnDatabase, AListThatCannotBeReadChangesNothing) {
    GlobalUI::Session& s = GlobalUI::session();
    const GlobalUI::Configuration before = s.config();
    elsewhere("ALTER TABLE Nom_Spitale RENAME TO Nom_Spitale_x");
    EXPECT_THROW(s.setConfiguration(moved({5, "Bihor", 12, "SJB01"})), com::Error);
    EXPECT_TRUE(s.config() == before);
    EXPECT_EQ(s.lists().gListaSpitale(), kCluj);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(panel(), "Judetul: Cluj---SJU01");
    elsewhere("ALTER TABLE Nom_Spitale_x RENAME TO Nom_Spitale");
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionOnDatabase, allEngines(), engineName);

}  // namespace
