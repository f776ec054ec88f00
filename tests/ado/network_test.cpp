// Database and workgroup files on a network file system are refused before anything reads or
// writes them: by the connection, the account check, the compaction, the copy and mkdata.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ado/compaction.h"
#include "ado/file_system_kind.h"
#include "com/error.h"
#include "datafolder.h"
#include "fixture.h"
#include "maintenance.h"

namespace {

namespace fs = std::filesystem;

TEST(FileSystemKind, TheNetworkFileSystemsAreNamedAndTheLocalOnesAreNot) {
    EXPECT_EQ(ado::networkKind(0x6969, "nfs4"), "NFS");
    for (const unsigned long smb : {0x517BUL, 0xFF534D42UL, 0xFE534D42UL})
        EXPECT_EQ(ado::networkKind(smb, "cifs"), "SMB/CIFS");
    EXPECT_EQ(ado::networkKind(0x65735546, "fuse.sshfs"), "fuse.sshfs");
    EXPECT_EQ(ado::networkKind(0x65735546, "fuse.rclone"), "fuse.rclone");
    // FUSE over a local disk or folder, and the local kernel file systems.
    EXPECT_EQ(ado::networkKind(0x65735546, "fuseblk"), std::nullopt);
    EXPECT_EQ(ado::networkKind(0x65735546, "fuse.bindfs"), std::nullopt);
    EXPECT_EQ(ado::networkKind(0x65735546, "fuse.sshfsx"), std::nullopt);
    EXPECT_EQ(ado::networkKind(0xEF53, "ext4"), std::nullopt);
    EXPECT_EQ(ado::networkKind(0x01021994, "tmpfs"), std::nullopt);
}

TEST(FileSystemKind, TheMountTypeIsFoundByTheFilesDevice) {
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "98 22 0:52 / /mnt/remote rw,nosuid,nodev,relatime shared:50 master:3 - fuse.sshfs ana@10.0.0.5:/srv "
        "rw,user_id=0\n"
        "99 22 0:53 / /mnt/a\\040b rw - nfs4 server:/export rw\n";
    EXPECT_EQ(ado::mountTypeOf(mountinfo, 0, 52), "fuse.sshfs");
    EXPECT_EQ(ado::mountTypeOf(mountinfo, 0, 53), "nfs4");
    EXPECT_EQ(ado::mountTypeOf(mountinfo, 8, 1), "ext4");
    EXPECT_EQ(ado::mountTypeOf(mountinfo, 0, 5), "");

    // This machine's own table, for a mount every Linux has.
    struct stat status {};
    ASSERT_EQ(::stat("/proc", &status), 0);
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(ado::mountTypeOf(text.str(), major(status.st_dev), minor(status.st_dev)), "proc");
}

TEST(FileSystemKind, TheTestsFoldersAreLocalAndSoIsAFileNotYetMade) {
    const test::TempFolder temp{"ado-fs"};
    EXPECT_EQ(ado::networkFileSystem(temp.path()), std::nullopt);
    EXPECT_EQ(ado::networkFileSystem(temp.path() / "not" / "yet" / "Velmora.mdb"), std::nullopt);
    EXPECT_NO_THROW(ado::refuseNetworkFileSystem(temp.path() / "Velmora.mdb", ado::NetworkFileRole::Database));
}

// Every name in the folder and below it with its size and time of change.
std::vector<std::string> snapshot(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        names.push_back(fs::relative(entry.path(), folder).string() + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string refusalOf(const std::function<void()>& action, int32_t* number = nullptr) {
    try {
        action();
    } catch (const com::Error& e) {
        if (number) *number = e.number();
        return e.description();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The data folder, as if it were on an NFS share.
class OnNetworkShare : public adotest::DataFolder {
protected:
    void SetUp() override {
        adotest::DataFolder::SetUp();
        makeDatabase(true);
        share = folder;
        ado::setFileSystemClassifier([this](const fs::path& path) -> std::optional<std::string> {
            const auto absolute = fs::absolute(path).lexically_normal().string();
            if (absolute.rfind(share.string(), 0) == 0) return "NFS";
            return std::nullopt;
        });
    }
    void TearDown() override {
        ado::setFileSystemClassifier(nullptr);
        adotest::DataFolder::TearDown();
    }
    std::string databaseRefusal(const fs::path& file) const {
        return "Baza de date " + file.string() +
               " se afla pe un sistem de fisiere de retea (NFS), unde nu poate fi folosita in siguranta. Mai multe "
               "statii de lucru folosesc o baza de date pe server: vezi README.";
    }
    fs::path share;
    test::TempFolder local{"ado-local"};
};

TEST_F(OnNetworkShare, TheConnectionTheAccountCheckTheCompactionAndTheCopyRefuseAndTouchNothing) {
    const auto before = snapshot(folder);
    int32_t number = 0;
    // The account check, on the workgroup file, comes first.
    EXPECT_EQ(refusalOf([&] { open(); }, &number),
              "Fisierul de conturi " + workgroupFile.string() +
                  " se afla pe un sistem de fisiere de retea (NFS), unde nu poate fi folosit in siguranta. Mai multe "
                  "statii de lucru folosesc o baza de date pe server: vezi README.");
    EXPECT_EQ(number, ado::errc::NetworkFile);

    // A local workgroup file and a shared database: the database is refused.
    fs::copy_file(workgroupFile, local / "Velmora.mdw");
    auto connection = ado::Connection::create();
    EXPECT_EQ(refusalOf([&] {
                  connection->Open(ado::buildConnectionString(adotest::User, adotest::Password, dataFile.string(),
                                                              (local / "Velmora.mdw").string()));
              }),
              databaseRefusal(dataFile));
    EXPECT_EQ(connection->State(), 0);
    // The report's read-only connection likewise.
    connection->Mode(1);
    EXPECT_EQ(refusalOf([&] {
                  connection->Open(ado::buildConnectionString(adotest::User, adotest::Password, dataFile.string(),
                                                              (local / "Velmora.mdw").string()));
              }),
              databaseRefusal(dataFile));

    EXPECT_FALSE(ado::compactDataFile(dataFile, folder / "Temp.mdb"));
    EXPECT_EQ(refusalOf([&] { ado::copyDatabase(dataFile, local / "copy.mdb"); }), databaseRefusal(dataFile));
    EXPECT_FALSE(fs::exists(local / "copy.mdb"));
    EXPECT_EQ(refusalOf([&] { ado::workgroup::create(folder / "Other.mdw"); }).rfind("Fisierul de conturi ", 0), 0u);
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(OnNetworkShare, MkdataRefusesToMakeOrKeepADataFolderThere) {
    mkdata::DataFolderRequest request;
    request.folder = share / "spital";
    request.hospitalCode = "SJU01";
    request.hospitalName = "Spitalul";
    request.county = "Cluj";
    request.accounts = {"operator"};
    int asked = 0;
    const auto password = [&](const std::string&) {
        ++asked;
        return std::string("pw");
    };
    const auto before = snapshot(folder);
    EXPECT_EQ(refusalOf([&] { mkdata::makeDataFolder(request, password); }),
              databaseRefusal(share / "spital" / "Velmora.mdb"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(refusalOf([&] { mkdata::addPeriods({dataFile, workgroupFile}, 2036); }), databaseRefusal(dataFile));
    EXPECT_NE(refusalOf([&] {
                  mkdata::addAccount({dataFile, workgroupFile}, "ion", password);
              }).find(" (NFS)"),
              std::string::npos);
    EXPECT_EQ(snapshot(folder), before);

    // The same request on a local folder makes it.
    request.folder = local / "spital";
    EXPECT_NO_THROW(mkdata::makeDataFolder(request, password));
}

}  // namespace
