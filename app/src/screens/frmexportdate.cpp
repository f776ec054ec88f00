/*
 * Exports one period's data into a file in a chosen folder and tells the user where the file is.
 * exportFilePath joins the folder with a name built from the county, hospital code, period short
 * name and a timestamp. The constructor shows the configured export folder and fills the period
 * combo. cmdExport_Click checks the period, the folder and the connection, then gives an _Export
 * object the source, destination and period and runs it.
 */
#include "screens/frmexportdate.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ado/error.h"
#include "com/export_name.h"
#include "forms/business.h"
#include "forms/combos.h"
#include "forms/foldertree.h"
#include "forms/hostedcontrol.h"
#include "errors/messages.h"
#include "errors/errors.h"
#include "session/session.h"
#include "typelib/quillon.h"

namespace velmora {

std::filesystem::path exportFilePath(const std::filesystem::path& folder, const std::string& denJudet,
                                     const std::string& codSpital, const std::string& denScurta,
                                     const QDateTime& when) {
    // The date and time are split into day, month, year, hour, minute and second for
    // com::exportFileName, which decides how the name looks.
    const QDate day = when.date();
    const QTime time = when.time();
    return folder /
           com::exportFileName(denJudet, codSpital, denScurta,
                               {day.day(), day.month(), day.year(), time.hour(), time.minute(), time.second()});
}

frmExportDate::frmExportDate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmExportDate"));
    setWindowTitle(QStringLiteral("                Export date intr-un fisier Access 2000 de trimis la ZEMAT"));

    cmbPerioada_ = HostedControl::create(quillon::my_combo::ProgId, this, QStringLiteral("cmbPerioada"));
    dirBox_ = new FolderTree(this);
    dirBox_->setObjectName(QStringLiteral("DirBox"));
    dirBox_->setMinimumSize(560, 260);  // wide enough for the whole caption
    cmdExport_ = new QPushButton(QStringLiteral("Export"), this);
    cmdExport_->setObjectName(QStringLiteral("cmdExport"));
    connect(cmdExport_, &QPushButton::clicked, this, &frmExportDate::cmdExport_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbPerioada_->widget());
    layout->addWidget(dirBox_);
    layout->addWidget(cmdExport_, 0, Qt::AlignRight);
    setTabOrder(cmbPerioada_->widget(), dirBox_);
    setTabOrder(dirBox_, cmdExport_);

    const GlobalUI::Session& s = GlobalUI::session();
    // The configured export folder is the one shown when the form opens.
    dirBox_->setPath(QString::fromStdString(s.config().gMyExport()));
    cmbPerioada_->asCombo().clear();
    GlobalUI::FillCombo(cmbPerioada_->object(), s.lists().gListaPerioade());
    cmbPerioada_->widget()->setFocus();
}

void frmExportDate::cmdExport_Click() {
    GlobalUI::Trapped("Export Date", "Export", [this] {
        const int32_t idPerioada = cheie(*cmbPerioada_);
        // -1 from cheie means no period is selected, and nothing is exported.
        if (idPerioada == -1) {
            showInfo("Nu a fost specificata perioada de selectie date.");
            return;
        }
        const GlobalUI::Session& s = GlobalUI::session();
        // Only into the folder the user sees chosen: never one that stands in for it. One made
        // since it was chosen counts.
        dirBox_->recheck();
        const QString folder = dirBox_->path();
        // An empty path means the chosen folder cannot be used. The message names the chosen path,
        // or the configured folder when nothing was chosen.
        if (folder.isEmpty()) {
            const QString chosen = dirBox_->chosenPath();
            showInfo(ado::text::folderMissing(chosen.isEmpty() ? s.config().gMyExport() : chosen.toStdString()));
            return;
        }
        const std::string denScurta = newObject<Velmora_Business::_Perioada>()->GetDenScurta(idPerioada);
        // The connection is checked before the file name is built. A missing one raises
        // ObjectNotSet, which Trapped reports.
        if (!s.account().gConection)
            com::raise(com::errc::ObjectNotSet, "Export", "Conexiunea la baza de date nu este setata.");

        // One reading of the clock names the file; the message names the same file.
        const std::string target =
            exportFilePath(folder.toStdString(), s.config().gDenJudet(), s.config().gCodSpital(), denScurta, clock_())
                .string();
        const com::ComPtr<Velmora_Business::_Export> exporter = newObject<Velmora_Business::_Export>();
        exporter->put_Sursa(connectionDataSource(*s.account().gConection));
        exporter->put_Destinatie(target);
        exporter->put_IdPerioada(idPerioada);
        // Export also gets the path made from gMyPath and gMyFiserAcces, the connection's user ID
        // and password, and the configured export folder.
        exporter->Export(s.config().gMyPath() + "/" + s.config().gMyFiserAcces(),
                         connectionProperty(*s.account().gConection, "User ID"),
                         connectionProperty(*s.account().gConection, "Password"), s.config().gMyExport());
        // The message repeats target, the same path handed to the exporter.
        showInfo("Operatia de export s-a efectuat cu succes. Fisierul poate fi trimis pe mail din locatia:\r\n" +
                 target);
    });
}

}  // namespace velmora
