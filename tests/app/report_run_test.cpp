// A report that runs beside the other screens: while it reads, only "Renunta" (and the
// report screen's own close button) takes input, so a sheet cannot be saved into the
// report's read and never hears that the database is busy; "Renunta" ends a run of heavy
// steps within a second while the windows stay responsive; closing the screen stops the
// run, then closes the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <string>

#include "costsheet_support.h"
#include "screens/frmafisarerapoarte.h"
#include "screens/frmparametrizarerapoarte.h"
#include "shell/globalui.h"

namespace {

using velmora::frmParametrizareRapoarte;

// Each row makes and rewrites a text of 400 000 characters: many seconds in all, in steps
// of a few milliseconds that the engine takes thousands of between its own checks.
constexpr const char* kHeavyReport =
    "<report version=\"1\"><query><![CDATA[WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
    "WHERE x < 100000) SELECT max(length(replace(printf('%.*c', 400000 - x % 7, 'x'), 'x', 'yz'))) AS L FROM "
    "n]]></query>"
    "<detail height=\"300\"><field x=\"0\" y=\"0\" w=\"3000\" h=\"300\" column=\"L\"/></detail></report>";

class ReportRun : public test::CostSheetSession {
protected:
    void SetUp() override {
        install();
        configure("13", "1");
        std::filesystem::create_directories(program / "Rapoarte");
        test::writeText(program / "Rapoarte" / "Greu.vrpt", kHeavyReport);
        test::execSql(database(),
                      "UPDATE Rapoarte SET Locatie = 'Rapoarte\\Greu.vrpt', Parametrii = '' WHERE IdRaport = 8");
        logIn();
    }
    void TearDown() override {
        if (velmora::frmAfisareRapoarte* viewer = velmora::frmAfisareRapoarte::openViewer()) viewer->window()->close();
        ScreenSession::TearDown();
    }

    void openReportScreen() {
        mainWindow()->menuItem(QStringLiteral("mnuRapoarte"))->trigger();
        for (QMdiSubWindow* window : mainWindow()->mdiArea()->subWindowList())
            if (auto* found = qobject_cast<frmParametrizareRapoarte*>(window->widget())) screen = found;
        ASSERT_NE(screen, nullptr);
        screen->trvRaport()->expandAll();
        QTreeWidgetItem* item = screen->node(QStringLiteral(":8"));
        ASSERT_NE(item, nullptr);
        QTreeWidget* tree = screen->trvRaport();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_TRUE(screen->cmdLansareRaport()->isEnabled());
    }

    // Launches the heavy report; `during` runs on the window's own thread, `after` ms into the
    // run. Answers the seconds from `stopAt` (set by `during`) to the end of the launch.
    double launch(int after, const std::function<void()>& during) {
        QTimer::singleShot(after, screen, [&] {
            EXPECT_TRUE(screen->running());
            during();
        });
        QTest::mouseClick(screen->cmdLansareRaport(), Qt::LeftButton);
        return stopAt.isValid() ? static_cast<double>(stopAt.elapsed()) / 1000.0 : 99.0;
    }

    int viewerCount() const {
        int count = 0;
        for (QMdiSubWindow* window : mainWindow()->mdiArea()->subWindowList())
            if (!window->isHidden() && qobject_cast<velmora::frmAfisareRapoarte*>(window->widget())) ++count;
        return count;
    }

    bool toldBusy() const {
        for (const auto& box : boxes.shown())
            if (box.text.find("folosita de alt program") != std::string::npos) return true;
        return false;
    }

    frmParametrizareRapoarte* screen = nullptr;
    QElapsedTimer stopAt;
};

TEST_F(ReportRun, RenuntaEndsARunOfHeavyStepsWithinASecondWhileTheWindowStaysResponsive) {
    openReportScreen();
    // The window's own timer keeps its pace all through the run.
    QElapsedTimer sinceTick;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) longestPause = std::max(longestPause, sinceTick.restart());
        else sinceTick.start();
    });
    ticker.start(20);
    const double stopped = launch(700, [&] {
        // What the user sees meanwhile: the screen says it reads and offers "Renunta".
        EXPECT_TRUE(screen->cmdRenunta()->isVisible());
        bool told = false;
        for (const QLabel* label : screen->findChildren<QLabel*>())
            told = told || (label->isVisible() && label->text() == QStringLiteral("Se citesc datele raportului..."));
        EXPECT_TRUE(told);
        const auto picture = std::filesystem::path(VELMORA_BINARY_DIR) / "report-screen-running.png";
        EXPECT_TRUE(screen->window()->grab().save(QString::fromStdString(picture.string())));
        stopAt.start();
        QTest::mouseClick(screen->cmdRenunta(), Qt::LeftButton);
    });
    ticker.stop();
    EXPECT_LT(stopped, 1.0);
    EXPECT_LT(longestPause, 250);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    EXPECT_EQ(viewerCount(), 0);
    EXPECT_FALSE(screen->running());
    EXPECT_TRUE(screen->cmdLansareRaport()->isEnabled());
}

TEST_F(ReportRun, WhileAReportReadsOnlyRenuntaTakesInputAndNoSheetHearsTheDatabaseIsBusy) {
    openForm("mnuCostSpital");
    pick("cmbPerioada", 7);
    typeInto("ctlc11_2", "10");
    typeInto("ctlc02_2", "10");
    typeInto("ctlTCP", "10");
    QPushButton* save = form->cmdButton(0);
    ASSERT_TRUE(save->isEnabled());
    const auto before = test::rowCount(database(), "Velmora_Spital");
    openReportScreen();
    bool closedMain = true;
    const double stopped = launch(500, [&] {
        // A click on the sheet's "Salveaza", its keys, and closing the program: none is taken.
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(form->window(), Qt::Key_S, Qt::ControlModifier);
        closedMain = mainWindow()->close();
        QTest::qWait(300);
        EXPECT_EQ(test::rowCount(database(), "Velmora_Spital"), before);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
        stopAt.start();
        QTest::mouseClick(screen->cmdRenunta(), Qt::LeftButton);
    });
    EXPECT_LT(stopped, 1.0);
    EXPECT_FALSE(closedMain);
    EXPECT_TRUE(mainWindow()->isVisible());
    EXPECT_FALSE(toldBusy());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    EXPECT_EQ(test::rowCount(database(), "Velmora_Spital"), before);
    // The run over, the sheet saves at once.
    test::click(save);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Obiectul a fost salvat cu succes!"});
    EXPECT_EQ(test::rowCount(database(), "Velmora_Spital"), before + 1);
}

TEST_F(ReportRun, ClosingTheScreenWhileItRunsStopsTheRunThenClosesIt) {
    openReportScreen();
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    ASSERT_NE(frame, nullptr);
    QPointer<frmParametrizareRapoarte> watched = screen;
    const double stopped = launch(500, [&] {
        stopAt.start();
        frame->close();  // as its title bar's close button does
    });
    EXPECT_LT(stopped, 1.0);
    QTest::qWait(100);
    EXPECT_TRUE(!frame || frame->isHidden());
    EXPECT_TRUE(!watched || !watched->isVisible());
    screen = nullptr;
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    EXPECT_EQ(viewerCount(), 0);
}

}  // namespace
