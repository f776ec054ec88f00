// The program velmora: starts through GlobalUI::Main and then lives in the main window.
#include <QApplication>

#include <cstdlib>
#include <iostream>

#include "com/application.h"
#include "forms/keyboard.h"
#include "shell/commandline.h"
#include "shell/globalui.h"
#include "shell/frmmain.h"
#include "shell/qttexts.h"

// settleBeforeWindows may return an exit code from the arguments and environment. The program then
// ends before a QApplication exists.
int main(int argc, char* argv[]) {
    if (const auto code = velmora::settleBeforeWindows({argv, static_cast<size_t>(argc)}, std::getenv, com::app::path(),
                                                       std::cout, std::cerr))
        return *code;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(velmora::frmMain::programIcon());
    velmora::installWindowsKeyboard(application);
    velmora::QtTexts qtTexts;
    QApplication::installTranslator(&qtTexts);
    GlobalUI::Main();
    // No main window means the login was cancelled, refused or failed. The program then exits with
    // 0 without running the event loop.
    if (!GlobalUI::gfrmMain()) return 0;
    const int code = QApplication::exec();
    // Deletes any remaining main window and releases the connection before the QApplication goes
    // away.
    GlobalUI::resetSession();
    return code;
}
