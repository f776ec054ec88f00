/*
 * A login dialog that collects a user from a hosted control and a password from a masked line
 * edit. exec() first takes the single-instance lock and, when it is refused, reports this and
 * returns Rejected without showing the dialog. The two buttons end the dialog through accepta() or
 * renunta(), and each sets continua_ first. GlobalUI::Main reads that flag through Continua()
 * after exec() returns, to decide whether to open the session. Enter in the password field is
 * turned into an extra Tab by eventFilter(), so focus moves to the Accept button.
 */
#include "shell/frmlogin.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/globalui.h"
#include "forms/hostedcontrol.h"
#include "errors/messages.h"
#include "shell/singleinstance.h"
#include "typelib/enter_key.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

// Gives the button an object name as well as a caption, so the button can be found by name as the
// other named widgets of the dialog can.
QPushButton* namedButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    picLogin_ = new QFrame(this);
    picLogin_->setObjectName(QStringLiteral("picLogin"));
    picLogin_->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(picLogin_);

    auto* label57 = new QLabel(QStringLiteral(" Utilizator:"), picLogin_);
    label57->setObjectName(QStringLiteral("Label57"));
    ctlUser_ = HostedControl::create(quillon::control_personal::ProgId, picLogin_, QStringLiteral("ctlUser"));
    ctlUser_->widget()->setMinimumWidth(180);

    auto* label1 = new QLabel(QStringLiteral(" Parola:"), picLogin_);
    label1->setObjectName(QStringLiteral("Label1"));
    txtPassword_ = new QLineEdit(picLogin_);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Routes the password field's events through eventFilter() below, so that Enter there can be
    // turned into a Tab.
    txtPassword_->installEventFilter(this);

    grid->addWidget(label57, 0, 0);
    grid->addWidget(ctlUser_->widget(), 0, 1);
    grid->addWidget(label1, 1, 0);
    grid->addWidget(txtPassword_, 1, 1);

    cmdAccepta_ = namedButton(QStringLiteral("Accepta"), QStringLiteral("cmdAccepta"), this);
    cmdRenunta_ = namedButton(QStringLiteral("Renunta"), QStringLiteral("cmdRenunta"), this);
    connect(cmdAccepta_, &QPushButton::clicked, this, &frmLogin::accepta);
    connect(cmdRenunta_, &QPushButton::clicked, this, &frmLogin::renunta);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAccepta_);
    buttons->addWidget(cmdRenunta_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picLogin_);
    layout->addLayout(buttons);

    // Sets the chain user, password, Accept, Cancel. The Tab that eventFilter posts from the
    // password field therefore lands on cmdAccepta_.
    setTabOrder(ctlUser_->widget(), txtPassword_);
    setTabOrder(txtPassword_, cmdAccepta_);
    setTabOrder(cmdAccepta_, cmdRenunta_);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// When the lock is refused, instanceRefused_ is set and the dialog is never shown. Neither
// accepta() nor renunta() runs, so continua_ keeps whatever value it had before.
int frmLogin::exec() {
    if (!SingleInstance::acquire()) {
        instanceRefused_ = true;
        showInfo(
            "Aplicatia nu permite folosirea mai multor instante ale sale simultan.\r\n"
            "Folositi instanta curenta, sau in cazul in care aceasta este blocata, distrugeti-o din TaskBar si "
            "apoi reveniti.");
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword_ && event->type() == QEvent::KeyPress) {
        // The Tab is posted rather than sent, so it is handled after the Enter has been fully
        // delivered. Returning the base filter's answer leaves the Enter itself unconsumed.
        if (quillon::isEnter(*static_cast<QKeyEvent*>(event))) {
            // Enter moves the focus on as Tab does; the key itself goes on as well.
            QCoreApplication::postEvent(txtPassword_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both fields must be non-empty, or the dialog closes as Rejected after the message; it does not
// stay open for a retry. A user and password that pass this check go to the session's logIn before
// the dialog is accepted.
void frmLogin::accepta() {
    const std::string user = ctlUser_->asEntry().valoare().toString();
    const std::string password = txtPassword_->text().toStdString();
    if (user.empty() || password.empty()) {
        showInfo("Date incomplete cu privire la rularea aplicatiei.");
        continua_ = false;
    } else {
        GlobalUI::session().logIn(user, password);
        continua_ = true;
    }
    done(continua_ ? QDialog::Accepted : QDialog::Rejected);
}

// Clears continua_ so the caller does not open a session.
void frmLogin::renunta() {
    continua_ = false;
    done(QDialog::Rejected);
}

}  // namespace velmora
