/*
 * Keeps a report's parameters, its one database table's log-on and the pages of its last run.
 * Parameter values are coerced to their declared type when set, so a bad value fails at once. Run
 * reads the data with the current values and account, then lays out pages. PageCount, paintPage,
 * paintAll and pageTexts fail with NotRun until a run has succeeded, while exportPdf and pageImage
 * run the report themselves when no pages exist.
 */
#include "reports/report.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ado/server.h"
#include "com/date.h"
#include "com/error.h"
#include "data.h"
#include "definition.h"
#include "pages.h"
#include "pdf_file.h"

namespace reports {

namespace {

// Builds the phrase used in error messages after "nu este" or "asteapta". It returns an empty
// string for a type outside the four cases.
std::string typeName(ParameterType type) {
    switch (type) {
    case ParameterType::Integer: return "un numar intreg";
    case ParameterType::Number: return "un numar";
    case ParameterType::Date: return "o data";
    case ParameterType::Text: return "un text";
    }
    return {};
}

// Accepts only a value that is exactly whole and fits in int32_t. For example, 3.0 gives 3, while
// 3.5, NaN and a currency amount with a fraction give nullopt.
std::optional<int32_t> wholeNumber(const com::Variant& v) {
    switch (v.type()) {
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Boolean: return v.toLong();
    case com::VarType::Currency: {
        const int64_t units = v.get<com::Currency>()->units();
        if (units % com::Currency::Scale != 0) return std::nullopt;
        const int64_t whole = units / com::Currency::Scale;
        if (whole < INT32_MIN || whole > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(whole);
    }
    case com::VarType::Double: {
        const double d = *v.get<double>();
        // The checks come before the cast, so the cast only sees finite whole doubles that are in
        // range.
        if (!std::isfinite(d) || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(d);
    }
    case com::VarType::String: {
        std::string_view text = *v.get<std::string>();
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        // from_chars does not accept a leading '+', so one is dropped after trimming spaces; for
        // example " +42 " gives 42.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Text with characters after the number (such as "4 2"), out-of-range text, and text that
        // is empty after trimming are all refused.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return value;
    }
    default: return std::nullopt;
    }
}

// Returns the value converted to the parameter's type, or nullopt, so that each caller raises its
// own message. Number keeps Currency and Double as given and widens Integer and Long through
// toLong.
std::optional<com::Variant> coerce(const com::Variant& v, ParameterType type) {
    switch (type) {
    case ParameterType::Integer:
        if (auto whole = wholeNumber(v)) return com::Variant(*whole);
        return std::nullopt;
    case ParameterType::Number:
        if (v.type() == com::VarType::Currency || v.type() == com::VarType::Double) return v;
        if (v.type() == com::VarType::Integer || v.type() == com::VarType::Long) return com::Variant(v.toLong());
        if (v.type() == com::VarType::String) {
            try {
                // A parse error becomes nullopt here instead of leaving with com::Error's own
                // text.
                return com::Variant(com::parseNumber(*v.get<std::string>()));
            } catch (const com::Error&) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    case ParameterType::Date:
        if (v.type() == com::VarType::Date) return v;
        if (v.type() == com::VarType::String) {
            if (auto d = com::readDateText(*v.get<std::string>())) return com::Variant(*d);
        }
        return std::nullopt;
    case ParameterType::Text:
        // Every value except an object is accepted as text through toString.
        if (v.isObject()) return std::nullopt;
        return com::Variant(v.toString());
    }
    return std::nullopt;
}

// Gives a printable form of any value for error messages; a value whose toString raises com::Error
// is shown as "?".
std::string shown(const com::Variant& v) {
    if (v.isObject()) return "(obiect)";
    try {
        return v.toString();
    } catch (const com::Error&) {
        return "?";
    }
}

}  // namespace

ParameterField::ParameterField(std::string name, ParameterType type, const com::Variant& defaultValue,
                               std::string prompt, std::string reportFile)
    : name_(std::move(name)), type_(type), prompt_(std::move(prompt)), reportFile_(std::move(reportFile)) {
    // An empty or null default leaves default_ as constructed. A default that cannot be coerced
    // raises BadDefinition when the report is opened, not when it is run.
    if (defaultValue.isEmpty() || defaultValue.isNull()) return;
    auto value = coerce(defaultValue, type_);
    if (!value)
        fail(errc::BadDefinition, reportFile_,
             "valoarea implicita \"" + shown(defaultValue) + "\" a parametrului \"" + name_ + "\" nu este " +
                 typeName(type_) + ".");
    default_ = std::move(*value);
}

void ParameterField::ClearCurrentValueAndRange() { current_ = com::Variant(); }

void ParameterField::AddCurrentValue(const com::Variant& value) {
    // An empty or null value clears the current value instead of being coerced.
    if (value.isEmpty() || value.isNull()) {
        current_ = com::Variant();
        return;
    }
    auto converted = coerce(value, type_);
    if (!converted)
        fail(errc::BadParameter, reportFile_,
             "parametrul \"" + name_ + "\" asteapta " + typeName(type_) + "; valoarea \"" + shown(value) +
                 "\" nu poate fi convertita.");
    current_ = std::move(*converted);
}

// Positions are 1-based. With three fields, position 4 raises SubscriptOutOfRange and position 1
// reads fields_[0].
ParameterField& ParameterFields::Item(int32_t position) {
    if (position < 1 || position > Count())
        com::raise(com::errc::SubscriptOutOfRange, "reports",
                   "Raportul are " + std::to_string(Count()) + " parametri; pozitia " + std::to_string(position) +
                       " nu exista.");
    return fields_[static_cast<size_t>(position - 1)];
}

const ParameterField& ParameterFields::Item(int32_t position) const {
    // Uses the non-const overload's range check; that overload does not modify the object.
    return const_cast<ParameterFields*>(this)->Item(position);
}

// Returns the first field whose name matches exactly, or nullptr when there is none.
ParameterField* ParameterFields::find(std::string_view name) {
    for (auto& f : fields_)
        if (f.Name() == name) return &f;
    return nullptr;
}

// Sets loggedOn_ whatever the values are, even empty ones; Run checks only this flag.
void DatabaseTable::SetLogOnInfo(std::string_view server, std::string_view database, std::string_view user,
                                 std::string_view password) {
    server_ = server;
    database_ = database;
    user_ = user;
    password_ = password;
    loggedOn_ = true;
}

// A server database gets no workgroup file. Otherwise an explicit workgroup_ wins, else the
// database path with its extension replaced: "Velmora.mdb" gives "Velmora.mdw".
std::filesystem::path DatabaseTable::effectiveWorkgroupFile() const {
    if (ado::isServerDatabase(database_.string())) return {};
    if (!workgroup_.empty()) return workgroup_;
    return std::filesystem::path(database_).replace_extension(".mdw");
}

// The report has a single table, so position 1 is the only valid one.
DatabaseTable& Database::Tables(int32_t position) {
    if (position != 1)
        com::raise(com::errc::SubscriptOutOfRange, "reports",
                   "Raportul are un singur tabel; pozitia " + std::to_string(position) + " nu exista.");
    return table_;
}

// Creates one field per definition parameter, in order, so a bad default raises here at opening.
Report::Report(std::filesystem::path path, std::shared_ptr<const Definition> definition)
    : path_(std::move(path)), definition_(std::move(definition)) {
    for (const auto& p : definition_->parameters)
        parameters_.all().emplace_back(p.name, p.type, p.defaultValue, p.prompt, definition_->file);
}

Report::~Report() = default;

const std::string& Report::Title() const { return definition_->title; }

void Report::Run() {
    const DatabaseTable& table = database_.Tables(1);
    // The old pages are taken out before any check. A failure below then leaves the report unrun,
    // and later calls raise NotRun instead of showing stale pages.
    auto previous = std::move(pages_);
    pages_.reset();
    if (!table.loggedOn())
        fail(errc::NotLoggedOn, definition_->file, "nu s-a dat contul cu care se citeste baza de date.");
    std::vector<com::Variant> values;
    // Values are collected in parameter order; a parameter with neither a value nor a default
    // raises MissingValue.
    for (const auto& field : parameters_.all()) {
        const com::Variant& v = field.EffectiveValue();
        if (v.isEmpty())
            fail(errc::MissingValue, definition_->file,
                 "parametrul \"" + field.Name() + "\" nu are nicio valoare si nici o valoare implicita.");
        values.push_back(v);
    }
    // The account, password included, is compared as strings, so a change to any one part forces a
    // fresh read.
    const std::vector<std::string> logOn{table.database().string(), table.effectiveWorkgroupFile().string(),
                                         table.user(), table.password()};
    // The previous pages are reused only if they exist, alwaysRefresh_ is off, and both the values
    // and the account equal those of the last successful run.
    if (!alwaysRefresh_ && previous && values == lastValues_ && logOn == lastLogOn_) {
        pages_ = std::move(previous);
        return;
    }
    LogOn account{table.database(), table.effectiveWorkgroupFile(), table.user(), table.password()};
    auto tables = keepGoing_ ? readDataWatched(*definition_, account, values, keepGoing_)
                             : readData(*definition_, account, values);
    // The print date is taken on each fresh run; reused pages keep the date of their own run.
    pages_ = std::make_shared<Pages>(definition_, std::move(tables), values, com::Date::now());
    // The key is recorded only after the read and the layout have succeeded.
    lastValues_ = std::move(values);
    lastLogOn_ = logOn;
}

namespace {
const Pages& ran(const std::shared_ptr<const Pages>& pages, const Definition& d) {
    if (!pages) fail(errc::NotRun, d.file, "raportul nu a fost rulat.");
    return *pages;
}
}  // namespace

int32_t Report::PageCount() const { return ran(pages_, *definition_).count(); }

QPageLayout Report::pageLayout() const { return definition_->page; }

void Report::paintPage(QPainter& painter, int32_t page) const {
    const Pages& pages = ran(pages_, *definition_);
    // Pages are numbered from 1 here, while Pages indexes from 0.
    if (page < 1 || page > pages.count())
        com::raise(com::errc::SubscriptOutOfRange, "reports",
                   "Raportul are " + std::to_string(pages.count()) + " pagini; pagina " + std::to_string(page) +
                       " nu exista.");
    pages.paint(painter, page - 1);
}

void Report::paintAll(QPainter& painter, QPagedPaintDevice& device) const {
    const Pages& pages = ran(pages_, *definition_);
    for (int32_t i = 0; i < pages.count(); ++i) {
        // A new page is started only between pages, so no blank page leads. A run with zero pages
        // paints nothing.
        if (i > 0) device.newPage();
        pages.paint(painter, i);
    }
}

std::vector<std::string> Report::pageTexts(int32_t page) const {
    const Pages& pages = ran(pages_, *definition_);
    if (page < 1 || page > pages.count()) com::raise(com::errc::SubscriptOutOfRange, "reports");
    return pages.texts(page - 1);
}

void Report::exportPdf(const std::filesystem::path& file, int32_t fromPage, int32_t toPage) {
    if (!pages_) Run();
    const Pages& pages = *pages_;
    // A toPage of 0 or less means "through the last page", and both ends are clamped. With 5
    // pages, (3, 0) prints pages 3 to 5, and (4, 2) prints nothing.
    const int32_t last = toPage > 0 ? std::min(toPage, pages.count()) : pages.count();
    const int32_t first = std::max(fromPage, 1);
    QPageLayout layout = definition_->page;
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    writePdf(file, database_.Tables(1).database(), definition_->file, layout, definition_->title,
             [&](QPainter& painter, QPdfWriter& writer) {
                 for (int32_t i = first; i <= last; ++i) {
                     if (i > first) writer.newPage();
                     pages.paint(painter, i - 1);
                 }
             });
}

QImage Report::pageImage(int32_t page, int dpi) {
    // The resolution must lie between 10 and 2400 dpi.
    if (dpi < 10 || dpi > 2400)
        com::raise(com::errc::InvalidProcedureCall, "reports",
                   "Raportul \"" + definition_->file + "\": rezolutia " + std::to_string(dpi) +
                       " nu este intre 10 si 2400 dpi.");
    if (!pages_) Run();
    // The image covers the full page in points, at 72 per inch. An A4 width of 595.28 pt at 150
    // dpi gives ceil(1240.17), which is 1241 pixels.
    const QSizeF points = definition_->page.fullRectPoints().size();
    QImage image(static_cast<int>(std::ceil(points.width() * dpi / 72.0)),
                 static_cast<int>(std::ceil(points.height() * dpi / 72.0)), QImage::Format_RGB32);
    // The resolution is stored in dots per meter; 150 dpi gives lround(5905.5), which is 5906.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    // paintPage checks the page number, so a page out of range raises after the image has been
    // built.
    paintPage(painter, page);
    return image;
}

std::shared_ptr<Report> Application::OpenReport(const std::filesystem::path& path, int32_t openMode) {
    // Only open mode 1 (read only) is accepted.
    if (openMode != 1)
        com::raise(com::errc::InvalidProcedureCall, "reports",
                   "Raportul \"" + path.string() + "\": modul de deschidere " + std::to_string(openMode) +
                       " nu este cunoscut (1: numai citire).");
    return std::make_shared<Report>(path, loadDefinition(path));
}

}  // namespace reports
