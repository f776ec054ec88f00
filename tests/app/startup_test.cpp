// Start-up on the real libraries: the login form, the configuration file, the connection,
// the list cache and the main window; the backup of the open database; the combo filler on
// the real keyed combo box and the controller's locked fields on real cost sheets.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "ado/file_system_kind.h"
#include "com/application.h"
#include "com/error.h"
#include "com/server.h"
#include "forms/business.h"
#include "forms/cache.h"
#include "forms/formcontroller.h"
#include "screens/costsheet_layout.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/globalui.h"
#include "forms/hostedcontrol.h"
#include "shell/singleinstance.h"
#include "shell/statusbar.h"
#include "screen_session.h"
#include "../support/memory_peak.h"
#include "support.h"
#include "typelib/quillon.h"

namespace {

using velmora::frmLogin;

// The loop polls the event loop through processUntil until a visible frmLogin is among the
// top-level widgets. It returns nullptr when processUntil gives up first. The form is activated,
// and the wait for it to become active lets later keys reach it; the result of that wait is
// ignored.
frmLogin* openLogin() {
    frmLogin* login = nullptr;
    test::processUntil([&login] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<frmLogin*>(widget); found && found->isVisible()) login = found;
        return login != nullptr;
    });
    if (login) {
        login->activateWindow();
        (void)QTest::qWaitForWindowActive(login);
    }
    return login;
}

// Types into the user field as the user would: the keys go to the widget that has the focus.
void typeUser(frmLogin& login, const QString& text) {
    // The focus is set first, and the keys then go to QApplication::focusWidget. This may be a
    // part inside the hosted control rather than the control's own widget. The control's widget is
    // used only when nothing has the focus.
    login.ctlUser()->widget()->setFocus();
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClicks(focused ? focused : login.ctlUser()->widget(), text);
}

// The sample database and an Init.xml naming no county or hospital; each test runs Main.
class StartUp : public test::ScreenSession {
protected:
    // install comes first, and the folders are set in values before configure, because configure
    // writes Init.xml from values. Backups go to a folder of their own, so a count of the files in
    // it counts only backups. "-1" for both ids writes an Init.xml naming no county and no
    // hospital.
    void SetUp() override {
        install();
        values.MyExport = (data / "export").string();
        values.MyBackup = backups.path().string();
        configure("-1", "-1");
    }

    // Runs Main while `onLogin` acts on the login form.
    // The helper lives only as long as this run: when no login is ever shown, it must not
    // fire later inside another run.
    void runMain(const std::function<void(frmLogin&)>& onLogin) {
        // singleShot(0) queues the lambda to run once GlobalUI::Main's event loop processes
        // events, so the login handler runs inside Main. The lambda looks for the form with
        // openLogin and does nothing when none shows.
        QObject run;
        QTimer::singleShot(0, &run, [onLogin] {
            if (frmLogin* login = openLogin()) onLogin(*login);
        });
        // Main performs the whole start-up and returns only when the run ends: after the main
        // window closes, or after a failure or a refused login.
        GlobalUI::Main();
    }
    // This overload is the plain login: it types the name into the user control, types the
    // password, and clicks "Accepta".
    void runMain(const char* user, const char* password) {
        runMain([user, password](frmLogin& login) {
            typeUser(login, QString::fromLatin1(user));
            QTest::keyClicks(login.txtPassword(), QString::fromLatin1(password));
            QTest::mouseClick(login.cmdAccepta(), Qt::LeftButton);
        });
    }

    // A failed start must show exactly one critical box, open no main window and leave no
    // connection held. The box text must begin with "Numar Eroare: <number>." and name GlobalUI's
    // Main as the place of the error.
    void expectStartFailure(int32_t number) {
        runMain(test::kUser, test::kPassword);
        ASSERT_EQ(boxes.shown().size(), 1u);
        const auto& box = boxes.shown()[0];
        EXPECT_EQ(box.icon, velmora::MsgIcon::Critical);
        // rfind with a start position of 0 only matches at the very beginning, so this checks that
        // the text starts with the prefix.
        EXPECT_EQ(box.text.rfind("Numar Eroare: " + std::to_string(number) + ".\r\n", 0), 0u) << box.text;
        EXPECT_NE(box.text.find("\r\nModulul: GlobalUI\r\nSubrutina/Functia: Main\r\n"), std::string::npos);
        // The description is the program's own Romanian text, not the run-time's English one.
        EXPECT_EQ(box.text.find("Descriere Eroare: " + com::standardDescription(number) + "\r\n"), std::string::npos)
            << box.text;
        EXPECT_EQ(mainWindow(), nullptr);
        EXPECT_FALSE(GlobalUI::session().account().gConection);
    }

    test::TempFolder backups;
};

// With nothing configured, the main window still opens. The county, hospital code and hospital
// list are empty, while the county, ward and period lists and the cache are filled from the
// database.
TEST_F(StartUp, NothingConfiguredOpensTheMainWindowWithEmptyCountyAndHospital) {
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
    EXPECT_TRUE(boxes.shown().empty());
    const auto& s = GlobalUI::session();
    EXPECT_EQ(s.account().gUser, "operator");
    EXPECT_EQ(s.account().gPassword, "velmora");
    EXPECT_EQ(s.config().gDenJudet(), "");
    EXPECT_EQ(s.config().gCodSpital(), "");
    EXPECT_EQ(s.lists().gListaSpitale(), "");
    // The lists are "id&text|" entries, so county 13 appears as "13&Cluj|".
    EXPECT_NE(s.lists().gListaJudete().find("13&Cluj|"), std::string::npos);
    EXPECT_FALSE(s.lists().gListaSectii().empty());
    EXPECT_FALSE(s.lists().gListaPerioade().empty());
    ASSERT_TRUE(GlobalUI::gCache());
    EXPECT_GT(com::getProperty(*GlobalUI::gCache()->Judete(), "Count").toLong(), 40);
    EXPECT_TRUE(GlobalUI::gCache()->Rapoarte());
    // The status bar's panel 5 shows the county and the hospital code joined by "---". With
    // neither configured, only the separator is left after the label.
    EXPECT_EQ(mainWindow()->sBar()->panelText(5).toStdString(), "Judetul: ---");
    EXPECT_EQ(mainWindow()->sBar()->panelText(6).toStdString(), "Utilizator: operator");
    EXPECT_EQ(com::app::helpFile(), (program / "Velmora.html").string());
}

// A control's failure inside a window event, which no caller receives (here a handler of
// the host's own that fails on a click), reaches the user once, in the program's error box.
TEST_F(StartUp, ControlFailuresInsideWindowEventsShowTheErrorBox) {
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr);
    ASSERT_TRUE(boxes.shown().empty());
    // The control is created at run time on the main window, outside any screen. The sink raises
    // DivisionByZero with the source "frmTest-ctlTest_Click". The box is expected to split that
    // source at the dash into module and procedure and to show 11 as that error's number.
    velmora::HostedControl* field = velmora::HostedControl::create("Quillon.ControlPersonal", mainWindow(), "ctlTest");
    auto sink = com::make<com::EventSink>();
    sink->on(quillon::control_personal::event::Click,
             [](com::Args) { com::raise(com::errc::DivisionByZero, "frmTest-ctlTest_Click", "Impartire la zero."); });
    // The event connection lasts until the end of the test, so the click below reaches the sink.
    const com::EventConnection connection(field->object(), quillon::control_personal::EventsId, sink);
    // Giving the control a size lets the click land on its inner "txt" line edit. That click fires
    // the control's Click event.
    field->widget()->setGeometry(10, 10, 200, 24);
    QWidget* txt = field->widget()->findChild<QLineEdit*>("txt");
    ASSERT_NE(txt, nullptr);
    QTest::mouseClick(txt, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown()[0].title, "ATENTIE!");
    EXPECT_EQ(boxes.shown()[0].text,
              "Numar Eroare: 11.\r\nDescriere Eroare: Impartire la zero.\r\nModulul: frmTest\r\n"
              "Subrutina/Functia: ctlTest_Click\r\n");
}

TEST_F(StartUp, TheConfiguredHospitalIsLoadedAndShown) {
    // Init.xml is rewritten with county 13 and hospital 1 before the run. SetUp had configured
    // neither.
    configure("13", "1");
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr);
    const auto& s = GlobalUI::session();
    EXPECT_EQ(s.config().gDenJudet(), "Cluj");
    EXPECT_EQ(s.config().gCodSpital(), "SJU01");
    // The hospital list must begin with hospital 1's "id&code---" entry.
    EXPECT_EQ(s.lists().gListaSpitale().rfind("1&SJU01---", 0), 0u);
    EXPECT_EQ(mainWindow()->sBar()->panelText(5).toStdString(), "Judetul: Cluj---SJU01");

    // Unloading the main window releases the cache and the connection.
    QPointer<velmora::frmMain> window = mainWindow();
    window->close();
    // The window is deleted after close returns, so the test pumps events until the QPointer
    // becomes null. Only then are the cache and the connection expected to be released.
    EXPECT_TRUE(test::processUntil([&window] { return window.isNull(); }));
    EXPECT_FALSE(GlobalUI::gCache());
    EXPECT_FALSE(s.account().gConection);
}

TEST_F(StartUp, LeftoversOfCrashedRunsAreRemovedAtStartUpAndNoFileOfTheUsers) {
    // The child exits at once and waitpid reaps it. Its pid then names no running process, so
    // files carrying that pid count as left by a dead run.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process id that is gone
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getpid());
    const std::filesystem::path exports = data / "export";
    std::filesystem::create_directories(exports);
    // Each leftover is named "." + the real file's name + "." + kind + "-" + pid + "-" + counter,
    // sometimes followed by "-journal". All of these carry the dead pid and must be removed.
    const std::vector<std::filesystem::path>
        stale{data / (".Velmora.mdb.compact-" + dead + "-0"),
              exports / (".Velmora_Cluj_SJU01_Ianuarie 2024_03.02.2025_957.mdb.export-" + dead + "-1"),
              exports / (".Velmora_Cluj_SJU01_Ianuarie 2024_03.02.2025_957.mdb.export-" + dead + "-1-journal"),
              backups / (".VelmoraBck__03.02.2025.mdb.copy-" + dead + "-0"),
              program / (".Init.xml.save-" + dead + "-3"),
              program / (".registry.save-" + dead + "-4")};
    // A run that is alive, one that holds its temporary, and the user's own files, whatever
    // their names.
    const std::vector<std::filesystem::path> kept{exports / (".Velmora_x.mdb.export-" + live + "-0"),
                                                  program / (".Init.xml.save-" + dead + "-5"),
                                                  program / "Init.xml.bak",
                                                  program / "Init.xml.backup",
                                                  program / "Init.xml.sample",
                                                  program / "Init.xml.202412",
                                                  program / "Init.xml.orig01",
                                                  program / "Init.xml.a1B2c3",
                                                  data / "Init.xml.z1z2z3",
                                                  data / "Temp.mdb",
                                                  exports / "Temp.mdb"};
    // Every file of both lists gets a known content, so a kept file that was rewritten shows up at
    // the check after the run.
    for (const auto& file : stale) test::writeText(file, "left by a crash");
    for (const auto& file : kept) test::writeText(file, "not a leftover");
    // A rewrite of Init.xml that a run on another machine is making holds its file.
    const int rewriting = ::open((program / (".Init.xml.save-" + dead + "-5")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(rewriting, LOCK_EX | LOCK_NB), 0);
    // A link or a pipe under a leftover's name is neither followed nor waited on.
    const std::filesystem::path precious = data / "precious.txt";
    test::writeText(precious, "precious");
    // Symbolic links under leftover names point to precious.txt. Whatever start-up does with a
    // link, the target's content must stay "precious".
    std::filesystem::create_symlink(precious, backups / (".VelmoraBck__x.mdb.copy-" + dead + "-1"));
    std::filesystem::create_symlink(precious, program / (".Init.xml.save-" + dead + "-6"));
    // A FIFO under a leftover name would block a reader that opens it with no writer on the other
    // end. It must still be a FIFO after the run.
    ASSERT_EQ(::mkfifo((program / (".Init.xml.save-" + dead + "-7")).c_str(), 0600), 0);

    runMain(test::kUser, test::kPassword);
    ::close(rewriting);
    ASSERT_NE(mainWindow(), nullptr) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
    for (const auto& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept) EXPECT_EQ(test::readText(file), "not a leftover") << file;
    EXPECT_EQ(test::readText(precious), "precious");
    EXPECT_TRUE(std::filesystem::is_fifo(program / (".Init.xml.save-" + dead + "-7")));
}

// A county or hospital that Init.xml names but the database does not hold is taken as not
// configured for the run, with one message at start-up; the file stays as it was, and no
// sheet can be entered (hence saved) for that hospital. A hospital of another county is not
// among the configured county's hospitals either: the screens could neither show nor find
// what was saved for it.
TEST_F(StartUp, ACountyOrHospitalMissingFromTheDatabaseStartsUnconfigured) {
    // For each case, idJudet is the county id expected after start-up, and panel is the expected
    // text of status-bar panel 5.
    struct Case {
        const char* judet;
        const char* spital;
        int32_t idJudet;
        const char* panel;
    };
    // The three cases are a hospital id that is missing in county 13, which keeps the county; a
    // missing county 99, which clears both; and hospital 12, which exists but belongs to another
    // county.
    for (const Case& c : {Case{"13", "555", 13, "Judetul: Cluj"}, Case{"99", "1", -1, "Judetul: ---"},
                          Case{"13", "12", 13, "Judetul: Cluj"}}) {
        // The session is reset before each case, so the previous case's county and hospital do not
        // carry into the next run.
        GlobalUI::resetSession();
        boxes.clear();
        configure(c.judet, c.spital);
        // The file's text is kept so the check below can show that the refused configuration was
        // not written back.
        const std::string before = test::readText(program / "Init.xml");
        runMain(test::kUser, test::kPassword);
        ASSERT_NE(mainWindow(), nullptr) << c.spital;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.spital;
        EXPECT_EQ(boxes.shown()[0].text,
                  "Judetul sau spitalul din fisierul de configurare nu exista in baza de date.\r\n"
                  "Configurati aplicatia din meniul Administrare.");
        EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Information);
        EXPECT_EQ(boxes.shown()[0].title, "ATENTIE!");
        const auto& s = GlobalUI::session();
        EXPECT_EQ(s.config().gIdJudet(), c.idJudet);
        EXPECT_EQ(s.config().gIdSpital(), -1);
        EXPECT_EQ(s.config().gCodSpital(), "");
        EXPECT_EQ(mainWindow()->sBar()->panelText(5).toStdString(), c.panel);
        EXPECT_EQ(test::readText(program / "Init.xml"), before);

        // Each menu that works on the configured hospital's data must refuse with the single
        // message and open no window.
        for (const char* menu : {"mnuCostSpital", "mnuCostSectie", "mnuSectii"}) {
            boxes.clear();
            mainWindow()->menuItem(QString::fromLatin1(menu))->trigger();
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Spitalul trebuie mai intai configurat."}) << menu;
            EXPECT_TRUE(mainWindow()->mdiArea()->subWindowList().isEmpty()) << menu;
        }
    }
}

TEST_F(StartUp, AnEmptyPeriodTableStillStarts) {
    // Every period row is deleted straight in the database file before the run, so the period list
    // is read from an empty table.
    test::execSql(data / test::kDatabase, "DELETE FROM Nom_Perioade");
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(GlobalUI::session().lists().gListaPerioade(), "");
    EXPECT_TRUE(boxes.shown().empty());
}

// A wrong password gives one box carrying the connection error and its cause, and then the run
// ends without a main window or a connection.
TEST_F(StartUp, AWrongPasswordIsReportedOnceAndTheRunEnds) {
    runMain(test::kUser, "wrong");
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string& text = boxes.shown()[0].text;
    EXPECT_EQ(text.rfind("Numar Eroare: ", 0), 0u);
    EXPECT_NE(text.find(".\r\nDescriere Eroare: Eroare la conectarea la baza de date (Cale baza incorecta, parola "
                        "gresita, utilizator nepermis).\r\nUtilizatorul sau parola nu sunt corecte.\r\n"
                        "Modulul: GlobalUI\r\nSubrutina/Functia: Main\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(boxes.shown()[0].title, "ATENTIE!");
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_FALSE(GlobalUI::session().account().gConection);
}

// A data folder on a network file system: the login says where and why, and nothing there
// is read or written (no compaction, no journal).
TEST_F(StartUp, ADataFolderOnANetworkFileSystemIsRefusedAtLogin) {
    const std::filesystem::path folder = data.path();
    // The classifier reports every path that starts with the data folder as "fuse.sshfs" and gives
    // nullopt for all other paths. It is reset to nullptr after the run, so later tests use the
    // default classification.
    ado::setFileSystemClassifier([folder](const std::filesystem::path& path) -> std::optional<std::string> {
        if (path.string().rfind(folder.string(), 0) == 0) return "fuse.sshfs";
        return std::nullopt;
    });
    // The database's bytes and a sorted listing of the data folder are taken before the run. Both
    // must be identical afterwards, which shows that no compaction or journal file was made there.
    const auto database = test::readText(data / test::kDatabase);
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = files();
    runMain(test::kUser, test::kPassword);
    ado::setFileSystemClassifier(nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find(
                  "Descriere Eroare: Eroare la conectarea la baza de date (Cale baza incorecta, parola gresita, "
                  "utilizator nepermis).\r\nFisierul de conturi " +
                  (data / test::kWorkgroup).string() +
                  " se afla pe un sistem de fisiere de retea (fuse.sshfs), unde nu poate fi folosit in siguranta. "
                  "Mai multe statii de lucru folosesc o baza de date pe server: vezi README.\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(test::readText(data / test::kDatabase), database);
    EXPECT_EQ(files(), before);
}

TEST_F(StartUp, AHugeConfigurationFileIsRefusedUnread) {
    // Three gigabytes (a sparse file): refused from its size, nothing of it read.
    const auto file = program / "Init.xml";
    test::writeText(file, test::initText(values));
    // The file is extended to three gigabytes without being written. MemoryPeak measures the
    // memory growth during the start, and a growth under 64 MiB shows that the file was not
    // loaded.
    std::filesystem::resize_file(file, 3ull * 1024 * 1024 * 1024);
    const test::MemoryPeak memory;
    expectStartFailure(com::errc::PathFileAccessError);
    EXPECT_LT(memory.growth(), 64u * 1024 * 1024);
    EXPECT_NE(boxes.shown()[0].text.find("Descriere Eroare: Fisierul " + file.string() +
                                         " nu poate fi citit: are mai mult de 65536 de octeti.\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
}

// Each broken configuration must end the start with its own error number: a missing file,
// truncated XML, a missing element, a non-numeric or fractional id, an id too large, and a folder
// in place of the file.
TEST_F(StartUp, ABadConfigurationFileEndsTheRunWithTheErrorBox) {
    std::filesystem::remove(program / "Init.xml");
    expectStartFailure(com::errc::FileNotFound);

    boxes.clear();
    test::writeText(program / "Init.xml", "<Initializare><MyPath>");
    expectStartFailure(com::errc::ObjectNotSet);

    boxes.clear();
    std::string text = test::initText(values);
    // This erases the text from "  <MyFiserAcces>" up to "  <MyFiserDSN>", which removes the
    // MyFiserAcces element that initText writes directly before MyFiserDSN.
    text.erase(text.find("  <MyFiserAcces>"), text.find("  <MyFiserDSN>") - text.find("  <MyFiserAcces>"));
    test::writeText(program / "Init.xml", text);
    expectStartFailure(com::errc::ObjectNotSet);

    boxes.clear();
    configure("treisprezece", "1");
    expectStartFailure(com::errc::TypeMismatch);
    // Neither a fraction nor another way of writing a number stands for an id.
    for (const char* hospital : {"10.4", "&HA", "1e1"}) {
        boxes.clear();
        configure("-1", hospital);
        expectStartFailure(com::errc::TypeMismatch);
    }
    boxes.clear();
    configure("13.6", "-1");
    expectStartFailure(com::errc::TypeMismatch);
    boxes.clear();
    // 4294967297 is 2^32 + 1, more than a 32-bit integer holds, so this id is reported as Overflow
    // rather than TypeMismatch.
    configure("-1", "4294967297");
    expectStartFailure(com::errc::Overflow);

    boxes.clear();
    std::filesystem::remove(program / "Init.xml");
    std::filesystem::create_directory(program / "Init.xml");
    expectStartFailure(com::errc::PathFileAccessError);
    EXPECT_NE(boxes.shown()[0].text.find("Descriere Eroare: Fisierul " + (program / "Init.xml").string() +
                                         " nu poate fi citit: este un folder.\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    // The folder is removed, so the configure below can write Init.xml as a file again.
    std::filesystem::remove(program / "Init.xml");

    boxes.clear();
    // With MyPath pointing at a folder that does not exist, the workgroup file expected inside it
    // is missing. The box names that full path.
    values.MyPath = (data / "elsewhere").string();  // the database is not where the file says
    configure("-1", "-1");
    runMain(test::kUser, test::kPassword);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Descriere Eroare: Eroare la conectarea la baza de date (Cale baza "
                                         "incorecta, parola gresita, utilizator nepermis).\r\nFisierul " +
                                         (data / "elsewhere" / test::kWorkgroup).string() +
                                         " nu exista.\r\nModulul: GlobalUI\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_FALSE(GlobalUI::session().account().gConection);  // the connection that failed is released
}

// Both halves must give the same single message: a user name without a password, then a password
// without a user name. The account's user stays empty.
TEST_F(StartUp, IncompleteLoginEndsTheRunWithItsMessage) {
    runMain([](frmLogin& login) {
        typeUser(login, QStringLiteral("operator"));
        QTest::mouseClick(login.cmdAccepta(), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Date incomplete cu privire la rularea aplicatiei."});
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(GlobalUI::session().account().gUser, "");

    boxes.clear();
    runMain([](frmLogin& login) {
        QTest::keyClicks(login.txtPassword(), QStringLiteral("velmora"));
        QTest::mouseClick(login.cmdAccepta(), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Date incomplete cu privire la rularea aplicatiei."});
}

TEST_F(StartUp, TheLoginTakesNameAndPasswordUntrimmed) {
    std::string user;
    std::string password;
    bool accepted = false;
    runMain([&](frmLogin& login) {
        typeUser(login, QStringLiteral("  "));
        QTest::keyClicks(login.txtPassword(), QStringLiteral(" x "));
        QTest::mouseClick(login.cmdAccepta(), Qt::LeftButton);
        // Continua and the account are read inside the handler, while the run is still in
        // progress, to record what the login passed on before the connection refused it.
        accepted = login.Continua();
        user = GlobalUI::session().account().gUser;
        password = GlobalUI::session().account().gPassword;
    });
    EXPECT_TRUE(accepted);  // blanks count as filled in; the connection then refuses them
    EXPECT_EQ(user, "  ");
    EXPECT_EQ(password, " x ");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Eroare la conectarea la baza de date"), std::string::npos);
}

TEST_F(StartUp, ClosingOrCancellingTheLoginEndsTheRunSilently) {
    // Closing the form and clicking "Renunta" after typing a user name must both end the run
    // without any box.
    runMain([](frmLogin& login) { login.close(); });
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(mainWindow(), nullptr);
    runMain([](frmLogin& login) {
        typeUser(login, QStringLiteral("operator"));
        QTest::mouseClick(login.cmdRenunta(), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(StartUp, EnterInThePasswordMovesOnAndDoesNotAccept) {
    bool stillOpen = false;
    bool focusMoved = false;
    runMain([&](frmLogin& login) {
        typeUser(login, QStringLiteral("operator"));
        login.txtPassword()->setFocus();
        QTest::keyClicks(login.txtPassword(), QStringLiteral("velmora"));
        // Enter in the password field moves the focus instead of accepting. processUntil waits for
        // the focus to leave the field, and the focus must then be on "Accepta" with the form
        // still shown.
        QTest::keyClick(login.txtPassword(), Qt::Key_Return);
        test::processUntil([&login] { return !login.txtPassword()->hasFocus(); });
        stillOpen = login.isVisible();
        focusMoved = login.cmdAccepta()->hasFocus();
        // "Renunta" ends this run quietly, so no main window and no box are expected.
        QTest::mouseClick(login.cmdRenunta(), Qt::LeftButton);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusMoved);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(StartUp, ASecondInstanceIsRefused) {
    // This process's own instance lock is released first, so that the QLockFile at the default
    // path can be taken and stand for another running instance. The lock is dropped after the run.
    velmora::SingleInstance::release();
    QLockFile other(velmora::SingleInstance::defaultLockPath());
    ASSERT_TRUE(other.tryLock(0));
    bool loginShown = false;
    runMain([&loginShown](frmLogin& login) {
        loginShown = true;
        login.close();
    });
    other.unlock();
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{
                  "Aplicatia nu permite folosirea mai multor instante ale sale simultan.\r\n"
                  "Folositi instanta curenta, sau in cazul in care aceasta este blocata, distrugeti-o din TaskBar si "
                  "apoi reveniti."});
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(StartUp, ALockFileThatCannotBeMadeIsReportedNotTakenForASecondInstance) {
    velmora::SingleInstance::release();
    // The previous value of VELMORA_LOCK_FILE is saved and put back after the run. In between, the
    // lock path points into a folder that does not exist, so the lock file cannot be created.
    const QString saved = qEnvironmentVariable("VELMORA_LOCK_FILE");
    const std::string unreachable = (data / "no-such-folder" / "velmora.lock").string();
    qputenv("VELMORA_LOCK_FILE", QByteArray::fromStdString(unreachable));
    bool loginShown = false;
    runMain([&loginShown](frmLogin& login) {
        loginShown = true;
        login.close();
    });
    qputenv("VELMORA_LOCK_FILE", saved.toLocal8Bit());
    EXPECT_FALSE(loginShown);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, velmora::MsgIcon::Critical);
    EXPECT_NE(boxes.shown()[0].text.find("no-such-folder/velmora.lock nu poate fi creat.\r\nModulul: GlobalUI\r\n"
                                         "Subrutina/Functia: Main\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(StartUp, BackupOfTheOpenDatabase) {
    configure("13", "1");
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr);
    // The clock is fixed, so the name of the backup file is known in advance.
    mainWindow()->setClock([] { return QDateTime(QDate(2025, 2, 3), QTime(10, 0)); });
    mainWindow()->mnuBackup_Click();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Operatia de backup s-a efectuat cu succes."});
    const auto target = backups / "VelmoraBck__03.02.2025.mdb";
    ASSERT_TRUE(std::filesystem::exists(target));
    // For each of the four tables, the backup must hold as many rows as the open database.
    for (const char* table : {"Nom_Spitale", "Velmora_Spital", "Velmora_Sectie", "Rapoarte"})
        EXPECT_EQ(test::rowCount(target, table), test::rowCount(data / test::kDatabase, table)) << table;
    EXPECT_TRUE(mainWindow()->isEnabled());

    // A second backup on the same day reuses the same name, so the backup folder still holds one
    // file.
    mainWindow()->mnuBackup_Click();  // the same day again: still one file
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(backups.path())) ++files;
    EXPECT_EQ(files, 1);

    const std::string good = test::readText(target);
    // The backup folder is pointed at a subfolder that does not exist. The failure must show the
    // three fixed lines and the cause, leave the earlier backup's bytes as they were, and leave
    // the window enabled.
    test::reconfigure([&](GlobalUI::Configuration::Place&, GlobalUI::Configuration::Folders& folders) {
        folders.myBackup = (backups / "gone").string();
    });
    boxes.clear();
    mainWindow()->mnuBackup_Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The three lines, then the real cause, naming the missing folder, on a line of its own.
    EXPECT_NE(boxes.shown()[0].text.find("Descriere Eroare: Eroare la efectuarea operatiei de backup a bazei de "
                                         "date.\r\nCauza posibila: probleme in retea.\r\nAnuntati va rugam "
                                         "serviciul informatic.\r\nFolderul " +
                                         (backups / "gone").string() +
                                         " nu exista.\r\nModulul: Backup\r\nSubrutina/Functia: Backup\r\n"),
              std::string::npos)
        << boxes.shown()[0].text;
    EXPECT_TRUE(mainWindow()->isEnabled());
    EXPECT_EQ(test::readText(target), good);
}

TEST(KeyedCombo, FillComboOnTheRealComboBox) {
    QWidget form;
    velmora::HostedControl* combo = velmora::HostedControl::create("Quillon.MyCombo", &form, QStringLiteral("cmb"));
    // FillCombo reads "id&text|" entries, so this string gives two rows. Putting key 7 into Cheie
    // must select the row with the text "B".
    GlobalUI::FillCombo(combo->object(), "5&A|7&B|");
    EXPECT_EQ(combo->get("ListCount").toLong(), 2);
    combo->put("Cheie", com::Variant(int32_t{7}));
    EXPECT_EQ(combo->get("Text").toString(), "B");
    try {
        // The second fill adds "9&C" and then fails on id 5, which the first fill already added.
        // The count of 3 shows that the fill appends rows and that rows added before the failure
        // stay.
        GlobalUI::FillCombo(combo->object(), "9&C|5&D|");
        FAIL() << "a duplicate id was accepted";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.source(), "MyCombo-AddItem");
    }
    EXPECT_EQ(combo->get("ListCount").toLong(), 3);  // the rows before the duplicate stay
}

}  // namespace

namespace {

// An edit form with the controls the controller locks by name, and one it must leave alone.
struct CostSheetForm {
    QWidget form;
    velmora::ButtonBar bar = velmora::createButtonBar(&form);
    velmora::FormController controller;
    // fields is a std::map, so locked() lists names in alphabetical order. The expected vectors
    // below follow that order.
    std::map<std::string, velmora::HostedControl*> fields;

    CostSheetForm() {
        fields["cmbSpital"] = velmora::HostedControl::create("Quillon.MyCombo", &form, QStringLiteral("cmbSpital"));
        for (const char* name : {"ctlc22", "ctlc23", "ctlc24", "ctlc25"})
            fields[name] = velmora::HostedControl::create("Quillon.ControlPersonal", &form, QString::fromLatin1(name));
        QList<QAbstractButton*> buttons;
        for (QPushButton* button : bar.cmdButton) buttons.append(button);
        controller.AttachForm(&form);
        // The form is attached before the buttons are handed to the controller.
        controller.SeteazaButoane(buttons);
    }

    std::vector<std::string> locked() const {
        std::vector<std::string> names;
        for (const auto& [name, control] : fields)
            if (!control->get("Enabled").toBool()) {
                EXPECT_EQ(control->get("BackColor").toLong(), static_cast<int32_t>(0x8000000Fu)) << name;
                names.push_back(name);
            }
        return names;
    }
};

TEST(EditFormController, LocksTheFieldsTheCostSheetComputes) {
    {
        CostSheetForm hospital;
        const auto object = test::newBusinessObject("CostSpital");
        EXPECT_EQ(test::editedClassOf(*object), "CostSpital");
        const velmora::EditedObject sheet(object.query<Velmora_Business::_CostSpital>());
        // The locked list is set before the object is attached and the controller activated. For a
        // hospital sheet, the combo and ctlc23 to ctlc25 are locked, and ctlc22 stays editable.
        hospital.controller.setLockedFields(velmora::lockedControls(Velmora_Business::SheetKind::Hospital));
        hospital.controller.AttachObject(sheet);
        hospital.controller.Activate();
        EXPECT_EQ(hospital.locked(), (std::vector<std::string>{"cmbSpital", "ctlc23", "ctlc24", "ctlc25"}));
        hospital.fields["ctlc24"]->put("Enabled", com::Variant(true));  // any later call locks it again
        // DirtyHandler applies the locked list again, so the control that was re-enabled by hand
        // is locked once more.
        hospital.controller.DirtyHandler(sheet);
        EXPECT_EQ(hospital.locked().size(), 4u);
    }
    {
        CostSheetForm ward;
        const velmora::EditedObject sheet(test::newBusinessObject("CostSectie").query<Velmora_Business::_CostSectie>());
        ward.controller.setLockedFields(velmora::lockedControls(Velmora_Business::SheetKind::Ward));
        ward.controller.AttachObject(sheet);
        ward.controller.Activate();
        // A ward sheet locks only ctlc24 and ctlc25, so the combo and ctlc23 stay enabled.
        EXPECT_EQ(ward.locked(), (std::vector<std::string>{"ctlc24", "ctlc25"}));
    }
    {
        CostSheetForm registerForm;
        const auto hospital = test::newBusinessObject("Spital");
        EXPECT_EQ(test::editedClassOf(*hospital), "Spital");
        // No locked list is set for the hospital register, so no control is locked.
        registerForm.controller.AttachObject(velmora::EditedObject(hospital.query<Velmora_Business::_Spital>()));
        registerForm.controller.Activate();
        EXPECT_TRUE(registerForm.locked().empty());
        EXPECT_EQ(registerForm.controller.ButoaneVisibile(), 72);  // a new, blank hospital
    }
    {
        QWidget bare;  // a cost-sheet form without its total fields: the form hears of it
        velmora::FormController controller;
        controller.AttachForm(&bare);
        controller.setLockedFields(velmora::lockedControls(Velmora_Business::SheetKind::Hospital));
        controller.AttachObject(
            velmora::EditedObject(test::newBusinessObject("CostSpital").query<Velmora_Business::_CostSpital>()));
        // The bare form has none of the controls that the hospital list names, so Activate must
        // throw com::Error.
        EXPECT_THROW(controller.Activate(), com::Error);
    }
}

}  // namespace

namespace {

// The keyboard tests reuse StartUp's setup and its runMain unchanged.
class StartUpKeyboard : public StartUp {};

// Keys go where the focus is, as the user's do.
void press(int key) {
    QWidget* target = QApplication::focusWidget();
    // Nothing is sent when no widget has the focus.
    if (target) QTest::keyClick(target, static_cast<Qt::Key>(key));
}
void type(const QString& text) {
    if (QWidget* target = QApplication::focusWidget()) QTest::keyClicks(target, text);
}
// This returns false when processUntil gives up before the widget takes the focus.
bool waitForFocus(QWidget* widget) {
    return test::processUntil([widget] { return widget->hasFocus(); });
}

TEST_F(StartUpKeyboard, TheLoginWithTheKeyboardAlone) {
    bool reachedAccepta = false;
    runMain([&](frmLogin& login) {
        login.ctlUser()->widget()->setFocus();
        type(QStringLiteral("operator"));
        press(Qt::Key_Return);
        // If the focus never reaches the password field, the handler returns early and the login
        // stays open. The close at the end of the handler is then skipped, so the run does not end
        // from here.
        if (!waitForFocus(login.txtPassword())) return;
        type(QStringLiteral("velmora"));
        press(Qt::Key_Return);
        reachedAccepta = waitForFocus(login.cmdAccepta());
        press(Qt::Key_Return);
        QCoreApplication::processEvents();
        // When Enter on "Accepta" did not accept, the form is closed, so the run ends without a
        // main window and the ASSERT below fails.
        if (login.isVisible()) login.close();  // Enter did not press "Accepta"
    });
    EXPECT_TRUE(reachedAccepta);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(GlobalUI::session().account().gUser, "operator");
}

// Shift+Enter is Enter: in the user control, in the password field and on "Accepta".
// Ctrl+Enter or Alt+Enter is not: the focus stays where it is and nothing is pressed.
TEST_F(StartUpKeyboard, ShiftEnterMovesOnAsEnterAndCtrlOrAltEnterDoesNot) {
    const auto pressWith = [](Qt::KeyboardModifiers modifiers) {
        // Enter is sent with the given modifiers to the focused widget. Three rounds of event
        // processing then let queued focus moves happen before the next check.
        if (QWidget* target = QApplication::focusWidget()) QTest::keyClick(target, Qt::Key_Return, modifiers);
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    };
    bool userKept = false;
    bool passwordKept = false;
    bool reachedAccepta = false;
    bool acceptaKept = false;
    runMain([&](frmLogin& login) {
        // The lambda is invoked at once, so a return inside it skips only the remaining steps. The
        // close below still runs.
        [&] {
            login.ctlUser()->widget()->setFocus();
            type(QStringLiteral("operator"));
            pressWith(Qt::ControlModifier);
            pressWith(Qt::AltModifier);
            userKept = test::hasFocus(login.ctlUser()->widget());
            pressWith(Qt::ShiftModifier);
            if (!waitForFocus(login.txtPassword())) return;
            type(QStringLiteral("velmora"));
            pressWith(Qt::ControlModifier);
            pressWith(Qt::AltModifier);
            passwordKept = login.txtPassword()->hasFocus() && login.isVisible();
            pressWith(Qt::ShiftModifier);
            reachedAccepta = waitForFocus(login.cmdAccepta()) && login.isVisible();
            if (!reachedAccepta) return;
            pressWith(Qt::ControlModifier);
            acceptaKept = login.isVisible();
            // Shift+Enter is pressed on "Accepta" only while the form is still open, and it should
            // accept the login.
            if (acceptaKept) pressWith(Qt::ShiftModifier);
        }();
        if (login.isVisible()) login.close();  // Shift+Enter did not press "Accepta"
    });
    EXPECT_TRUE(userKept);
    EXPECT_TRUE(passwordKept);
    EXPECT_TRUE(reachedAccepta);
    EXPECT_TRUE(acceptaKept);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_EQ(GlobalUI::session().account().gUser, "operator");
    EXPECT_EQ(GlobalUI::session().account().gPassword, "velmora");
}

TEST_F(StartUpKeyboard, EscapeDoesNotEndTheLogin) {
    bool stillOpen = false;
    std::string typed;
    runMain([&](frmLogin& login) {
        login.ctlUser()->widget()->setFocus();
        type(QStringLiteral("oper"));
        // Escape is pressed in the user control, the password field and on "Renunta". The form
        // must stay open, and the user control must still hold the typed "oper".
        press(Qt::Key_Escape);
        login.txtPassword()->setFocus();
        press(Qt::Key_Escape);
        login.cmdRenunta()->setFocus();
        press(Qt::Key_Escape);
        QCoreApplication::processEvents();
        stillOpen = login.isVisible();
        typed = login.ctlUser()->get("Valoare").toString();
        login.close();  // the close box still ends the run, silently
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, "oper");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(StartUpKeyboard, TheBackupBusyPointerIsTheMainWindowsOnly) {
    runMain(test::kUser, test::kPassword);
    ASSERT_NE(mainWindow(), nullptr);
    bool overridden = true;
    Qt::CursorShape windowPointer = Qt::ArrowCursor;
    // The handler runs when the backup's box appears. It records whether an application-wide
    // override cursor is set and the shape of the main window's own cursor at that moment.
    const velmora::MessageHandler previous = velmora::setMessageHandler([&](const velmora::MessageRequest&) {
        overridden = QApplication::overrideCursor() != nullptr;
        windowPointer = mainWindow()->cursor().shape();
        return velmora::MsgAnswer::Ok;
    });
    mainWindow()->mnuBackup_Click();
    // The previous handler is put back right after the backup, so boxes shown later are handled as
    // before.
    velmora::setMessageHandler(previous);
    EXPECT_FALSE(overridden);
    EXPECT_EQ(windowPointer, Qt::WaitCursor);
    EXPECT_EQ(mainWindow()->cursor().shape(), Qt::ArrowCursor);  // restored afterwards
    EXPECT_TRUE(mainWindow()->isEnabled());
}

}  // namespace
