/*
 * Fixture code and free helpers that bring the program up for screen tests and drive its widgets.
 * start runs install, configure and logIn in that order: install builds the sample data, and on
 * PostgreSQL also creates a test server and copies the rows into it; configure writes the init
 * file; logIn opens the main window. execStored, storedInt and storedRows query the server when
 * one exists and the SQLite file otherwise, so the tests read the same numbers on either engine.
 * The free helpers send keys and clicks with QTest and run the event loop after each, so effects
 * are visible at once.
 */
#include "screen_session.h"

#include <QPushButton>
#include <QTimer>

#include "../support/rawdb.h"
#include "../support/server_schema.h"
#include "login.h"
#include "shell/globalui.h"

namespace test {

// Export and backup point into the data folder, so nothing is written beside the program.
void ScreenSession::start(const std::string& judet, const std::string& spital, bool withSample) {
    install(withSample);
    values.MyExport = data.path().string();
    values.MyBackup = data.path().string();
    configure(judet, spital);
    logIn();
}

void ScreenSession::install(bool withSample) {
    GlobalUI::resetSession();
    GlobalUI::setProgramFolder(program.path());
    // A restart with another configuration starts from fresh data as well.
    std::filesystem::remove(data / kDatabase);
    // Removing both files before makeDatabase means a repeated install in one test starts from the
    // sample; a missing file is not an error.
    std::filesystem::remove(data / kWorkgroup);
    makeDatabase(data.path(), withSample);
    values.MyPath = data.path().string();
    // The old server goes first. On SQLite server_ stays empty, which is how execStored and
    // storedInt choose the file.
    server_.reset();
    if (currentEngine() == Engine::PostgreSQL) {
        server_ = std::make_unique<testserver::Database>();
        user_ = testserver::makeProgramDatabase(*server_, kUser, kPassword,
                                                std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "schema.sql");
        // The rows come from the SQLite file just built, so the server starts with the same
        // sample.
        testserver::copyRows(data / kDatabase, *server_);
        // Both the database and the DSN value name the server's URI.
        values.MyDataBase = values.MyFiserDSN = server_->uri();
    }
}

void ScreenSession::configure(const std::string& judet, const std::string& spital) {
    values.MyJudet = judet;
    values.MySpital = spital;
    // The whole init text is written again from `values`, so the paths set by install are kept.
    writeText(initFile(), initText(values));
}

void ScreenSession::logIn() {
    logInAs(user_, kPassword);
    GlobalUI::OpenSession();
    velmora::frmMain* window = mainWindow();
    ASSERT_TRUE(window);
    window->activateWindow();
    // The ASSERTs leave logIn early if the main window is missing or never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void ScreenSession::TearDown() {
    if (velmora::frmMain* window = mainWindow()) {
        window->mdiArea()->closeAllSubWindows();
        // The closed subwindows are deleted here, before resetSession, so no screen outlives the
        // session it used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    GlobalUI::resetSession();
    GlobalUI::setProgramFolder({});
    server_.reset();
}

velmora::frmMain* ScreenSession::mainWindow() const { return GlobalUI::gfrmMain().data(); }

void ScreenSession::execStored(const std::string& sql) const {
    if (server_) return server_->exec(sql);
    execSql(database(), sql);
}

int64_t ScreenSession::storedInt(const std::string& sql) const {
    // -1 is the answer when the server gives no value.
    if (!server_) return rawdb::rawInt(database(), sql);
    const auto text = server_->value(sql);
    if (!text) return -1;
    // The server writes money in lei with its decimals.
    return text->find('.') == std::string::npos ? std::stoll(*text) : com::Currency::parse(*text).units();
}

long long ScreenSession::storedRows(const std::string& table) const {
    return storedInt("SELECT count(*) FROM " + table);
}

std::string ScreenSession::moneyLiteral(int64_t units) const {
    // This is the reverse of storedInt's parsing: units written as the server's decimal text, or
    // as a plain integer for SQLite.
    return server_ ? com::Currency::fromUnits(units).toString() : std::to_string(units);
}

void whileLocked(const std::filesystem::path& database, const char* begin, const std::function<void()>& action) {
    rawdb::RawDb other = rawdb::openRaw(database, SQLITE_OPEN_READWRITE);
    rawdb::rawExec(other.get(), begin);
    // The lock lasts while the action runs; `other` is dropped when whileLocked returns.
    action();
}

::testing::AssertionResult isErrorReport(const velmora::MessageRequest& box, const std::string& module,
                                         const std::string& procedure) {
    if (box.icon != velmora::MsgIcon::Critical)
        return ::testing::AssertionFailure() << "not an error box: " << box.text;
    // The report must carry the module and procedure lines, each ended by "\r\n", as the program
    // writes them.
    if (box.text.find("Modulul: " + module + "\r\nSubrutina/Functia: " + procedure + "\r\n") == std::string::npos)
        return ::testing::AssertionFailure() << "not from " << module << "." << procedure << ": " << box.text;
    return ::testing::AssertionSuccess();
}

void focus(QWidget* widget) {
    // After a dialog closed the offscreen platform may leave no window active.
    if (!widget->window()->isActiveWindow()) {
        widget->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(widget->window());
    }
    // TabFocusReason gives the widget the same focus it would get from a Tab key.
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

void typeText(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QCoreApplication::processEvents();  // Enter moves on as Tab once the event loop runs
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
}

void pickWithKeys(velmora::HostedControl& combo, int32_t key) {
    focus(combo.widget());
    const int32_t count = combo.get("ListCount").toLong();
    // The combo is reset to no entry, then Down is pressed up to ListCount times until the key
    // matches. The ASSERT fails if no entry has it.
    combo.put("ListIndex", com::Variant(int16_t{-1}));
    for (int32_t i = 0; i < count && combo.get("Cheie").toLong() != key; ++i) pressKey(Qt::Key_Down);
    ASSERT_EQ(combo.get("Cheie").toLong(), key);
}

bool hasFocus(QWidget* widget) {
    QWidget* focused = QApplication::focusWidget();
    // A focused inner widget also counts, which matters for composite hosted controls.
    return widget && focused && (focused == widget || widget->isAncestorOf(focused));
}

int buttonMask(const velmora::EditScreen& screen) {
    int value = 0;
    // Button i sets bit i+1; for example, buttons 2 and 5 give 8 + 64 = 72.
    for (int i = 0; i < velmora::kButtonCount; ++i)
        if (screen.cmdButton(i)->isEnabled()) value |= 1 << (i + 1);
    return value;
}

int rowWithId(const QTreeWidget& list, int64_t id) {
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0).toLongLong() == id) return i;
    return -1;
}

void doubleClickRow(QTreeWidget& list, QTreeWidgetItem* item) {
    const QPoint at = list.visualItemRect(item).center();
    // A single click first selects the row, then the double click is sent at the same point.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

std::string answerOnScreen(const std::function<void()>& action, const std::function<void(QMessageBox&)>& answer) {
    // Without the scripted handler, the real QMessageBox appears; the handler is put back after
    // the action.
    const velmora::MessageHandler scripted = velmora::setMessageHandler({});
    std::string text;
    QTimer watcher;
    watcher.setInterval(20);
    // The action blocks inside the box's modal loop, so a 20 ms timer polls for the box and
    // answers it from there.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        watcher.stop();
        text = box->text().toStdString();
        answer(*box);
        if (box->isVisible()) box->reject();  // a failed check must not leave it open
    });
    watcher.start();
    action();
    velmora::setMessageHandler(scripted);
    return text;
}

}  // namespace test
