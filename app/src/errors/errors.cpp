/*
 * Formats error reports into one labelled message box and runs handlers under a catch that turns
 * any failure into such a box. ShowError builds the text, ShowWindowEventError splits an error's
 * source into module and procedure, and Trapped runs a body and reports whatever it throws,
 * returning whether it finished.
 */
#include "errors/errors.h"

#include <sstream>

#include "errors/messages.h"

namespace GlobalUI {

void ShowError(int32_t number, const std::string& description, const std::string& procedure,
               const std::string& module) {
    std::ostringstream text;
    text << "Numar Eroare: " << number << ".\r\n"
         << "Descriere Eroare: " << description << "\r\n"
         << "Modulul: " << module << "\r\n"
         << "Subrutina/Functia: " << procedure << "\r\n";
    velmora::showMessage({text.str(), velmora::kTitle, velmora::MsgIcon::Critical, velmora::MsgButtons::Ok});
}

void ShowWindowEventError(const com::Error& error) {
    const std::string& source = error.source();
    const auto dash = source.find('-');
    // The split is at the first dash: "frmX-cmd_Click" gives module "frmX" and procedure
    // "cmd_Click". A source with no dash is all module, with a blank procedure.
    if (dash == std::string::npos) ShowError(error.number(), error.description(), "", source);
    else ShowError(error.number(), error.description(), source.substr(dash + 1), source.substr(0, dash));
}

bool Trapped(const std::string& module, const std::string& procedure, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const com::Error& e) {
        ShowError(e.number(), e.description(), procedure, module);
    } catch (const std::exception& e) {
        // Any other exception is first turned into an error number and description attributed to
        // the module.
        const com::Error told = com::errorFrom(e, module);
        ShowError(told.number(), told.description(), procedure, module);
    }
    return false;
}

}  // namespace GlobalUI
