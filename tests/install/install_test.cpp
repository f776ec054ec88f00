// The program folder that `cmake --install BUILD --prefix DIR` makes in DIR/bin: every file
// the program needs beside it, the two class libraries registered there in the registry's
// own format, created by ProgID from there, and the program's libraries found beside it.
#include <gtest/gtest.h>

#include <link.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "com/server.h"
#include "shell/frmmain.h"

namespace {

namespace fs = std::filesystem;

// Checks what installing the build tree leaves under a fresh temporary prefix. SetUp runs cmake
// --install into that prefix, so each test works on its own installation. The helpers read files,
// run processes with a time limit and list the shared objects this process has loaded. The tests
// compare installed files with the source data, read ldd output, create objects through the
// installed registry, install again over a user's edits, and run the installed tools and program.
// A failed check prints the captured output of the process behind it.
std::string readText(const fs::path& file) {
    // Binary mode keeps the bytes as they are, so files compare exactly. A file that is missing
    // reads as an empty string, which fails a comparison with non-empty source data instead of
    // throwing.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program to its end: whether it ended well, and what it wrote.
std::pair<bool, std::string> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merging puts standard error into the same text, so a failure message shows everything the
    // process wrote.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Two minutes at most. A process still running then counts as failed, and readAll returns only
    // what it had written so far.
    const bool ended = process.waitForFinished(120000);
    const std::string output = process.readAll().toStdString();
    // Success needs all three: the process finished in time, did not crash and exited with code
    // zero. The output is returned either way, for the failure message.
    return {ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

// The files of the shared objects loaded in this process.
std::vector<fs::path> loadedLibraries() {
    std::vector<fs::path> files;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The entry for the main program has an empty name and is skipped, so only objects
            // with a file remain.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<fs::path>*>(out)->emplace_back(info->dlpi_name);
            // Returning zero lets dl_iterate_phdr go on to the next loaded object, so every one is
            // visited.
            return 0;
        },
        &files);
    return files;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefix.isValid());
        // A fatal failure in install() during SetUp makes GoogleTest skip the test body. When a
        // test calls install() again, such a failure only returns from install().
        install();
    }
    void install() {
        // The cmake program and the build tree come from the VELMORA_CMAKE and VELMORA_BINARY_DIR
        // macros, and the prefix is this test's own temporary directory.
        const auto [ok, output] = run(VELMORA_CMAKE, {"--install", VELMORA_BINARY_DIR, "--prefix", prefix.path()});
        ASSERT_TRUE(ok) << output;
    }

    QTemporaryDir prefix;
    // This member depends on prefix, which is declared above it and so is built first; swapping
    // the two would read the path of a directory not yet made.
    fs::path folder = fs::path(prefix.path().toStdString()) / "bin";
};

TEST_F(Install, MakesTheWholeProgramFolderWhoseProgramFindsItsLibrariesThere) {
    for (const char* name : {"velmora", "regsvr", "libvelmora_com.so", "libvelmora_ado.so", "libVelmora_Business.so",
                             "libQuillon.so", "Velmora.html", "icon2.bmp", "registry"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    // Counting the reports keeps an empty reports folder from passing without a single comparison.
    int reports = 0;
    for (const auto& report : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "data" / "reports")) {
        EXPECT_EQ(readText(folder / "Rapoarte" / report.path().filename()), readText(report.path()))
            << report.path().filename();
        ++reports;
    }
    EXPECT_GT(reports, 0);
    // The configuration template; the program's own Init.xml is left to the user.
    EXPECT_EQ(readText(folder / "Init.xml.template"), readText(fs::path(VELMORA_SOURCE_DIR) / "data" / "Init.xml"));
    // No Init.xml is installed, so an installation cannot overwrite a user's own configuration;
    // the reinstall test below relies on this.
    EXPECT_FALSE(fs::exists(folder / "Init.xml"));

    // The program and the class libraries take the object and data layers from beside them.
    for (const char* binary : {"velmora", "regsvr", "libVelmora_Business.so", "libQuillon.so"}) {
        const auto [ok, output] = run("ldd", {QString::fromStdString((folder / binary).string())});
        ASSERT_TRUE(ok) << output;
        // ldd writes "not found" for each needed library it cannot resolve.
        EXPECT_EQ(output.find("not found"), std::string::npos) << binary << "\n" << output;
        // This requires libvelmora_com.so to resolve to the installed folder, and not to the build
        // tree.
        EXPECT_NE(output.find("libvelmora_com.so => " + (folder / "libvelmora_com.so").string()), std::string::npos)
            << binary << "\n"
            << output;
    }
}

TEST_F(Install, RegistersBothLibrariesThereAndTheirClassesLoadFromThere) {
    // Every class the build registered, each under the installed copy of its library.
    const com::Registry installed(folder / "registry", true);
    const com::Registry built(VELMORA_BUILD_REGISTRY, true);
    std::set<std::string> libraries;
    // Equal counts mean the installed registry holds no more entries than the build's; the loop
    // then matches each built entry by its ProgID.
    ASSERT_EQ(installed.entries().size(), built.entries().size());
    for (const auto& entry : built.entries()) {
        const auto copy = installed.byProgId(entry.progId);
        ASSERT_TRUE(copy) << entry.progId;
        EXPECT_EQ(copy->clsid, entry.clsid) << entry.progId;
        // Only the file name is kept from the built path, so each installed entry must point at
        // the copy in the program folder.
        EXPECT_EQ(copy->library, folder / entry.library.filename()) << entry.progId;
        libraries.insert(entry.library.filename().string());
    }
    // The set merges classes that come from the same library, so exactly these two library files
    // may remain.
    EXPECT_EQ(libraries, (std::set<std::string>{"libQuillon.so", "libVelmora_Business.so"}));

    // Created by ProgID through that registry, from the installed files.
    ASSERT_EQ(::setenv("VELMORA_REGISTRY", (folder / "registry").c_str(), 1), 0);
    const auto conection = com::CreateObject("Velmora_Business.Conection");
    const auto combo = com::CreateObject("Quillon.MyCombo");
    ::unsetenv("VELMORA_REGISTRY");
    EXPECT_TRUE(conection);
    EXPECT_TRUE(combo);
    // Read after both objects exist. Each library must appear exactly once and, once links are
    // resolved, be the installed file; a build-tree copy loaded as well would show as a second
    // copy or as another path.
    const auto loaded = loadedLibraries();
    for (const char* library : {"libVelmora_Business.so", "libQuillon.so"}) {
        int copies = 0;
        for (const auto& file : loaded)
            if (file.filename() == library) {
                EXPECT_EQ(fs::canonical(file), fs::canonical(folder / library));
                ++copies;
            }
        EXPECT_EQ(copies, 1) << library;
    }
}

TEST_F(Install, InstallingAgainKeepsTheRegistryAndTheUsersConfiguration) {
    const std::string registry = readText(folder / "registry");
    ASSERT_FALSE(registry.empty());
    { std::ofstream(folder / "Init.xml") << "<Initializare><MyPath>/srv/velmora</MyPath></Initializare>"; }
    install();
    // The registry must come through the second install byte for byte.
    EXPECT_EQ(readText(folder / "registry"), registry);
    EXPECT_EQ(readText(folder / "Init.xml"), "<Initializare><MyPath>/srv/velmora</MyPath></Initializare>");
}

// The files of an installation besides the program folder, relative to the prefix.
std::set<std::string> filesBelow(const fs::path& prefix) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.is_regular_file() && entry.path().filename() != "registry.lock")
            files.insert(fs::relative(entry.path(), prefix).string());
    return files;
}

TEST_F(Install, AddsTheDataFolderToolWithItsDataTheDesktopEntryAndTheIcon) {
    const fs::path root = prefix.path().toStdString();
    const fs::path source = VELMORA_SOURCE_DIR;
    EXPECT_TRUE(fs::is_regular_file(folder / "mkdata"));
    for (const char* script :
         {"schema.sql", "judete.sql", "sectii.sql", "perioade.sql", "informatii.sql", "rapoarte.sql"})
        EXPECT_EQ(readText(root / "share" / "velmora" / script), readText(source / "data" / script)) << script;
    EXPECT_FALSE(fs::exists(root / "share" / "velmora" / "sample.sql"));

    // The entry starts the installed program and shows the picture its windows show.
    const std::string entry = readText(root / "share" / "applications" / "velmora.desktop");
    const fs::path icon = root / "share" / "icons" / "hicolor" / "48x48" / "apps" / "velmora.png";
    // The leading and trailing newlines make Exec a whole line of its own, holding the quoted
    // absolute path of the installed program.
    EXPECT_NE(entry.find("\nExec=\"" + (folder / "velmora").string() + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + icon.string() + "\n"), std::string::npos) << entry;
    // rfind starting at position 0 finds the header only at the very start, so the entry must
    // begin with these three lines.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\nName=Velmora\n", 0), 0u) << entry;
    const QImage picture(QString::fromStdString(icon.string()));
    ASSERT_EQ(picture.size(), QSize(48, 48));
    // Both images are turned into ARGB32, so the same pixels stored in different formats still
    // compare equal.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
              velmora::frmMain::programIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32));

    // The installed tool finds the installed data by itself.
    const fs::path hospital = root / "spital";
    const auto [made, output] =
        run("sh", {"-c", QString::fromStdString("printf 'pw\\n' | '" + (folder / "mkdata").string() + "' create '" +
                                                hospital.string() +
                                                "' --code SJU01 --name Spitalul --county Cluj "
                                                "--account operator")});
    ASSERT_TRUE(made) << output;
    // Since the output channels are merged, any extra warning on standard error also fails this
    // exact match.
    EXPECT_EQ(output, "IdJudet 13\nIdSpital 1\n");
    fs::remove_all(hospital);

    // A staged install holds the same files (the registry aside, made once in place).
    QTemporaryDir stage;
    const auto [staged, log] = run("sh", {"-c", "DESTDIR='" + stage.path() + "' '" VELMORA_CMAKE "' --install '" +
                                                    VELMORA_BINARY_DIR "' --prefix '" + prefix.path() + "'"});
    ASSERT_TRUE(staged) << log;
    auto installed = filesBelow(root);
    installed.erase("bin/registry");
    EXPECT_EQ(filesBelow(fs::path(stage.path().toStdString()) / fs::relative(root, "/")), installed);
}

}  // namespace

namespace {

// Runs an installed program without a display: its exit code and what it wrote to each channel.
struct Ended {
    // Stays -1 when the program crashes or does not finish in time.
    int code = -1;
    std::string out, err;
};
Ended runWithoutDisplay(const fs::path& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed as well: main sets it to offscreen in this process, and the child
    // would otherwise inherit it through systemEnvironment and start without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program.string()), arguments);
    // On timeout the default Ended is returned: code -1 and no output.
    if (!process.waitForFinished(60000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST_F(Install, TheProgramGivesItsUsageAndRefusesToStartWithoutADisplayInOneLine) {
    const fs::path readme = fs::path(prefix.path().toStdString()) / "share" / "doc" / "velmora" / "README.md";
    EXPECT_EQ(readText(readme), readText(fs::path(VELMORA_SOURCE_DIR) / "README.md"));
    for (const char* option : {"--help", "-h"}) {
        const Ended help = runWithoutDisplay(folder / "velmora", {option});
        EXPECT_EQ(help.code, 0) << option;
        // The usage line points at the installed README, whose path depends on the prefix.
        EXPECT_EQ(help.out,
                  "Utilizare: velmora (fara argumente, din sesiunea grafica); documentatia: " + readme.string() + "\n");
        EXPECT_EQ(help.err, "");
    }
    const Ended refused = runWithoutDisplay(folder / "velmora", {});
    // Exit code 1, nothing on standard output, and one line on standard error.
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "velmora: nu exista un ecran grafic (DISPLAY nu este setat); porniti programul din sesiunea grafica.\n");
}

}  // namespace
