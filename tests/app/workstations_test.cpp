// Two workstations of the program on one server database, each a process of its own logged
// in as another account: both load one cost sheet on the screen and type a figure; the one
// that saves first stores it, the other is refused with the changed-elsewhere text and keeps
// what it typed, and nothing stored is lost.
#include <gtest/gtest.h>

#include <QProcess>

#include "../support/server_schema.h"
#include "screen_session.h"
#include "workstation.h"

namespace {

// One workstation process and its lines (see workstation.h).
class Workstation {
public:
    Workstation(const std::filesystem::path& program, const std::string& user, int64_t idCost, const std::string& field,
                const std::string& figure) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QString::fromUtf8(test::kWorkstationOption.data(), test::kWorkstationOption.size()),
                        QString::fromStdString(program.string()), QString::fromStdString(user), QString::number(idCost),
                        QString::fromStdString(field), QString::fromStdString(figure)});
    }
    ~Workstation() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    // The next line it writes ("" when it writes none within the bound).
    std::string line() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(60000)) return {};
        return process_.readLine().trimmed().toStdString();
    }
    void tell(const char* order) {
        process_.write(QByteArray(order) + '\n');
        process_.waitForBytesWritten(10000);
    }
    // Its lines up to "end", then its exit status (-1 when it did not end).
    std::vector<std::string> rest() {
        std::vector<std::string> lines;
        for (std::string next = line(); !next.empty() && next != "end"; next = line()) lines.push_back(next);
        return lines;
    }
    int exitStatus() {
        if (!process_.waitForFinished(30000) || process_.exitStatus() != QProcess::NormalExit) return -1;
        return process_.exitCode();
    }

private:
    QProcess process_;
};

const std::string kChangedElsewhere =
    "Descriere Eroare: Fisa a fost modificata de alt utilizator dupa ce a fost incarcata. Notati modificarile, "
    "apasati Renunta, apoi incarcati fisa cu Cauta... si refaceti modificarile.|";

class TwoWorkstations : public test::ScreenSession, public testing::WithParamInterface<Engine> {};

TEST_P(TwoWorkstations, TheSecondSaveOfOneSheetIsRefusedKeepsItsFigureAndTheFirstIsStored) {
    const std::string sheet = "IdPerioada=2 AND IdSpital=1";
    const int64_t idCost = std::stoll(server_->value("SELECT IdCost FROM Velmora_Spital WHERE " + sheet).value());
    const std::string before = server_->value("SELECT c24_01 FROM Velmora_Spital WHERE " + sheet).value();
    const std::string other = testserver::makeProgramLogin(*server_, "other", test::kPassword);
    // Each workstation a program folder of its own, configured as this one.
    test::TempFolder programs[2];
    for (const auto& folder : programs) test::writeText(folder / "Init.xml", test::initText(values));

    Workstation first(programs[0].path(), user_, idCost, "ctlc22", "55");
    Workstation second(programs[1].path(), other, idCost, "ctlc22", "66");
    // Both have the sheet on the screen before either saves.
    ASSERT_EQ(first.line(), "loaded");
    ASSERT_EQ(second.line(), "loaded");

    first.tell("save");
    EXPECT_EQ(first.rest(), (std::vector<std::string>{"box Obiectul a fost salvat cu succes!", "shown 55", "dirty 0"}));
    EXPECT_EQ(first.exitStatus(), 0);
    second.tell("save");
    const auto answer = second.rest();
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_NE(answer[0].find(kChangedElsewhere), std::string::npos) << answer[0];
    EXPECT_NE(answer[0].find("Modulul: frmCostSpital|Subrutina/Functia: cmdButton_Click|"), std::string::npos)
        << answer[0];
    EXPECT_EQ(answer[1], "shown 66");  // the typed figure stays in its cell
    EXPECT_EQ(answer[2], "dirty 1");
    EXPECT_EQ(second.exitStatus(), 0);

    // The stored sheet holds the first one's figure, and what neither typed is as it was.
    EXPECT_EQ(server_->value("SELECT c22 FROM Velmora_Spital WHERE " + sheet), "55.0000");
    EXPECT_EQ(server_->value("SELECT c24_01 FROM Velmora_Spital WHERE " + sheet), before);
    EXPECT_EQ(server_->value("SELECT count(*) FROM Velmora_Spital WHERE " + sheet), "1");
}

INSTANTIATE_TEST_SUITE_P(Server, TwoWorkstations, testing::Values(Engine::PostgreSQL), engineName);

}  // namespace
