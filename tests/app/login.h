#pragma once
// Names the session's account as the user does, through the login form: the session takes
// its account from nothing else.
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "com/variant.h"
#include "forms/hostedcontrol.h"
#include "shell/frmlogin.h"

namespace test {

inline void logInAs(const std::string& user, const std::string& password) {
    velmora::frmLogin login;
    login.ctlUser()->put("Valoare", com::Variant(user));
    login.txtPassword()->setText(QString::fromStdString(password));
    login.cmdAccepta()->click();
}

}  // namespace test
