/*
 * Helpers shared by the report tests. SampleData builds a file database with mkdata from the
 * schema and data scripts, and can add a second hospital whose amounts are twice the first's.
 * SmallFileSystem mounts a tmpfs of a chosen size that a test can fill up or remount read-only.
 * The PDF helpers run pdftotext and parse its bounding-box HTML into words per page. open and
 * setValue prepare a report on that database, and the text helpers find captions and parse shown
 * amounts.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "mkdata.h"
#include "typelib/business/AmountCatalogue.h"

namespace rtest {

// The four reference scripts always load in this order; sample.sql is appended last, and only when
// withSample is set.
SampleData::SampleData(bool withSample) : folder_("velmora-reports") {
    const std::filesystem::path data = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";
    test::MkdataRun run{.database = database(),
                        .workgroup = workgroup(),
                        .schema = data / "schema.sql",
                        .account = "operator",
                        .password = "velmora"};
    for (const char* file : {"judete.sql", "sectii.sql", "perioade.sql", "informatii.sql"})
        run.data.push_back(data / file);
    if (withSample) run.data.push_back(data / "sample.sql");
    test::runMkdata(VELMORA_MKDATA, run);
}

// Builds two column lists from the amount catalogue: for amounts A and B, amounts is "A, B" and
// doubled is "2 * A, 2 * B". Hospital 2 then gets copies of hospital 1's sections and of every
// period's amounts, doubled, all in a single rawExec string.
void SampleData::addSecondHospital() const {
    std::string amounts;
    std::string doubled;
    for (const auto& amount : Velmora_Business::amountCatalogue) {
        // Separators go only between names, so neither list starts with a comma.
        if (!amounts.empty()) {
            amounts += ", ";
            doubled += ", ";
        }
        amounts += amount.name;
        doubled.append("2 * ").append(amount.name);
    }
    rawdb::rawExec(database(),
                   "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (2, 'SMB02', 'Spitalul "
                   "Municipal Doi', 13);"
                   "INSERT INTO Lista_Sectii___Filtrat (IdSpital, IdSectie, NrSectie) SELECT 2, IdSectie, NrSectie "
                   "FROM Lista_Sectii___Filtrat WHERE IdSpital = 1;"
                   "INSERT INTO Velmora_Spital (IdPerioada, IdSpital, " +
                       amounts + ") SELECT IdPerioada, 2, " + doubled +
                       " FROM Velmora_Spital WHERE IdSpital = 1;"
                       "INSERT INTO Velmora_Sectie (IdPerioada, IdSpital, IdSectie, NrSectie, " +
                       amounts + ") SELECT IdPerioada, 2, IdSectie, NrSectie, " + doubled +
                       " FROM Velmora_Sectie WHERE IdSpital = 1;");
}

SmallFileSystem::SmallFileSystem(size_t bytes) : folder_("velmora-small-fs") {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // Mounting can fail, for example without the needed privileges; mounted_ records the outcome
    // so the destructor unmounts only what was mounted.
    mounted_ = ::mount("velmora-test", folder().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH lets the unmount succeed even while a file on it is still open.
    if (mounted_) ::umount2(folder().c_str(), MNT_DETACH);
}

void SmallFileSystem::fill(size_t room) const {
    const auto filler = folder() / "filler";
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    // Each 4096-byte block is flushed, so the loop stops at the first block that no longer fits
    // rather than later, once a buffer empties.
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {}
    out.close();
    std::error_code ec;
    const auto size = std::filesystem::file_size(filler, ec);
    // Cut back to leave room bytes free: a filler that grew to 1 048 576 bytes with room 8192 is
    // resized to 1 040 384. If room exceeds the file, the file is emptied, and errors are ignored
    // through ec.
    std::filesystem::resize_file(filler, size > room ? size - room : 0, ec);
}

void SmallFileSystem::makeReadOnly() const {
    // Remounted read-only with the same nosuid and nodev flags; a failure throws instead of
    // letting the test go on writable.
    if (::mount(nullptr, folder().c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
        throw std::runtime_error("the small file system cannot be made read-only");
}

namespace {
std::string run(const std::string& command) {
    const test::TempFolder folder("velmora-pdftotext");
    const std::filesystem::path out = folder / "out.txt";
    // Stdout goes to a temporary file and stderr is discarded; any non-zero exit throws with the
    // command in the message.
    if (std::system((command + " > '" + out.string() + "' 2>/dev/null").c_str()) != 0)
        throw std::runtime_error("failed (is poppler-utils installed?): " + command);
    return rawdb::readAll(out);
}

std::string unescape(std::string text) {
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
    for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                    {"&gt;", ">"},
                                    {"&quot;", "\""},
                                    {"&#39;", "'"},
                                    {"&amp;", "&"}}) {
        // The search resumes after the inserted text, so a replacement is never scanned again.
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + c.size()))
            text.replace(at, entity.size(), c);
    }
    return text;
}
}  // namespace

std::vector<std::vector<PdfWord>> pdfWords(const std::filesystem::path& pdf) {
    // The output holds page elements, each containing word elements with xMin, yMin, xMax and yMax
    // attributes and the word's text.
    const std::string html = run("pdftotext -bbox '" + pdf.string() + "' -");
    std::vector<std::vector<PdfWord>> pages;
    // Finds name=" after from and parses the number up to the next quote.
    const auto attribute = [&](size_t from, const std::string& name) {
        const size_t at = html.find(name + "=\"", from) + name.size() + 2;
        return std::stod(html.substr(at, html.find('"', at) - at));
    };
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html.compare(at, 6, "<page ") == 0) pages.emplace_back();
        // Words before the first page element are skipped, since there is no page to put them in.
        if (html.compare(at, 6, "<word ") != 0 || pages.empty()) continue;
        const size_t open = html.find('>', at) + 1, close = html.find("</word>", open);
        pages.back().push_back({attribute(at, "xMin"), attribute(at, "yMin"), attribute(at, "xMax"),
                                attribute(at, "yMax"), unescape(html.substr(open, close - open))});
        // Resumes after the word's closing tag, so a '<' inside the word's text is never taken for
        // a tag.
        at = close;
    }
    return pages;
}

std::string pdfText(const std::filesystem::path& pdf) { return run("pdftotext '" + pdf.string() + "' -"); }

std::vector<std::string> listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path sampleReport(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "reports" / name;
}

std::shared_ptr<reports::Report> open(const std::filesystem::path& file, const SampleData& data) {
    reports::Application application;
    auto report = application.OpenReport(file, 1);
    report->Database().Tables(1).SetLogOnInfo("Velmora.mdb", data.database().string(), kUser, kPassword);
    report->AlwaysRefreshData(true);
    return report;
}

void setValue(reports::Report& report, const std::string& name, const com::Variant& value) {
    auto& fields = report.ParameterFields();
    // Parameters are indexed from 1 to Count. The first one whose name matches has its values and
    // range cleared and then gets this single value; an unknown name throws.
    for (int32_t i = 1; i <= fields.Count(); ++i)
        if (fields.Item(i).Name() == name) {
            fields.Item(i).ClearCurrentValueAndRange();
            fields.Item(i).AddCurrentValue(value);
            return;
        }
    throw std::runtime_error("no parameter " + name);
}

com::Currency sqlMoney(const std::filesystem::path& database, const std::string& sql) {
    return com::Currency::fromUnits(rawdb::rawInt(database, sql));
}

com::Currency readMoney(const std::string& text) {
    std::string plain;
    // Romanian notation: '.' separates thousands and is dropped, and ',' is the decimal mark, so
    // "1.234,56" is parsed as "1234.56".
    for (const char c : text) {
        if (c == '.') continue;
        plain += c == ',' ? '.' : c;
    }
    return com::Currency::parse(plain);
}

std::string after(const std::vector<std::string>& texts, const std::string& caption, int occurrence) {
    // Returns the text after the occurrence-th exact match, counting from 1: in
    // {"Total","5","Total","7"}, occurrence 2 gives "7". It gives an empty string when there are
    // too few matches, when the match is the last text, or when occurrence is below 1.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i] == caption && --occurrence == 0) return texts[i + 1];
    return {};
}

int occurrences(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

std::filesystem::path writeReport(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& xml) {
    const auto file = folder / name;
    writeText(file, xml);
    return file;
}

bool shows(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::filesystem::path pictureFolder() {
    const std::filesystem::path folder = VELMORA_REPORT_PAGES;
    // Created if missing, so a test can write pictures into it at once.
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace rtest
