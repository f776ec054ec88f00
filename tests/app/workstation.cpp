/*
 * Runs one workstation process. It logs in through the program's own session, opens the cost-sheet
 * screen from its menu, loads one sheet through the selection dialog and types a figure. It then
 * waits on standard input for "save", saves with a click and reports what happened on standard
 * output. runWorkstation checks the arguments and turns any com::Error or std::exception into one
 * "failed" line with exit status 1. Every line goes out through say, whose std::endl flushes it,
 * so a parent waiting on the pipe sees it at once.
 */
#include "workstation.h"

#include <iostream>
#include <stdexcept>
#include <string>

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "costsheet_support.h"
#include "login.h"
#include "shell/globalui.h"

namespace test {

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

// Replaces "\r\n" before "\n", so a Windows break becomes one "|" and not a leftover "\r" plus
// "|". For example, "a\r\nb\nc" gives "a|b|c".
std::string oneLine(std::string text) {
    for (const std::string_view lineBreak : {"\r\n", "\n"})
        for (size_t at; (at = text.find(lineBreak)) != std::string::npos;) text.replace(at, lineBreak.size(), "|");
    return text;
}

void check(bool holds, const std::string& what) {
    // The text becomes the REASON of the "failed" line that runWorkstation writes.
    if (!holds) throw std::runtime_error(what);
}

void workstation(const std::filesystem::path& program, const std::string& user, int32_t idCost,
                 const std::string& field, const std::string& figure) {
    // Until the save, a box is a failure of the workstation's own: told, never waited on.
    MessageScript boxes;
    GlobalUI::resetSession();
    GlobalUI::setProgramFolder(program);
    logInAs(user, kPassword);
    GlobalUI::OpenSession();
    velmora::frmMain* window = GlobalUI::gfrmMain().data();
    // A refused login leaves no main window, so the first box's text, if any, is the reason.
    check(window != nullptr, "not logged in: " + (boxes.texts().empty() ? "" : oneLine(boxes.texts()[0])));
    window->activateWindow();
    check(QTest::qWaitForWindowActive(window), "the main window is not active");

    QAction* item = window->menuItem(QStringLiteral("mnuCostSpital"));
    check(item && item->isEnabled(), "no cost-sheet menu item");
    item->trigger();
    QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
    auto* form = sub ? qobject_cast<velmora::CostSheetScreen*>(sub->widget()) : nullptr;
    check(form != nullptr, "the cost sheet did not open");
    {
        // The chooser lives only for this block, while the "Cauta..." click runs the selection.
        const auto chooser = chooseInSelection(1, idCost);  // "Cauta...", then the sheet's row
        click(form->cmdButton(2));
    }
    // The offscreen platform leaves no window active after the selection dialog closes.
    window->activateWindow();
    check(QTest::qWaitForWindowActive(window), "the main window is not active again");
    check(com::getProperty(*form->object(), "IdCost").toLong() == idCost, "the sheet was not loaded");
    check(typeIntoField(*form, field, QString::fromStdString(figure)), "the field took no focus");
    check(boxes.texts().empty(), "a box showed: " + (boxes.texts().empty() ? "" : oneLine(boxes.texts()[0])));
    say("loaded");

    std::string order;
    // Blocks until the parent writes a line; end of input or any other line fails.
    check(std::getline(std::cin, order) && order == "save", "not told to save");
    // The box shows on the screen, as the user meets it, and is answered with Enter.
    const std::string text = answerOnScreen([&] { click(form->cmdButton(0)); },
                                            [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    say("box " + oneLine(text));
    // Whole currency units: units() divided by Scale, so a cell holding 55 prints "shown 55".
    say("shown " + std::to_string(form->control(field).get("Valoare").toCurrency().units() / com::Currency::Scale));
    say(std::string("dirty ") + (com::getProperty(*form->object(), "IsDirty").toBool() ? "1" : "0"));
    window->mdiArea()->closeAllSubWindows();
    GlobalUI::resetSession();
    say("end");
}

}  // namespace

int runWorkstation(int argc, char** argv) {
    try {
        // argv[0] is the program and argv[1] is kWorkstationOption, then five values, so exactly
        // 7.
        check(argc == 7, "usage: --workstation PROGRAM USER IDCOST FIELD FIGURE");
        // std::stol throws on a non-number, which is caught below as a std::exception.
        workstation(argv[2], argv[3], static_cast<int32_t>(std::stol(argv[4])), argv[5], argv[6]);
        return 0;
    } catch (const com::Error& e) {
        say("failed " + oneLine(e.description()));
    } catch (const std::exception& e) {
        say(std::string("failed ") + oneLine(e.what()));
    }
    return 1;
}

}  // namespace test
