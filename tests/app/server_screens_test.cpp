// The program on a server database: a sheet typed on the screen is stored on the server, a
// connection lost in the middle of a save keeps the typed figures and the next save connects
// again, and the backup from the menu is a database file holding the server's rows.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

#include "../support/rawdb.h"
#include "costsheet_support.h"
#include "forms/hostedcontrol.h"
#include "reports/report.h"
#include "screens/frmcostspital.h"
#include "screens/frmparametrizarerapoarte.h"

namespace {

const std::string kSaved = "Obiectul a fost salvat cu succes!";

class SheetOnEngines : public test::CostSheetSession, public testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        ScreenSession::SetUp();
        openForm("mnuCostSpital");
    }
    // Period 7 of the sample hospital, with figures that keep the sheet's rules.
    void typeSheet() {
        pick("cmbPerioada", 7);
        typeInto("ctlc11_2", "10");
        typeInto("ctlc02_2", "10");
        typeInto("ctlTCP", "10");
    }
    // The stored figure, read outside the program.
    std::string storedTcp() const {
        const std::string sql = "SELECT TCP FROM Velmora_Spital WHERE IdPerioada=7 AND IdSpital=1";
        if (server_) return server_->value(sql).value_or("none");
        const int64_t units = rawdb::rawInt(database(), sql);
        return units < 0 ? "none" : com::Currency::fromUnits(units).toString();
    }
};

TEST_P(SheetOnEngines, ASheetTypedOnTheScreenIsStored) {
    typeSheet();
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(com::Currency::parse(storedTcp()), com::Currency::fromInteger(10));
}

INSTANTIATE_TEST_SUITE_P(Engines, SheetOnEngines, allEngines(), engineName);

class SheetOnServer : public SheetOnEngines {};

TEST_P(SheetOnServer, AConnectionLostInASaveKeepsTheFiguresAndTheNextSaveConnectsAgain) {
    typeSheet();
    // Another session holds the table, so that the save waits inside its transaction; then
    // the server ends the program's session.
    server_->exec("BEGIN; LOCK TABLE Velmora_Spital IN EXCLUSIVE MODE");
    auto killer = testserver::endSessionOnceItWaitsForALock(server_->adminUri(), user_);
    test::click(form->cmdButton(0));
    killer.join();
    server_->exec("ROLLBACK");

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Serverul de baze de date "), std::string::npos) << boxes.shown()[0].text;
    EXPECT_NE(boxes.shown()[0].text.find(" nu poate fi contactat."), std::string::npos) << boxes.shown()[0].text;
    EXPECT_EQ(storedTcp(), "none");
    EXPECT_EQ(shown("ctlTCP"), 10);
    EXPECT_EQ(shown("ctlc02_2"), 10);
    EXPECT_TRUE(dirty());
    ASSERT_TRUE(mainWindow()->isVisible());  // the program goes on

    boxes.clear();
    test::click(form->cmdButton(0));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(com::Currency::parse(storedTcp()), com::Currency::fromInteger(10));
}

TEST_P(SheetOnServer, TheBackupFromTheMenuIsADatabaseFileOfTheServersRows) {
    // The backup folder is the staff group's: the backup is the group's to read, no one else's.
    const gid_t staff = ::geteuid() == 0 ? 54321 : ::getegid();
    ASSERT_EQ(::chown(data.path().c_str(), static_cast<uid_t>(-1), staff), 0);
    ASSERT_EQ(::chmod(data.path().c_str(), 02770), 0);
    typeSheet();
    test::click(form->cmdButton(0));
    boxes.clear();
    QAction* backup = mainWindow()->menuItem(QStringLiteral("mnuBackup"));
    ASSERT_TRUE(backup);
    backup->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Operatia de backup s-a efectuat cu succes."});
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        if (entry.path().filename().string().starts_with("VelmoraBck__")) file = entry.path();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.extension(), ".mdb");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, staff);
    for (const char* table : {"Velmora_Spital", "Velmora_Sectie", "Nom_Spitale", "Nom_Perioade", "Rapoarte"})
        EXPECT_EQ(std::to_string(rawdb::rawInt(file, std::string("SELECT count(*) FROM ") + table)),
                  server_->value(std::string("SELECT count(*) FROM ") + table))
            << table;
    EXPECT_EQ(rawdb::rawInt(file, "SELECT TCP FROM Velmora_Spital WHERE IdPerioada=7 AND IdSpital=1"),
              10 * com::Currency::Scale);
}

INSTANTIATE_TEST_SUITE_P(Server, SheetOnServer, testing::Values(Engine::PostgreSQL), engineName);

// A workstation configured as the README says: MyDataBase names the server, MyFiserDSN keeps
// the template's file name. The reports read the server all the same.
class ReportOnServer : public SheetOnEngines {
protected:
    void SetUp() override {
        install();
        values.MyFiserDSN = test::kDatabase;
        values.MyExport = values.MyBackup = data.path().string();
        configure("13", "1");
        logIn();
        openForm("mnuCostSpital");
    }
};

TEST_P(ReportOnServer, AReportShowsTheServersFiguresWhenMyFiserDSNNamesAFile) {
    typeSheet();
    test::click(form->cmdButton(0));
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{kSaved});
    boxes.clear();
    std::filesystem::create_directories(program / "Rapoarte");
    std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "reports" / "CostSpital.vrpt",
                               program / "Rapoarte" / "CostSpital.vrpt");

    mainWindow()->menuItem(QStringLiteral("mnuRapoarte"))->trigger();
    velmora::frmParametrizareRapoarte* screen = nullptr;
    for (QMdiSubWindow* window : mainWindow()->mdiArea()->subWindowList())
        if (auto* found = qobject_cast<velmora::frmParametrizareRapoarte*>(window->widget())) screen = found;
    ASSERT_NE(screen, nullptr);
    QTreeWidget* tree = screen->trvRaport();
    tree->expandAll();
    QTreeWidgetItem* item = screen->node(QStringLiteral(":3"));
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    velmora::HostedControl* period = velmora::findControl(screen->picParametrii(), QStringLiteral("IdPerioada"));
    ASSERT_NE(period, nullptr);
    period->put("Cheie", com::Variant(int32_t{7}));
    QTest::mouseClick(screen->cmdLansareRaport(), Qt::LeftButton);

    ASSERT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    const std::shared_ptr<reports::Report> report = screen->report();
    ASSERT_TRUE(report);
    const std::vector<std::string> texts = report->pageTexts(1);
    const auto caption = std::find(texts.begin(), texts.end(), "TOTAL cheltuieli de personal");
    ASSERT_NE(caption, texts.end());
    ASSERT_NE(caption + 1, texts.end());
    EXPECT_TRUE(caption[1].starts_with("10")) << caption[1];  // the sheet saved on the server
}

INSTANTIATE_TEST_SUITE_P(Server, ReportOnServer, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
