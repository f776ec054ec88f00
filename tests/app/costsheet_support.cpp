/*
 * Implements the shared helpers of the cost-sheet tests. ConnectedDatabase builds the sample
 * database in its temporary folder and holds the business library's connection open from
 * construction to destruction. chooseInSelection polls with a timer until the selection dialog is
 * visible, then drives it once. CostSheetSession reads values from the open form's controls, its
 * sheet object and the database, and enters values with keystrokes through typeIntoField. openForm
 * must run before the other session members, because they all dereference form.
 */
#include "costsheet_support.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "com/currency.h"
#include "forms/business.h"
#include "forms/frmselect.h"
#include "support.h"

namespace test {

// The database files must exist before Connect. The folder string ends in "/" so that the file
// names can be appended directly.
ConnectedDatabase::ConnectedDatabase() {
    makeDatabase(data_.path());
    connection_ = test::newBusinessObject("Conection");
    const std::string folder = data_.path().string() + "/";
    com::callMethod(*connection_, "Connect",
                    {com::Variant(folder + kDatabase), com::Variant(folder + kWorkgroup), com::Variant(kUser),
                     com::Variant(kPassword), com::Variant(data_.path().string()), com::Variant(int32_t{2})});
}

// The connection closes here, while the temporary folder member is still alive.
ConnectedDatabase::~ConnectedDatabase() { com::callMethod(*connection_, "Disconnect", {}); }

// Every 20 ms the timer scans the top-level widgets until a visible frmSelect exists; if several
// are visible, the last one found is used. The slot captures the raw timer, so the returned owner
// must stay alive until the dialog has been handled.
std::unique_ptr<QTimer> chooseInSelection(int32_t kind, int64_t id) {
    auto watcher = std::make_unique<QTimer>();
    watcher->setInterval(20);
    QTimer* timer = watcher.get();
    QObject::connect(timer, &QTimer::timeout, [timer, kind, id] {
        velmora::frmSelect* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<velmora::frmSelect*>(widget); found && found->isVisible()) dialog = found;
        if (!dialog) return;
        // The timer stops before acting, so the dialog is driven only once, even though the
        // actions below run event loops.
        timer->stop();
        // The search is run first, because the list is read only after it has been filled.
        dialog->cmdCauta_Click();
        QTreeWidget* list = dialog->list(static_cast<velmora::SelectKind>(kind));
        // A row index that is out of range gives a null item from topLevelItem, and the dialog is
        // then rejected instead of left open.
        if (QTreeWidgetItem* item = list->topLevelItem(rowWithId(*list, id))) {
            list->scrollToItem(item);
            doubleClickRow(*list, item);
            return;
        }
        dialog->reject();
    });
    watcher->start();
    return watcher;
}

void CostSheetSession::openForm(const char* menuName) {
    form = open<velmora::CostSheetScreen>(menuName);
    // If the form did not open, the failure message shows the text of the first message box.
    ASSERT_NE(form, nullptr) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
    // Pending events are processed so the form has finished showing before keys are sent to it.
    QCoreApplication::processEvents();
}

int64_t CostSheetSession::shown(const std::string& name) const {
    // Integer division keeps whole units and truncates toward zero, so a stored 12.75 reads as 12.
    return field(name).get("Valoare").toCurrency().units() / com::Currency::Scale;
}

int CostSheetSession::mask() const { return buttonMask(*form); }

bool CostSheetSession::dirty() const { return com::getProperty(*form->object(), "IsDirty").toBool(); }

int32_t CostSheetSession::sheetLong(const char* property) const {
    return com::getProperty(*form->object(), property).toLong();
}

int64_t CostSheetSession::stored(const std::string& table, const std::string& column, const std::string& where) const {
    // The query is joined as plain text: stored("T", "C", "Id=3") runs "SELECT C FROM T WHERE
    // Id=3".
    return storedInt("SELECT " + column + " FROM " + table + " WHERE " + where);
}

void CostSheetSession::pick(const std::string& combo, int32_t key) { pickWithKeys(field(combo), key); }

bool typeIntoField(velmora::CostSheetScreen& form, const std::string& name, const QString& text) {
    QWidget* widget = form.control(name).widget();
    velmora::showPageOf(form.layout(), widget);
    focus(widget);
    // Returning before any key is sent keeps the typed text from landing in whichever widget holds
    // the focus.
    if (!hasFocus(widget)) return false;
    // Home followed by Shift+End selects all the existing text, so the typed text replaces it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
    typeText(text);
    // Leaving the field by Tab is what pushes its value to the object.
    pressKey(Qt::Key_Tab);
    return true;
}

void CostSheetSession::typeInto(const std::string& name, const QString& text) {
    // The field name in the failure message tells which field refused the focus.
    ASSERT_TRUE(typeIntoField(*form, name, text)) << name;
}

void CostSheetSession::reactivate() {
    mainWindow()->activateWindow();
    // The wait makes the next key go to the main window, not to the dialog that just closed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
}

}  // namespace test
