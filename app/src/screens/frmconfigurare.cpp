/*
 * Dialog for setting the configured county, hospital, export folder and backup folder. The
 * constructor builds the grid and calls loadValues, which fills both combos from the session's
 * lists and selects the stored keys. After loading, picking a county refills the hospital combo
 * from that county's list. Renunta puts back the session's values. Accepta refuses to change
 * county or hospital while cost sheets exist for the current pair, then reads every value the
 * session will hold, loads a new configuration, writes Init.xml, and only then installs it in the
 * session. A shared hook is called before each stage of the accept.
 */
#include "screens/frmconfigurare.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "com/error.h"
#include "forms/business.h"
#include "forms/combos.h"
#include "forms/foldertree.h"
#include "forms/hostedcontrol.h"
#include "errors/messages.h"
#include "errors/errors.h"
#include "session/session.h"
#include "session/initfile.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

// Module name given to Trapped by the county click and the Renunta and Accepta handlers, so their
// errors are reported under this dialog.
constexpr const char* kModule = "Configurare parametrii";

// A function-local static, so a single hook serves every dialog. It stays empty until
// setAcceptStepHook sets it.
std::function<void(frmConfigurare::AcceptStep)>& stepHook() {
    static std::function<void(frmConfigurare::AcceptStep)> hook;
    return hook;
}

// Announces the accept stage about to run; with no hook set it does nothing.
void before(frmConfigurare::AcceptStep step) {
    if (stepHook()) stepHook()(step);
}

QLabel* label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

frmConfigurare::frmConfigurare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfigurare"));
    setWindowTitle(QStringLiteral("Configurare parametrii aplicatie"));

    picParam_ = new QFrame(this);
    picParam_->setObjectName(QStringLiteral("picParam"));
    picParam_->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(picParam_);

    cmbJudet_ = HostedControl::create(quillon::my_combo::ProgId, picParam_, QStringLiteral("cmbJudet"));
    cmbSpital_ = HostedControl::create(quillon::my_combo::ProgId, picParam_, QStringLiteral("cmbSpital"));
    cmbJudet_->widget()->setMinimumWidth(360);
    dirExport_ = new FolderTree(picParam_);
    dirExport_->setObjectName(QStringLiteral("dirExport"));
    dirBackup_ = new FolderTree(picParam_);
    dirBackup_->setObjectName(QStringLiteral("dirBackup"));
    for (FolderTree* tree : {dirExport_, dirBackup_}) tree->setMinimumSize(360, 150);

    grid->addWidget(label(QStringLiteral(" Judetul:"), QStringLiteral("Label57"), picParam_), 0, 0);
    grid->addWidget(cmbJudet_->widget(), 0, 1);
    grid->addWidget(label(QStringLiteral(" Spital:"), QStringLiteral("Label5"), picParam_), 1, 0);
    grid->addWidget(cmbSpital_->widget(), 1, 1);
    grid->addWidget(label(QStringLiteral(" Cale catalog export:"), QStringLiteral("Label1"), picParam_), 2, 0,
                    Qt::AlignTop);
    grid->addWidget(dirExport_, 2, 1);
    grid->addWidget(label(QStringLiteral(" Cale catalog backup:"), QStringLiteral("Label3"), picParam_), 3, 0,
                    Qt::AlignTop);
    grid->addWidget(dirBackup_, 3, 1);

    cmdAccepta_ = new QPushButton(QStringLiteral("Accepta"), this);
    cmdAccepta_->setObjectName(QStringLiteral("cmdAccepta"));
    cmdRenunta_ = new QPushButton(QStringLiteral("Renunta"), this);
    cmdRenunta_->setObjectName(QStringLiteral("cmdRenunta"));
    connect(cmdAccepta_, &QPushButton::clicked, this, &frmConfigurare::cmdAccepta_Click);
    connect(cmdRenunta_, &QPushButton::clicked, this, &frmConfigurare::cmdRenunta_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAccepta_);
    buttons->addWidget(cmdRenunta_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picParam_);
    layout->addLayout(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cmbJudet_->widget(), cmbSpital_->widget());
    setTabOrder(cmbSpital_->widget(), dirExport_);
    setTabOrder(dirExport_, dirBackup_);
    setTabOrder(dirBackup_, cmdAccepta_);
    setTabOrder(cmdAccepta_, cmdRenunta_);

    // Any Click that arrives while loadValues fills and selects (loaded_ false) is ignored, so no
    // county lookup runs during loading. Errors from a later refill are reported through Trapped.
    connect(cmbJudet_, &HostedControl::Click, this, [this] {
        if (loaded_) GlobalUI::Trapped(kModule, "cmbJudet_Click", [this] { cmbJudet_Click(); });
    });
    // Filling in the constructor means the dialog opens showing the session's current values.
    loadValues();
    cmbJudet_->widget()->setFocus();
}

frmConfigurare::~frmConfigurare() = default;

// Replaces the hook for every dialog at once.
void frmConfigurare::setAcceptStepHook(std::function<void(AcceptStep)> hook) { stepHook() = std::move(hook); }

void frmConfigurare::showSessionFolders() {
    const GlobalUI::Session& s = GlobalUI::session();
    dirExport_->setPath(QString::fromStdString(s.config().gMyExport()));
    dirBackup_->setPath(QString::fromStdString(s.config().gMyBackup()));
}

// The hospital combo is filled from the session's stored list, not recomputed from the county just
// selected.
void frmConfigurare::loadValues() {
    loaded_ = false;
    const GlobalUI::Session& s = GlobalUI::session();
    showSessionFolders();
    cmbJudet_->asCombo().clear();
    GlobalUI::FillCombo(cmbJudet_->object(), s.lists().gListaJudete());
    selectKeyIfPresent(*cmbJudet_, s.config().gIdJudet());
    cmbSpital_->asCombo().clear();
    GlobalUI::FillCombo(cmbSpital_->object(), s.lists().gListaSpitale());
    selectKeyIfPresent(*cmbSpital_, s.config().gIdSpital());
    loaded_ = true;
}

void frmConfigurare::cmbJudet_Click() {
    // Only an accept changes the session's hospital list.
    const std::string hospitals = hospitalList(cheie(*cmbJudet_));
    // Cleared first so that only the chosen county's hospitals are listed.
    cmbSpital_->asCombo().clear();
    GlobalUI::FillCombo(cmbSpital_->object(), hospitals);
}

// Restores the stored folders and selections and leaves the dialog open.
void frmConfigurare::cmdRenunta_Click() {
    GlobalUI::Trapped(kModule, "Renunta", [this] {
        const GlobalUI::Session& s = GlobalUI::session();
        showSessionFolders();
        selectKeyIfPresent(*cmbJudet_, s.config().gIdJudet());  // its click refills the hospitals
        selectKeyIfPresent(*cmbSpital_, s.config().gIdSpital());
    });
}

void frmConfigurare::cmdAccepta_Click() {
    GlobalUI::Trapped(kModule, "Configurare", [this] {
        GlobalUI::Session& s = GlobalUI::session();
        GlobalUI::Configuration::Place next;
        next.idSpital = cheie(*cmbSpital_);
        // -1 from cheie means no hospital is selected. The accept stops here and nothing is loaded
        // or written.
        if (next.idSpital == -1) {
            showInfo("Spitalul trebuie configurat.");
            return;
        }
        next.idJudet = cheie(*cmbJudet_);

        before(AcceptStep::Sheets);
        // The query uses the stored county and hospital, not the newly selected ones, because it
        // asks whether data already exists under the old pair.
        const com::ComPtr<Velmora_Business::_CostSpital_S> list = newObject<Velmora_Business::_CostSpital>()->LoadList(
            "Where c.IdJudet=" + std::to_string(s.config().gIdJudet()) +
            " And a.IdSpital=" + std::to_string(s.config().gIdSpital()));
        // A null list counts as zero sheets.
        const int32_t count = list ? list->get_Count() : 0;
        // Any existing sheet blocks a change of either key, but keeping the same pair still lets
        // the folders change. For example, with county 3, hospital 12 and five sheets stored,
        // choosing hospital 14 is refused while 3/12 goes on.
        if (count > 0 && (next.idSpital != s.config().gIdSpital() || next.idJudet != s.config().gIdJudet())) {
            showInfo(
                "Modificarea judetului | spitalului nu poate avea loc.\r\n"
                "Exista date introduse pentru vechile valori judet | spital.");
            return;
        }

        // Everything the session will hold is read before the file is written, so that
        // the file and the session never disagree.
        before(AcceptStep::CountyName);
        // A county name or hospital code that is not found becomes an empty string rather than an
        // error.
        next.denJudet = countyName(next.idJudet).value_or(std::string());
        before(AcceptStep::HospitalCode);
        next.codSpital = hospitalCode(next.idSpital).value_or(std::string());
        // A tree with nothing selected keeps its folder as it is stored.
        GlobalUI::Configuration::Folders folders = s.config().folders();
        if (!dirExport_->path().isEmpty()) folders.myExport = dirExport_->path().toStdString();
        if (!dirBackup_->path().isEmpty()) folders.myBackup = dirBackup_->path().toStdString();
        before(AcceptStep::HospitalList);
        // The new configuration is loaded on its own, and the session still holds the old one at
        // this point.
        GlobalUI::LoadedConfiguration loaded = s.load(GlobalUI::Configuration(std::move(next), std::move(folders)));

        before(AcceptStep::WriteInit);
        const GlobalUI::Configuration& written = loaded.configuration();
        // Init.xml in the program folder gets the loaded configuration's values. If writing
        // raises, setConfiguration never runs and the session keeps its old configuration.
        writeInitFile(GlobalUI::programFolder() / "Init.xml",
                      InitUpdate{written.gIdJudet(), written.gIdSpital(), written.gMyExport(), written.gMyBackup()});
        s.setConfiguration(std::move(loaded));

        showInfo("Operatia de configurare s-a efectuat cu succes.");
        // Only this path closes the dialog as accepted; every earlier return leaves it open.
        accept();
    });
}

}  // namespace velmora
