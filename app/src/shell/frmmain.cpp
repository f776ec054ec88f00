/*
 * The program's MDI main window, with its menus driven by two tables. kMenus lists the submenus,
 * and kMenuItems lists each item with either a command or a screen factory. buildMenus() creates
 * the actions and the screens_ entries, and registerScreens() then hands each screen item its
 * factory through setScreen(), which enables that item. When an item is triggered, openScreen()
 * checks that a hospital is configured where the screen needs one. It then runs the screen either
 * as a modal dialog or as a single MDI child, tagged with kScreenProperty. closeEvent() and
 * openModal() both use loadedFormCount() to refuse while child windows are open. mnuBackup_Click()
 * disables the window while the backup runs.
 */
#include "shell/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include <array>
#include <cstdint>
#include <memory>

#include "shell/backup.h"
#include "ado/error.h"
#include "ado/server.h"
#include "forms/business.h"
#include "com/application.h"
#include "com/error.h"
#include "shell/globalui.h"
#include "shell/helpwindow.h"
#include "errors/messages.h"
#include "shell/statusbar.h"
#include "screens/frmconfigurare.h"
#include "screens/frmexportdate.h"
#include "screens/frmparametrizarerapoarte.h"
#include "screens/frmsectii.h"
#include "screens/frmcostsectie.h"
#include "screens/frmcostspital.h"
#include "screens/frmspitale.h"

namespace velmora {
namespace {

// Used both as the window title and as the caption of the help message box.
constexpr const char* kCaption = "PROIECT VELMORA - ATENTIE TOATE SUMELE SUNT EXPRIMATE IN RON";
// A dynamic property that records, on each MDI form, the menu name that opened it.
// openInstanceOf() matches on it to avoid opening a second copy.
constexpr const char* kScreenProperty = "velmoraScreen";

// Restores the window and the mouse pointer however the backup ends.
class BusyWindow {
public:
    // Disabling the window blocks menu input while the work runs on the GUI thread. The busy_ flag
    // makes restore() act only once, so an explicit call followed by the destructor re-enables the
    // window just one time.
    explicit BusyWindow(QWidget* window) : window_(window) {
        window_->setCursor(Qt::WaitCursor);  // this window's pointer only, not the program's
        window_->setEnabled(false);
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;
    ~BusyWindow() { restore(); }
    void restore() {
        if (!busy_) return;
        busy_ = false;
        window_->setEnabled(true);
        window_->unsetCursor();
    }

private:
    QWidget* window_;
    bool busy_ = true;
};

// The menus that hold items, each made when its first item is added.
enum class Menu : uint8_t { Bar, Date, Nomenclatoare, Administrare };

struct MenuInfo {
    Menu menu;
    const char* name;
    const char* caption;
    Menu parent;
};
// buildMenus() indexes this table by the Menu value minus 1, because Bar has no entry here. A
// parent's entry is reached recursively, so the parent is made before its child. For example, the
// first item, mnuSpitale, makes "Date" on the bar and then "Nomenclatoare" inside it.
constexpr std::array<MenuInfo, 3> kMenus{{
    {Menu::Date, "mnuDate", "Date", Menu::Bar},
    {Menu::Nomenclatoare, "mnuNomenclatoare", "Nomenclatoare", Menu::Date},
    {Menu::Administrare, "mnuAdministrare", "Administrare", Menu::Bar},
}};
// Guards the minus-1 indexing used in buildMenus(). Reordering either the enum or the table breaks
// the build instead of attaching items to the wrong menu.
static_assert(kMenus[0].menu == Menu::Date && kMenus[1].menu == Menu::Nomenclatoare &&
              kMenus[2].menu == Menu::Administrare);  // in Menu's order, after the bar

template <class Form>
QWidget* makeScreen(QWidget* parent) {
    return new Form(parent);
}

// Every item of the menus, in the order shown. An item opens a screen (the configuration
// screen as a modal dialog, the others as single-instance MDI children) or runs a command.
struct MenuItem {
    const char* name;
    const char* caption;
    Menu menu;
    // Null for a command item; otherwise it builds the screen's widget.
    QWidget* (*screen)(QWidget* parent);
    // When set, openScreen() refuses while the session's hospital id is -1.
    bool needsHospital;
    // When set, the screen is run through openModal() rather than as an MDI child.
    bool modal;
    void (*command)(frmMain& window);
};
// The order here is the order the items appear within each menu, and the order in which each
// submenu is first created.
constexpr std::array<MenuItem, 10> kMenuItems{{
    {"mnuSpitale", "Spitale", Menu::Nomenclatoare, &makeScreen<frmSpitale>, false, false, nullptr},
    {"mnuSectii", "Sectii spital", Menu::Nomenclatoare, &makeScreen<frmSectii>, true, false, nullptr},
    {"mnuCostSpital", "Velmora la nivel de spital", Menu::Date, &makeScreen<frmCostSpital>, true, false, nullptr},
    {"mnuCostSectie", "Velmora la nivel de sectie", Menu::Date, &makeScreen<frmCostSectie>, true, false, nullptr},
    {"mnuRapoarte", "Rapoarte", Menu::Bar, &makeScreen<frmParametrizareRapoarte>, false, false, nullptr},
    {"mnuConfigurare", "Configurare aplicatie", Menu::Administrare, &makeScreen<frmConfigurare>, false, true, nullptr},
    {"mnuBackup", "Backup", Menu::Administrare, nullptr, false, false, [](frmMain& w) { w.mnuBackup_Click(); }},
    {"mnuExport", "Export", Menu::Administrare, &makeScreen<frmExportDate>, false, false, nullptr},
    {"mnuAjutor", "Ajutor", Menu::Bar, nullptr, false, false, [](frmMain& w) { w.mnuAjutor_Click(); }},
    {"mnuIesire", "Iesire", Menu::Bar, nullptr, false, false, [](frmMain& w) { w.close(); }},
}};

// The three fixed lines, then the cause as the data layer told it (when it did) on its own line.
void reportBackupFailure(int32_t number, const std::string& cause = {}) {
    GlobalUI::ShowError(number,
                        ado::text::withDetail("Eroare la efectuarea operatiei de backup a bazei de date.\r\n"
                                              "Cauza posibila: probleme in retea.\r\n"
                                              "Anuntati va rugam serviciul informatic.",
                                              cause),
                        "Backup", "Backup");
}

}  // namespace

// Draws one pixmap per size so that the icon stays sharp at each of them. For size 48, the corner
// radius is 8 and the letter is 36 pixels high.
QIcon frmMain::programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(programIcon());  // the child windows and dialogs inherit it
    // Qt deletes the window once a close is accepted. The QPointer held by GlobalUI::gfrmMain()
    // then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kCaption));

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea_);

    sBar_ = new StatusPanels(this);
    setStatusBar(sBar_);
    // Must run before registerScreens(), because setScreen() uses at() on screens_ and items_,
    // which buildMenus() fills.
    buildMenus();
    // Ctrl+F4 closes the active child window, as in the Windows programs the users know, also
    // where the platform's own key for it is another.
    const QKeySequence ctrlF4(QKeyCombination(Qt::ControlModifier, Qt::Key_F4));
    // The shortcut is added only where the platform's Close binding lacks Ctrl+F4, so the same key
    // is not bound twice.
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(ctrlF4)) {
        auto* closeChild = new QShortcut(ctrlF4, this);
        connect(closeChild, &QShortcut::activated, mdiArea_, &QMdiArea::closeActiveSubWindow);
    }

    // Panels are numbered from 1: 3 holds the date, 5 the county and hospital, and 6 the user.
    sBar_->setPanelText(3, StatusPanels::formatDate(QDate::currentDate()));
    refreshJudetSpital();
    connect(&GlobalUI::sessionEvents(), &GlobalUI::SessionEvents::configurationChanged, this,
            &frmMain::refreshJudetSpital);
    sBar_->setPanelText(6,
                        QStringLiteral("Utilizator: ") + QString::fromStdString(GlobalUI::session().account().gUser));
    // On a 1024 x 768 screen, the available geometry is smaller than 1100 x 760, so size is
    // reduced to fit, differs from designed, and the window opens maximized.
    const QSize designed(1100, 760);
    QSize size = designed;
    if (const QScreen* display = screen()) size = size.boundedTo(display->availableGeometry().size());
    resize(size);
    // On a screen smaller than the window (1024 x 768) the window manager's title bar and
    // frame would push the status bar off the bottom: the window opens maximized there.
    if (size != designed) setWindowState(windowState() | Qt::WindowMaximized);

    registerScreens(*this);
}

frmMain::~frmMain() = default;

HelpWindow* frmMain::helpWindow() const { return help_; }

// Command items are skipped. They have no screens_ entry, so setScreen() would throw
// std::out_of_range for them.
void frmMain::registerScreens(frmMain& window) {
    for (const MenuItem& item : kMenuItems)
        if (item.screen) window.setScreen(QString::fromLatin1(item.name), item.screen);
}

// Records the action by name for menuItem() and setScreen(). A repeated name would replace the
// earlier entry in items_.
QAction* frmMain::addItem(QWidget* menu, const QString& name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    menu->addAction(action);
    items_[name] = action;
    return action;
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // Indexed by the Menu value, so slot 0, the bar, stays null.
    std::array<QMenu*, kMenus.size() + 1> made{};  // by Menu, the bar's place unused
    // A std::function rather than a plain lambda, because it calls itself to create a parent menu
    // first.
    const std::function<QMenu*(Menu)> menuOf = [&](Menu menu) {
        QMenu*& slot = made[static_cast<size_t>(menu)];
        if (!slot) {
            const MenuInfo& info = kMenus[static_cast<size_t>(menu) - 1];
            const QString caption = QString::fromLatin1(info.caption);
            slot = info.parent == Menu::Bar ? bar->addMenu(caption) : menuOf(info.parent)->addMenu(caption);
            slot->setObjectName(QString::fromLatin1(info.name));
        }
        return slot;
    };
    for (const MenuItem& item : kMenuItems) {
        const QString name = QString::fromLatin1(item.name);
        QWidget* menu = item.menu == Menu::Bar ? static_cast<QWidget*>(bar) : menuOf(item.menu);
        QAction* action = addItem(menu, name, QString::fromLatin1(item.caption));
        if (item.command) {
            // Command items end here and never get a screens_ entry.
            connect(action, &QAction::triggered, this, [this, command = item.command] { command(*this); });
            continue;
        }
        screens_[name] = {{}, item.needsHospital, item.modal};
        action->setEnabled(false);  // until its screen is registered
        connect(action, &QAction::triggered, this, [this, name] { openScreen(name); });
    }
}

// An unknown name, or the name of a command item, throws std::out_of_range from at(). An empty
// factory disables the item again.
void frmMain::setScreen(const QString& menuName, ScreenFactory factory) {
    Screen& screen = screens_.at(menuName);
    screen.factory = std::move(factory);
    items_.at(menuName)->setEnabled(static_cast<bool>(screen.factory));
}

QAction* frmMain::menuItem(const QString& menuName) const {
    const auto found = items_.find(menuName);
    return found == items_.end() ? nullptr : found->second;
}

// An empty county name shows as "---". A configured hospital id appends "---" and its code, so
// "Cluj" with code "CJ01" gives "Judetul: Cluj---CJ01".
QString frmMain::judetSpitalText() {
    const GlobalUI::Configuration& config = GlobalUI::session().config();
    QString text = QStringLiteral("Judetul: ") +
                   (config.gDenJudet().empty() ? QStringLiteral("---") : QString::fromStdString(config.gDenJudet()));
    if (config.gIdSpital() != -1) text += QStringLiteral("---") + QString::fromStdString(config.gCodSpital());
    return text;
}

void frmMain::refreshJudetSpital() { sBar_->setPanelText(5, judetSpitalText()); }

// Starts at 1 for this window itself. With two visible children open, the count is 3.
int frmMain::loadedFormCount() const {
    int count = 1;
    for (const QMdiSubWindow* window : mdiArea_->subWindowList())
        if (!window->isHidden()) ++count;  // a closed child waits hidden for its deletion
    return count;
}

QMdiSubWindow* frmMain::openInstanceOf(const QString& menuName) const {
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden() && window->widget() &&
            window->widget()->property(kScreenProperty).toString() == menuName)
            return window;
    return nullptr;
}

void frmMain::openScreen(const QString& menuName) {
    const Screen& screen = screens_.at(menuName);
    // An item whose factory was never registered is disabled, but it returns here if triggered
    // anyway.
    if (!screen.factory) return;
    if (screen.needsHospital && GlobalUI::session().config().gIdSpital() == -1) {
        showInfo("Spitalul trebuie mai intai configurat.");
        return;
    }
    if (screen.modal) openModal(menuName, screen);
    else openSingleInstance(menuName, screen);
}

void frmMain::openSingleInstance(const QString& menuName, const Screen& screen) {
    if (QMdiSubWindow* open = openInstanceOf(menuName)) {
        activateChild(open->widget());
        return;
    }
    // A screen that fails while loading is reported and never shown half-built.
    GlobalUI::Trapped("frmMain", menuName.toStdString(), [&] {
        std::unique_ptr<QWidget> form(screen.factory(nullptr));
        form->setProperty(kScreenProperty, menuName);
        openChild(std::move(form));
    });
}

// After release(), the sub-window owns the form. WA_DeleteOnClose deletes both when the child is
// closed.
void frmMain::openChild(std::unique_ptr<QWidget> form, QSize size) {
    QWidget* shown = form.get();
    QMdiSubWindow* window = mdiArea_->addSubWindow(form.release());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A form whose minimum and maximum sizes are equal is fixed-size, so it gets title, system
    // menu, minimize and close buttons but no maximize button.
    if (shown->minimumSize() == shown->maximumSize())
        window->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->move(0, 0);
    // The default QSize() is invalid, which leaves the sub-window at the size given by its form.
    if (size.isValid()) window->resize(size);
    shown->show();
    mdiArea_->setActiveSubWindow(window);
}

bool frmMain::activateChild(QWidget* form) {
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (window->widget() != form) continue;
        // A minimized child is restored before it is activated, so the activation can be seen.
        if (window->isMinimized()) window->showNormal();
        mdiArea_->setActiveSubWindow(window);
        return true;
    }
    return false;
}

bool frmMain::closeChild(QWidget* form) {
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (window->widget() != form) continue;
        window->close();
        return true;
    }
    return false;
}

QSize frmMain::childAreaSize() const { return mdiArea_->viewport()->size(); }

// The dialog is parented to this window and deleted by the unique_ptr when exec() returns. A
// factory result that is not a QDialog is destroyed without being shown.
void frmMain::openModal(const QString& menuName, const Screen& screen) {
    if (loadedFormCount() > 1) {
        showInfo("Parametrii necesari rularii aplicatiei se pot modifica doar dupa inchiderea ferestrelor.");
        return;
    }
    GlobalUI::Trapped("frmMain", menuName.toStdString(), [&] {
        std::unique_ptr<QWidget> form(screen.factory(this));
        if (auto* dialog = qobject_cast<QDialog*>(form.get())) dialog->exec();
    });
}

// When the close is refused, the window stays. When it is accepted, the cache and the connection
// are released before WA_DeleteOnClose deletes the window.
void frmMain::closeEvent(QCloseEvent* event) {
    if (loadedFormCount() > 1) {
        showInfo("Aplicatia se poate inchide numai dupa inchiderea tututor ferestrelor sale.");
        event->ignore();
        return;
    }
    event->accept();
    GlobalUI::ReleaseCacheAndConnection();
}

void frmMain::mnuAjutor_Click() {
    const std::string helpFile = com::app::helpFile();
    if (helpFile.empty()) {
        showMessage({"Nu se poate afisa Continutul Ajutorului. Nu este nici un ajutor asociat cu acest proiect.",
                     kCaption, MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    // The help window is created on first use and reused after that. help_ is a QPointer, so if
    // the window has been deleted it reads null and a new one is made.
    if (!help_) help_ = new HelpWindow(this);
    if (!help_->showFile(helpFile)) {
        showMessage({"Fisierul de ajutor nu poate fi deschis: " + helpFile,
                     QApplication::applicationName().toStdString(), MsgIcon::None, MsgButtons::Ok});
    }
}

void frmMain::mnuBackup_Click() {
    // Handles pending events before the window is disabled and the long backup blocks the event
    // loop.
    QCoreApplication::processEvents();
    BusyWindow busy(this);
    try {
        const GlobalUI::Session& s = GlobalUI::session();
        if (!s.account().gConection)
            com::raise(com::errc::ObjectNotSet, "Backup", "Conexiunea la baza de date nu este setata.");
        auto& conection = *s.account().gConection;
        const std::string source = connectionDataSource(conection);
        // A server database is backed up with the connection's User ID and Password. Any other
        // source is backed up as a path into gMyBackup(). Both kinds name the file by the clock_
        // date.
        if (ado::isServerDatabase(source))
            backupDatabase(ado::ServerSource{source, connectionProperty(conection, "User ID"),
                                             connectionProperty(conection, "Password")},
                           s.config().gMyBackup(), clock_().date());
        else backupDatabase(source, s.config().gMyBackup(), clock_().date());
        showInfo("Operatia de backup s-a efectuat cu succes.");
    } catch (const com::Error& e) {
        // Re-enables the window and resets the pointer before the error box appears, so the box
        // does not show over a disabled, busy window.
        busy.restore();
        reportBackupFailure(e.number(), e.description());
    } catch (const std::exception&) {
        busy.restore();
        // Any other exception is reported under a fixed number with no cause line.
        reportBackupFailure(com::errc::PathFileAccessError);
    }
}

}  // namespace velmora
