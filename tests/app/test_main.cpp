// The program's tests run on real widgets of the offscreen platform, with the class
// libraries registered in a registry of their own.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "../support/temp_folder.h"
#include "ado/busy_timeout.h"
#include "com/server.h"
#include "forms/keyboard.h"
#include "shell/globalui.h"
#include "shell/singleinstance.h"
#include "workstation.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const test::TempFolder runtime("velmora-app-tests");
    setenv("VELMORA_REGISTRY", (runtime / "registry").c_str(), 1);
    setenv("VELMORA_LOCK_FILE", (runtime / "velmora.lock").c_str(), 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::installWindowsKeyboard(application);
    for (const char* library : {VELMORA_BUSINESS_LIB, VELMORA_QUILLON_LIB}) com::registerLibrary(library);
    // The screens' tests that meet a database held locked on purpose need not wait 5 s each.
    ado::setBusyTimeout(std::chrono::milliseconds(300));
    // A test that needs the program running twice starts this program again as a workstation.
    if (argc > 1 && argv[1] == test::kWorkstationOption) {
        const int status = test::runWorkstation(argc, argv);
        velmora::SingleInstance::release();
        return status;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    GlobalUI::resetSession();
    velmora::SingleInstance::release();
    return result;
}
