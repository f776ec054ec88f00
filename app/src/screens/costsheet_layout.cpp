/*
 * Builds the two cost-sheet forms (hospital and ward) from static tables. makeFields lays out each
 * amount field's catalogue index, caption, label colour, page and twips position, and links group
 * totals to their parts; costSheetFields builds each table once and caches it.
 * buildCostSheetLayout walks the header and field tables, creates a caption label and a hosted
 * control for each row, and places them on TwipsPage tab pages. It then moves the form's button
 * bar into place and chains the tab order. The label font is chosen once so that every caption of
 * the form fits its label.
 */
#include "screens/costsheet_layout.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

#include "com/error.h"
#include "forms/formcontroller.h"
#include "forms/hostedcontrol.h"
#include "typelib/ole_color.h"
#include "typelib/quillon.h"
#include "typelib/twips.h"

namespace velmora {
namespace {

namespace color = quillon::color;
using quillon::oleColor;
using quillon::twips;

// Entry-box widths in twips: the first for the personnel and category pages, the second for the
// materials and capital pages.
constexpr int kPersonalWidth = 1545;
constexpr int kOtherWidth = 1455;

namespace vb = Velmora_Business;

// One field's row of the table: the amount of that catalogue index.
FieldSpec field(std::size_t amount, std::string caption, LabelRole role, FieldPage page, TwipsRow label, TwipsRow box) {
    // The catalogue is indexed without a bounds check, so `amount` must be a valid catalogue
    // index; the control name is derived from the tag, e.g. tag "c22" gives name "ctlc22".
    FieldSpec spec;
    spec.tag = std::string(vb::amountCatalogue[amount].name);
    spec.name = "ctl" + spec.tag;
    spec.amount = amount;
    spec.caption = std::move(caption);
    spec.role = role;
    spec.page = page;
    spec.label = label;
    spec.field = box;
    return spec;
}

// The nine fields of one staff category's tab: its total, its seven budget lines, its
// head count.
void addCategory(std::vector<FieldSpec>& fields, int k) {
    // One caption and one top (twips) per budget line; the label and box columns are shared and
    // given at the push below.
    struct Line {
        const char* caption;
        int top;
    };
    static constexpr std::array<Line, vb::BudgetLinesPerCategory> lines{{
        {" 10 - Cheltuieli salarii", 1170},
        {" 11 - Asigurari sociale de stat", 1695},
        {" 12 - Asigurari de somaj", 2235},
        {" 13 - Asigurari sociale sanatate", 2760},
        {" 14 - Deplasari, detasari, transferari", 3285},
        {" 15 - Tichete de masa", 3825},
        {" 16 - Accidente de munca", 4350},
    }};
    // Stamps the category so buildCostSheetLayout puts the field on SSTab2 page k-1; a k outside
    // 1..6 makes that page lookup throw std::out_of_range.
    auto onTab = [k](FieldSpec spec) {
        spec.category = k;
        return spec;
    };
    // The category total heads the left column at top 630, above the seven budget lines.
    fields.push_back(onTab(field(vb::categoryTotal(k), " 02 - Total cheltuieli ", LabelRole::Orange,
                                 FieldPage::Category, {360, 630, 3945}, {5190, 630, kPersonalWidth})));
    for (std::size_t n = 0; n < lines.size(); ++n) {
        fields.push_back(onTab(field(vb::budgetLine(k, n), lines[n].caption, LabelRole::Yellow, FieldPage::Category,
                                     {360, lines[n].top, 3945}, {5190, lines[n].top, kPersonalWidth})));
    }
    // The head count takes a second column to the right, level with the total.
    fields.push_back(onTab(field(vb::headCount(k), " Nr. angajati", LabelRole::Green, FieldPage::Category,
                                 {7290, 630, 2265}, {9690, 630, kPersonalWidth})));
}

// A group of the catalogue: its total and parts, the parts' labels ("23.01") in a column
// under the total. A group the sheet sums links its fields.
void addGroup(std::vector<FieldSpec>& fields, SheetKind kind, vb::AmountGroup group, std::string caption,
              TwipsRow label, TwipsRow box, int partLabelLeft, int firstPartTop, bool designEnabled) {
    // The range gives the total's catalogue index, the first part's index and the part count;
    // parts are consecutive in the catalogue.
    const vb::GroupRange range = vb::groupRange(group);
    // Only a group the sheet sums for this kind gets the total/part links; otherwise all its
    // fields stay FieldKind::Plain.
    const bool linked = vb::sumsGroup(kind, group);
    FieldSpec head = field(range.total, std::move(caption), LabelRole::Yellow, FieldPage::Materiale, label, box);
    head.designEnabled = designEnabled;
    std::vector<FieldSpec> parts;
    for (std::size_t i = 0; i < range.partCount; ++i) {
        // Assumes names shaped like "c23_01": substr(1, 2) gives "23" and substr(4) gives "01", so
        // the label reads " 23.01".
        const std::string_view tag = vb::amountCatalogue[range.firstPart + i].name;  // "c23_01"
        // Parts stack 330 twips apart; for C23 with firstPartTop 1320, parts 0, 1 and 2 sit at
        // 1320, 1650 and 1980.
        const int top = firstPartTop + 330 * static_cast<int>(i);
        FieldSpec part =
            field(range.firstPart + i, " " + std::string(tag.substr(1, 2)) + "." + std::string(tag.substr(4)),
                  LabelRole::Orange, FieldPage::Materiale, {partLabelLeft, top, 1125}, {box.left, top, kOtherWidth});
        // The link is recorded both ways: the part names its total, and the total lists its parts
        // in catalogue order.
        if (linked) {
            part.kind = FieldKind::GroupPart;
            part.total = head.name;
            head.parts.push_back(part.name);
        }
        parts.push_back(std::move(part));
    }
    if (linked) head.kind = FieldKind::GroupTotal;
    // The total is pushed before its parts, so the table, and with it the tab order, runs total
    // first, then parts.
    fields.push_back(std::move(head));
    for (FieldSpec& part : parts) fields.push_back(std::move(part));
}

// The order of the pushes below is the table order, which buildCostSheetLayout keeps as
// layout.fields and as the tab order.
std::vector<FieldSpec> makeFields(SheetKind kind) {
    using vb::AmountGroup;
    const bool ward = kind == SheetKind::Ward;
    // Each tag passed to `at` must exist in the catalogue, because the lookup result is
    // dereferenced directly.
    const auto at = [](std::string_view name) { return *vb::amountIndex(name); };
    std::vector<FieldSpec> fields;
    fields.push_back(field(vb::PersonnelTotal, " TOTAL cheltuieli personal ", LabelRole::Yellow, FieldPage::Personal,
                           {120, 540, 3945}, {4920, 540, kPersonalWidth}));
    // Each staff category adds nine fields: its total, its budget lines and its head count.
    for (int k = 1; k <= vb::StaffCategoryCount; ++k) addCategory(fields, k);

    fields.push_back(field(at("c22"), " 22 - Hrana", LabelRole::Yellow, FieldPage::Materiale, {120, 570, 3285},
                           {3450, 570, kOtherWidth}));
    // The hospital form shows its group totals disabled from the start.
    addGroup(fields, kind, AmountGroup::C23, " 23 - Medicamente && mat. sanit", {120, 930, 3285},
             {3450, ward ? 930 : 960, kOtherWidth}, 2280, 1320, ward);
    // The ward form's group 24 sits 30 twips lower.
    const int shift = ward ? 30 : 0;
    addGroup(fields, kind, AmountGroup::C24, " 24 - Intretinere si gospodarire", {90, 3000 + shift, 3315},
             {3450, 3000 + shift, kOtherWidth}, 2280, 3420 + shift, ward);
    addGroup(fields, kind, AmountGroup::C25, " 25 - Materiale si prestari servicii", {5460, 570, 3735},
             {9240, 570, kOtherWidth}, 8070, 990, ward);
    // Single-field lines of the right-hand column under group 25, spaced 360 twips apart.
    struct Plain {
        const char* tag;
        const char* caption;
        int top;
    };
    static constexpr std::array<Plain, 5> rest{{
        {"c26", " 26 - Obiecte de inventar", 3960},
        {"c27", " 27 - Reparatii curente", 4320},
        {"c28", " 28 - Reparatii capitale", 4680},
        {"c29", " 29 - Carti si publicatii", 5040},
        {"c30", " 30 - Alte cheltuieli", 5400},
    }};
    for (const Plain& line : rest)
        fields.push_back(field(at(line.tag), line.caption, LabelRole::Yellow, FieldPage::Materiale,
                               {5460, line.top, 3735}, {9240, line.top, kOtherWidth}));
    // The capital page holds only this one field.
    fields.push_back(field(at("c72"), " 72 - Investitii institutii publice", LabelRole::Yellow, FieldPage::Capital,
                           {120, 570, 3735}, {3900, 570, kOtherWidth}));
    return fields;
}

// The fonts of the forms; where the designed family is missing, a sans-serif of similar
// width stands in for it.
QFont screenFont(double points, bool bold) {
    // Families are tried in list order; QFontInfo then reports the one actually resolved.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // The font is rebuilt from the resolved family name alone. Its toString() is later passed to
    // hosted controls, so it then names the family really drawn instead of the request list.
    QFont resolved(QFontInfo(font).family());
    resolved.setPointSizeF(points);
    resolved.setBold(bold);
    return resolved;
}

// The designed label font, made smaller only as far as needed for every caption to fit
// its label when the stand-in family is wider than the designed one.
QFont labelFont(const std::vector<std::pair<QString, int>>& captions) {
    // Steps down by 0.25 pt from 9.75 and returns the first size at which all captions fit; e.g.
    // if only 9.5 fits, 9.5 is returned. Below 6.25 it falls back to 6.0 without measuring.
    for (double points = 9.75; points > 6.0; points -= 0.25) {
        const QFont font = screenFont(points, true);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const auto& [text, width] : captions)
            if (metrics.horizontalAdvance(text) + 4 > width) fits = false;
        if (fits) return font;
    }
    return screenFont(6.0, true);
}

// A tab page whose children are placed in twips measured from the tab control's outer
// edge, as the designed layout gives them, whatever the height of the tab strip.
class TwipsPage final : public QWidget {
public:
    TwipsPage(QTabWidget* tabs) : QWidget(tabs), tabs_(tabs) {}

    // The rectangle is kept in tab-control coordinates and applied at once. It is re-applied on
    // every resize or move, since the page's offset inside the tab control changes with the tab
    // strip's height, e.g. after fitTabs shrinks the font.
    void place(QWidget* child, TwipsRow row, int heightTwips = kRowHeightTwips) {
        items_.push_back({child, QRect(twips(row.left), twips(row.top), twips(row.width), twips(heightTwips))});
        placeOne(items_.back());
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeAll(); }
    void moveEvent(QMoveEvent*) override { placeAll(); }

private:
    struct Item {
        QWidget* child;
        QRect rect;  // in the tab control's coordinates
    };
    void placeOne(const Item& item) const {
        // `origin` is the page's offset inside tabs_; subtracting it turns the stored rectangle
        // into page coordinates. E.g. a stored top of 70 px with the page at y = 25 places the
        // child at y = 45. mapTo needs tabs_ to be an ancestor, which holds because the page is
        // added as one of its tabs.
        const QPoint origin = mapTo(tabs_, QPoint(0, 0));
        QRect rect = item.rect.translated(-origin);
        // A child taller than its row keeps its own height (the entry fields have one).
        if (item.child->minimumHeight() > rect.height()) rect.setHeight(item.child->minimumHeight());
        item.child->setGeometry(rect);
    }
    void placeAll() {
        for (const Item& item : items_) placeOne(item);
    }

    QTabWidget* tabs_;
    std::vector<Item> items_;
};

// All tabs on one strip, their captions whole: the strip's font is made smaller only as
// far as needed.
void fitTabs(QTabWidget* tabs) {
    // Scroll buttons and eliding are turned off so every tab shows whole on one strip. The font
    // then shrinks from 8.25 pt until the bar's size hint fits the widget's width less 4 pixels;
    // if none fits, 6.25 pt stays set. The width must already be set before this is called.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    for (double points = 8.25; points > 6.0; points -= 0.25) {
        tabs->setFont(screenFont(points, false));
        if (tabs->tabBar()->sizeHint().width() <= tabs->width() - 4) return;
    }
}

QLabel* captionLabel(QWidget* parent, const std::string& caption, LabelRole role, const QString& controlName) {
    // Plain text keeps a literal "&" as typed; the label's object name is "lbl" followed by the
    // control's name.
    auto* label = new QLabel(shownCaption(caption), parent);
    label->setObjectName(QStringLiteral("lbl") + controlName);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Auto-fill is needed for the role colour set as QPalette::Window to be painted behind the
    // text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, roleColor(role));
    palette.setColor(QPalette::WindowText, oleColor(color::WindowText));
    label->setPalette(palette);
    return label;
}

// Same as the labels: auto-fill makes the Window colour visible as the widget's background.
void paintWidget(QWidget* widget, int32_t ole) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, oleColor(ole));
    widget->setPalette(palette);
}

}  // namespace

// Function-local statics build each table on the first call only; the returned references stay
// valid for the rest of the program.
const std::vector<FieldSpec>& costSheetFields(SheetKind kind) {
    static const std::vector<FieldSpec> spital = makeFields(SheetKind::Hospital);
    static const std::vector<FieldSpec> sectie = makeFields(SheetKind::Ward);
    return kind == SheetKind::Hospital ? spital : sectie;
}

const std::array<HeaderSpec, 2>& costSheetHeader(SheetKind kind) {
    // The key combo is enabled at design time only when that sheet kind does not fix its key.
    static const std::array<HeaderSpec, 2> spital{{
        {"cmbSpital", "IdSpital", " Spital:", {90, 300, 1185}, {1350, 300, 6165}, !vb::isKeyFixed(SheetKind::Hospital)},
        {"cmbPerioada", "IdPerioada", " Perioada:", {7830, 300, 1185}, {9090, 300, 2205}, true},
    }};
    static const std::array<HeaderSpec, 2> sectie{{
        {"cmbSectieFiltrat",
         "IdSectieFiltrat",
         " Sectie:",
         {90, 300, 1185},
         {1350, 300, 6165},
         !vb::isKeyFixed(SheetKind::Ward)},
        {"cmbPerioada", "IdPerioada", " Perioada:", {7830, 300, 1185}, {9090, 300, 2205}, true},
    }};
    return kind == SheetKind::Hospital ? spital : sectie;
}

// The fixed key combo comes first, when there is one, then each field whose amount the sheet sums,
// in table order.
std::vector<QString> lockedControls(SheetKind kind) {
    std::vector<QString> names;
    if (vb::isKeyFixed(kind)) names.push_back(QString::fromStdString(costSheetHeader(kind).front().name));
    for (const FieldSpec& spec : costSheetFields(kind))
        if (vb::isSummedTotal(kind, spec.amount)) names.push_back(QString::fromStdString(spec.name));
    return names;
}

// Left and width in twips only; the top and height are set in buildCostSheetLayout.
const std::array<ButtonSpec, 6>& costSheetButtons() {
    static const std::array<ButtonSpec, 6> buttons{{
        {300, 825},
        {1320, 825},
        {3300, 795},
        {4920, 765},
        {6600, 825},
        {10590, 765},
    }};
    return buttons;
}

QString costSheetCaption(SheetKind kind) {
    return QString(66, u' ') + (kind == SheetKind::Hospital
                                    ? QStringLiteral("Introducere / editare / eliminare velmora la nivel de spital")
                                    : QStringLiteral("Introducere / editare / eliminare velmora la nivel de sectie"));
}

QString shownCaption(const std::string& caption) {
    // Every "&&" becomes one "&": " 23 - Medicamente && mat. sanit" shows as " 23 - Medicamente &
    // mat. sanit".
    return QString::fromStdString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QColor roleColor(LabelRole role) {
    // Every enum value is handled in the switch; an out-of-range value falls through and gets an
    // invalid default QColor.
    switch (role) {
    case LabelRole::Yellow: return oleColor(0x00C0FFFF);
    case LabelRole::Orange: return oleColor(0x00C0E0FF);
    case LabelRole::Green: return oleColor(0x00C0FFC0);
    }
    return {};
}

CostSheetLayout buildCostSheetLayout(QWidget* form, SheetKind kind, const ButtonBar& bar) {
    CostSheetLayout layout;
    // The form gets a fixed size, so none of the twips placements below ever need to adapt to a
    // resize.
    form->setFixedSize(twips(kFormWidthTwips), twips(kFormHeightTwips));

    const auto& header = costSheetHeader(kind);
    const auto& specs = costSheetFields(kind);
    // Captions are gathered from the header and from every field, with the label widths in pixels,
    // so that one shared label font fits the widest caption of the form.
    std::vector<std::pair<QString, int>> captions;
    for (const HeaderSpec& spec : header) captions.emplace_back(shownCaption(spec.caption), twips(spec.label.width));
    for (const FieldSpec& spec : specs) captions.emplace_back(shownCaption(spec.caption), twips(spec.label.width));
    const QFont labels = labelFont(captions);
    const QFont small = screenFont(8.25, false);
    // The field font is passed as its string form because the hosted-control facades take a
    // std::string font.
    const QString fieldFont = small.toString();

    auto* frame = new QGroupBox(QStringLiteral("Date generale"), form);
    frame->setObjectName(QStringLiteral("frmDateGenerale"));
    frame->setGeometry(0, 0, twips(11835), twips(6645));
    frame->setFont(screenFont(8.25, true));
    paintWidget(frame, color::ScrollBar);
    layout.frmDateGenerale = frame;

    // Header: the sheet key and the period.
    for (std::size_t i = 0; i < header.size(); ++i) {
        const HeaderSpec& spec = header[i];
        const QString name = QString::fromStdString(spec.name);
        QLabel* label = captionLabel(frame, spec.caption, LabelRole::Yellow, name);
        label->setFont(labels);
        HostedControl* combo = HostedControl::create(quillon::my_combo::ProgId, frame, name);
        combo->setTag(spec.tag);
        const quillon::MyComboFacade keyed = combo->asCombo();
        keyed.setFont(fieldFont.toStdString());
        if (!spec.designEnabled) {
            keyed.setEnabled(false);
            keyed.setBackColor(color::ScrollBar);
        }
        // The combo is one row high, or taller when its minimum height needs more; the label then
        // takes the combo's actual height so both line up.
        combo->widget()->setGeometry(twips(spec.combo.left), twips(spec.combo.top), twips(spec.combo.width),
                                     std::max(twips(kRowHeightTwips), combo->widget()->minimumHeight()));
        label->setGeometry(twips(spec.label.left), twips(spec.label.top), twips(spec.label.width),
                           combo->widget()->height());
        (i == 0 ? layout.cmbCheie : layout.cmbPerioada) = combo;
        layout.byName[spec.name] = combo;
        layout.labels[spec.name] = label;
    }

    auto* ssTab1 = new QTabWidget(frame);
    ssTab1->setObjectName(QStringLiteral("SSTab1"));
    ssTab1->setFont(small);
    ssTab1->setGeometry(twips(30), twips(690), twips(11775), twips(5895));
    layout.SSTab1 = ssTab1;
    // Page indices 0, 1 and 2 are personnel, materials and capital, matching the FieldPage cases
    // below.
    std::array<TwipsPage*, 3> pages1{};
    const std::array<QString, 3> titles1{QStringLiteral("Cheltuieli de personal"),
                                         QStringLiteral("Cheltuieli materiale"),
                                         QStringLiteral("Cheltuieli de capital")};
    for (std::size_t i = 0; i < pages1.size(); ++i) {
        pages1[i] = new TwipsPage(ssTab1);
        ssTab1->addTab(pages1[i], titles1[i]);
    }

    auto* ssTab2 = new QTabWidget(pages1[0]);
    ssTab2->setObjectName(QStringLiteral("SSTab2"));
    // SSTab2 sits on the personnel page under the personnel total. It must be placed before
    // fitTabs, because fitTabs measures against its width.
    pages1[0]->place(ssTab2, {90, 1050, 11565}, 4755);
    layout.SSTab2 = ssTab2;
    std::array<TwipsPage*, 6> pages2{};
    const std::array<QString, 6> titles2{QStringLiteral("Salarii medici"),
                                         QStringLiteral("Salarii alt pers. superior si farmacisti"),
                                         QStringLiteral("Salarii pers. mediu sanitar"),
                                         QStringLiteral("Salarii pers. auxiliar sanitar"),
                                         QStringLiteral("Salarii TESA"),
                                         QStringLiteral("Salarii muncitori")};
    for (std::size_t i = 0; i < pages2.size(); ++i) {
        pages2[i] = new TwipsPage(ssTab2);
        ssTab2->addTab(pages2[i], titles2[i]);
    }
    fitTabs(ssTab2);

    for (const FieldSpec& spec : specs) {
        TwipsPage* page = nullptr;
        switch (spec.page) {
        case FieldPage::Personal: page = pages1[0]; break;
        // Category k maps to SSTab2 page k-1; `.at` throws for a category outside 1..6.
        case FieldPage::Category: page = pages2.at(static_cast<std::size_t>(spec.category - 1)); break;
        case FieldPage::Materiale: page = pages1[1]; break;
        case FieldPage::Capital: page = pages1[2]; break;
        }
        const QString name = QString::fromStdString(spec.name);
        QLabel* label = captionLabel(page, spec.caption, spec.role, name);
        label->setFont(labels);

        HostedControl* control = HostedControl::create(quillon::control_personal::ProgId, page, name);
        control->setTag(spec.tag);
        const quillon::ControlPersonalFacade entry = control->asEntry();
        entry.setTipData(quillon::TipData::Numar);
        entry.setNrZecimale(0);
        entry.setAfisezFormat(spec.afisezFormat);
        entry.setAfisezMinute(false);
        entry.setAlignment(quillon::Alignment::Right);
        entry.setFont(fieldFont.toStdString());
        entry.setEnabled(spec.designEnabled);
        entry.setBackColor(spec.designEnabled ? color::Window : color::ScrollBar);
        entry.setForeColor(color::WindowText);
        entry.setValoare(int16_t{0});
        // The field is placed before its label so that the label's height can follow the field's
        // minimum height.
        page->place(control->widget(), spec.field);
        // The label as high as the field beside it, when the field needs more than its row.
        page->place(label, spec.label,
                    std::max(kRowHeightTwips, control->widget()->minimumHeight() * quillon::TwipsPerPixel));
        // byName and labels share the control name as key; duplicate names in a table would
        // overwrite earlier entries.
        layout.fields.push_back(control);
        layout.byName[spec.name] = control;
        layout.labels[spec.name] = label;
    }

    // The button bar the form made, at its designed places.
    bar.picButton->setParent(form);
    // The bar goes below the frame: the frame ends at 6645 twips, and the bar from 6660 plus 585
    // high ends at 7245, the form's height.
    bar.picButton->setGeometry(0, twips(6660), twips(11835), twips(585));
    paintWidget(bar.picButton, color::ScrollBar);
    delete bar.picButton->layout();  // the buttons sit where the design puts them
    const auto& buttons = costSheetButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Each button sits 90 twips down the bar and is 375 twips high, inside the bar's 585.
        bar.cmdButton[i]->setGeometry(twips(buttons[i].left), twips(90), twips(buttons[i].width), twips(375));
        bar.cmdButton[i]->setFont(small);
    }
    layout.picButton = bar.picButton;
    layout.cmdButton = bar.cmdButton;

    // Tab order: the header, the fields as the table lists them, then the buttons.
    std::vector<QWidget*> chain{layout.cmbCheie->widget(), layout.cmbPerioada->widget()};
    for (HostedControl* control : layout.fields) chain.push_back(control->widget());
    for (QPushButton* button : layout.cmdButton) chain.push_back(button);
    // Chaining each neighbouring pair gives one continuous focus order from the key combo to the
    // last button.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // Opens the first tab of both tab widgets, whatever page was last added.
    ssTab1->setCurrentIndex(0);
    ssTab2->setCurrentIndex(0);
    return layout;
}

// A null widget, or one on no tab page, switches nothing. For a category field, SSTab1 turns to
// the personnel page, because SSTab2 lies inside it, and SSTab2 turns to the field's category.
void showPageOf(const CostSheetLayout& layout, const QWidget* widget) {
    if (!widget) return;
    for (QTabWidget* tabs : {layout.SSTab1, layout.SSTab2})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(widget)) tabs->setCurrentIndex(i);
}

}  // namespace velmora
