/*
 * Implements a modal search dialog with one tab for each kind of record (hospitals, hospital cost
 * sheets, wards, ward cost sheets), all driven by the static table in kinds(). The caller sets
 * mlTipSelect_ before the dialog is first shown. The first showEvent then reveals only that kind's
 * tab, extends the title, and runs the kind's prepare step, which fills its combos from the
 * session lists and configuration. Cauta builds a WHERE clause from those combos, has a new
 * business object of the kind load its list, and turns the items into rows. Activating a row reads
 * the id from the first column, emits ItemSelectat and closes the dialog.
 */
#include "forms/frmselect.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "com/error.h"
#include "forms/business.h"
#include "forms/combos.h"
#include "forms/hostedcontrol.h"
#include "errors/messages.h"
#include "errors/errors.h"
#include "session/session.h"
#include "typelib/business/CostSheets.h"
#include "typelib/business/Sectie.h"
#include "typelib/business/Spital.h"
#include "typelib/quillon.h"

namespace velmora {
namespace {

namespace color = quillon::color;
namespace vb = Velmora_Business;

// Leading and trailing blanks off, as the lists show codes and names.
QString trimmed(const std::string& text) {
    // Only spaces are stripped. For example, "  AB " becomes "AB", and a string made only of
    // spaces gives an empty QString.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return QString::fromStdString(text.substr(first, last - first + 1));
}

QString number(int32_t value) { return QString::number(value); }

// Every item of the typed list a search returned, turned into the texts of one row; no
// rows from a collection of another kind.
template <class List, class Row>
QList<QTreeWidgetItem*> rowsOf(com::IDispatch& collection, Row row) {
    // If the collection is not the expected list type, the query fails and the result is an empty
    // list, which the dialog then reports as "no records".
    QList<QTreeWidgetItem*> items;
    const auto list = com::ComPtr<com::IDispatch>(&collection).query<List>();
    if (!list) return items;
    const int32_t count = list->get_Count();
    items.reserve(count);
    // The typed list is indexed from 1 to Count. An item that comes back null is skipped, so the
    // row count can be lower than Count.
    for (int32_t i = 1; i <= count; ++i) {
        const auto item = list->get_Item(com::Variant(i));
        if (item) items.append(new QTreeWidgetItem(row(*item)));
    }
    return items;
}

QList<QTreeWidgetItem*> hospitalRows(com::IDispatch& collection) {
    return rowsOf<vb::_Spitale>(collection, [](vb::_Spital& item) {
        // The columns are id, code and name, in the order of the Spitale headers in the table.
        return QStringList{number(item.get_IdSpital()), trimmed(item.get_CodSpital()), trimmed(item.get_DenSpital())};
    });
}

QList<QTreeWidgetItem*> hospitalSheetRows(com::IDispatch& collection) {
    return rowsOf<vb::_CostSpital_S>(collection, [](vb::_CostSpital& item) {
        return QStringList{number(item.get_IdCost()), trimmed(item.get_Perioada())};
    });
}

QList<QTreeWidgetItem*> wardRows(com::IDispatch& collection) {
    return rowsOf<vb::_Sectii>(collection, [](vb::_Sectie& item) {
        // Unlike the hospital rows, the ward code is shown as stored, without trimming.
        return QStringList{number(item.get_IdSectieFiltrat()), QString::fromStdString(item.get_CodSectie()),
                           number(item.get_NrSectie())};
    });
}

QList<QTreeWidgetItem*> wardSheetRows(com::IDispatch& collection) {
    return rowsOf<vb::_CostSectie_S>(collection, [](vb::_CostSectie& item) {
        return QStringList{number(item.get_IdCost()), QString::fromStdString(item.get_Perioada()),
                           QString::fromStdString(item.get_CodSectie())};
    });
}

// Keeps the hourglass up for as long as it lives.
class Hourglass {
public:
    // The override cursor is restored when the scope ends, and also when an exception leaves the
    // scope.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// One row of description for each selection kind. Its members point into frmSelect, so the
// constructor, activation and search can reach whichever combo, prepare step and WHERE builder the
// kind names.
struct frmSelect::KindInfo {
    struct Combo {
        const char* label;
        const char* name;
        HostedControl* frmSelect::*member;
        bool locked;  // the configured county or hospital: the user cannot change it
    };
    SelectKind kind;
    const char* tab;
    const char* caption;  // appended to "Selectie"
    const char* listName;
    std::array<const char*, 3> columns;
    std::size_t columnCount;
    int secondColumnWidth;         // 0: the second column is the last and stretches
    std::array<Combo, 3> combos;   // in the order shown; unused ones have no name
    EditedObject (*newObject)();   // a new object of the class whose LoadList searches
    void (frmSelect::*prepare)();  // activation's part of the kind
    std::string (frmSelect::*where)() const;
    QList<QTreeWidgetItem*> (*rows)(com::IDispatch& collection);
    HostedControl* frmSelect::*focus;  // before a search and after an empty one; none: cmdCauta
};

std::span<const frmSelect::KindInfo, 4> frmSelect::kinds() {
    using F = frmSelect;
    // Entries must stay in SelectKind order, because kinds()[kind], the tab index and lists_ all
    // use the kind's value as their position.
    static constexpr std::array<KindInfo, 4> table{{
        {SelectKind::Spitale,
         "Spitale",
         "SPITAL",
         "lstSelectSpital",
         {"IdSpital", "Cod spital", "Denumire spital"},
         3,
         140,
         {{{" Judet:", "cmbJudet", &F::cmbJudet_, false}}},
         &newEditedObject<Velmora_Business::_Spital>,
         &F::prepareSpitale,
         &F::whereSpitale,
         &hospitalRows,
         nullptr},
        {SelectKind::CostSpital,
         "Velmora Spital",
         " sume velmora la nivel de spital",
         "lstSelectCostSpital",
         {"IdCost", "Perioada", ""},
         2,
         0,
         {{{" Perioada:", "cmbPerioadaSpital", &F::cmbPerioadaSpital_, false},
           {" Judet:", "cmbJudetSpital", &F::cmbJudetSpital_, true},
           {" Spital:", "cmbSpital", &F::cmbSpital_, true}}},
         &newEditedObject<Velmora_Business::_CostSpital>,
         &F::prepareCostSpital,
         &F::whereCostSpital,
         &hospitalSheetRows,
         &F::cmbPerioadaSpital_},
        // Ward names are long.
        {SelectKind::Sectii,
         "Sectii spital",
         " sectii spital",
         "lstSelectSectie",
         {"IdSectieFiltrat", "Cod sectie", "Nr. Sectie"},
         3,
         280,
         {{{" Spital:", "cmbSpitalSectie", &F::cmbSpitalSectie_, true}}},
         &newEditedObject<Velmora_Business::_Sectie>,
         &F::prepareSectii,
         &F::whereSectii,
         &wardRows,
         nullptr},
        {SelectKind::CostSectie,
         "Velmora sectie",
         " sume velmora la nivel de sectie",
         "lstSelectCostSectie",
         {"IdCost", "Perioada", "Cod Sectie"},
         3,
         140,
         {{{" Perioada:", "cmbPerioadaSectie", &F::cmbPerioadaSectie_, false}}},
         &newEditedObject<Velmora_Business::_CostSectie>,
         &F::prepareCostSectie,
         &F::whereCostSectie,
         &wardSheetRows,
         &F::cmbPerioadaSectie_},
    }};
    // Checked at compile time: entry i must carry kind i. A reordered table then fails to build
    // instead of opening the wrong tab.
    static_assert([] {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].kind != static_cast<SelectKind>(i)) return false;
        return true;
    }());
    return table;
}

frmSelect::frmSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Selectie"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    ssTab_ = new QTabWidget(this);
    ssTab_->setObjectName(QStringLiteral("ssTab"));
    layout->addWidget(ssTab_);

    // Puts the label in column 0 and the combo in column 1 of the page grid. The combo is given a
    // minimum width of 300.
    const auto addCombo = [this](QGridLayout* grid, int row, const char* label, const char* name) {
        auto* caption = new QLabel(QString::fromLatin1(label), grid->parentWidget());
        grid->addWidget(caption, row, 0);
        HostedControl* combo =
            HostedControl::create(quillon::my_combo::ProgId, grid->parentWidget(), QString::fromLatin1(name));
        combo->widget()->setMinimumWidth(300);
        caption->setBuddy(combo->widget());
        grid->addWidget(combo->widget(), row, 1);
        return combo;
    };
    for (const KindInfo& kind : kinds()) {
        auto* page = new QWidget(ssTab_);
        auto* grid = new QGridLayout(page);
        int row = 0;
        for (const KindInfo::Combo& entry : kind.combos) {
            // Unused combo slots are zero-initialised, so their name is null. For example, Spitale
            // fills only the first of its three slots.
            if (!entry.name) continue;
            HostedControl* combo = addCombo(grid, row++, entry.label, entry.name);
            // The county and hospital of the hospital sheets and the hospital of the wards
            // are the configured ones.
            if (entry.locked) {
                combo->asCombo().setEnabled(false);
                combo->asCombo().setBackColor(color::ActiveBorder);
            } else {
                combo->asCombo().setBackColor(color::CaptionText);
            }
            // Stores the combo in the member named by the table, for example cmbJudet_ for the
            // Spitale page, so later code reaches it by name.
            this->*entry.member = combo;
        }
        auto* list = new QTreeWidget(page);
        list->setObjectName(QString::fromLatin1(kind.listName));
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        QStringList headers;
        for (std::size_t c = 0; c < kind.columnCount; ++c) headers << QString::fromLatin1(kind.columns[c]);
        list->setHeaderLabels(headers);
        list->header()->setStretchLastSection(true);
        list->setColumnWidth(0, 110);
        // CostSpital gives 0 here: with only two columns, its second column is the last one and
        // stretches instead.
        if (kind.secondColumnWidth > 0) list->setColumnWidth(1, kind.secondColumnWidth);
        // A double click, or Enter on the current row for a user of the keyboard.
        connect(list, &QTreeWidget::itemActivated, this,
                [this, list](QTreeWidgetItem* item) { onDoubleClick(list, item); });
        grid->addWidget(list, row, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        // Tabs are added in table order, so lists_, the tab index and the kind value all share one
        // numbering.
        lists_[static_cast<size_t>(kind.kind)] = list;
        ssTab_->addTab(page, QString::fromLatin1(kind.tab));
    }
    // cmbJudetSpital_ exists only once the loop has built the CostSpital page, so this connection
    // has to come after the loop. Its handler runs inside Trapped.
    connect(cmbJudetSpital_, &HostedControl::Click, this,
            [this] { GlobalUI::Trapped("frmSelect", "cmbJudetSpital_Click", [this] { cmbJudetSpital_Click(); }); });

    auto* bottom = new QHBoxLayout;
    cmdCauta_ = new QPushButton(QStringLiteral("Cauta..."), this);
    cmdCauta_->setObjectName(QStringLiteral("cmdCauta"));
    lblCount_ = new QLabel(QStringLiteral("0"), this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    lblCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCount_->setMinimumWidth(60);
    lblTextCount_ = new QLabel(QStringLiteral("inregistrari"), this);
    lblTextCount_->setObjectName(QStringLiteral("lblTextCount"));
    bottom->addWidget(cmdCauta_);
    bottom->addStretch(1);
    bottom->addWidget(lblCount_);
    bottom->addWidget(lblTextCount_);
    layout->addLayout(bottom);
    connect(cmdCauta_, &QPushButton::clicked, this, &frmSelect::cmdCauta_Click);

    // Only the tab of the current kind is shown (activation picks it).
    for (int tab = 0; tab < ssTab_->count(); ++tab) ssTab_->setTabVisible(tab, false);
    resize(600, 440);
}

frmSelect::~frmSelect() = default;

const frmSelect::KindInfo* frmSelect::current() const {
    // Returns null until mlTipSelect_ is set; every handler then returns without doing anything.
    return mlTipSelect_ ? &kinds()[static_cast<size_t>(*mlTipSelect_)] : nullptr;
}

HostedControl* frmSelect::combo(const char* name) const { return findControl(this, QString::fromLatin1(name)); }

void frmSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activation runs once in the dialog's lifetime. A later show neither prepares the combos
    // again nor appends the caption a second time.
    if (activated_) return;
    activated_ = true;
    GlobalUI::Trapped("frmSelect", "Form_Activate", [this] { activate(); });
}

void frmSelect::activate() {
    lblCount_->setText(QStringLiteral("0"));
    const KindInfo* kind = current();
    if (!kind) return;
    const int tab = static_cast<int>(kind->kind);
    setWindowTitle(windowTitle() + QString::fromLatin1(kind->caption));
    ssTab_->setTabVisible(tab, true);
    ssTab_->setCurrentIndex(tab);
    // Focus moves to the kind's first combo (or to Cauta) before prepare fills the combos.
    tabStep();
    (this->*kind->prepare)();
}

void frmSelect::prepareSpitale() {
    const GlobalUI::Session& s = GlobalUI::session();
    refillCombo(*cmbJudet_, s.lists().gListaJudete());
    // A county id of -1 means none is configured. In that case the combo stays editable and starts
    // on its first entry, if it has one; otherwise the county is locked to the configured key.
    if (s.config().gIdJudet() != -1) {
        cmbJudet_->asCombo().setEnabled(false);
        cmbJudet_->asCombo().setBackColor(color::ButtonFace);
        selectKeyIfPresent(*cmbJudet_, s.config().gIdJudet());
    } else {
        cmbJudet_->asCombo().setEnabled(true);
        cmbJudet_->asCombo().setBackColor(color::CaptionText);
        if (cmbJudet_->asCombo().listCount() > 0) cmbJudet_->asCombo().setListIndex(0);
    }
}

void frmSelect::prepareCostSpital() {
    const GlobalUI::Session& s = GlobalUI::session();
    refillCombo(*cmbPerioadaSpital_, s.lists().gListaPerioade());
    refillCombo(*cmbJudetSpital_, s.lists().gListaJudete());
    selectKeyIfPresent(*cmbJudetSpital_, s.config().gIdJudet());  // its Click fills the hospitals
}

void frmSelect::prepareSectii() {
    const GlobalUI::Session& s = GlobalUI::session();
    refillCombo(*cmbSpitalSectie_, s.lists().gListaSpitale());
    selectKeyIfPresent(*cmbSpitalSectie_, s.config().gIdSpital());
}

void frmSelect::prepareCostSectie() { refillCombo(*cmbPerioadaSectie_, GlobalUI::session().lists().gListaPerioade()); }

QWidget* frmSelect::focusTarget(const KindInfo& kind) const {
    return kind.focus ? (this->*kind.focus)->widget() : cmdCauta_;
}

void frmSelect::tabStep() {
    const int tab = ssTab_->currentIndex();
    // A tab index outside the table falls back to the Cauta button.
    QWidget* target =
        tab >= 0 && tab < static_cast<int>(kinds().size()) ? focusTarget(kinds()[static_cast<size_t>(tab)]) : cmdCauta_;
    target->setFocus(Qt::OtherFocusReason);
}

void frmSelect::cmbJudetSpital_Click() {
    cmbSpital_->asCombo().clear();
    // The hospital combo is refilled with the hospitals of the chosen county, then the configured
    // hospital is selected if it is among them.
    GlobalUI::FillCombo(cmbSpital_->object(), hospitalList(cheie(*cmbJudetSpital_)));
    selectKeyIfPresent(*cmbSpital_, GlobalUI::session().config().gIdSpital());
}

std::string frmSelect::whereSpitale() const {
    // A selected county with key 12 gives " WHERE a.IdJudet=12". The leading space lets the clause
    // follow the query text directly.
    if (cmbJudet_->asCombo().listIndex() != -1) return " WHERE a.IdJudet=" + std::to_string(cheie(*cmbJudet_));
    // A configured county that the list does not hold still bounds the search.
    if (const int32_t county = GlobalUI::session().config().gIdJudet(); county != -1)
        return " WHERE a.IdJudet=" + std::to_string(county);
    return "";
}

std::string frmSelect::whereCostSpital() const {
    std::string where;
    // Period keys below 1 add no period filter.
    if (const int32_t period = cheie(*cmbPerioadaSpital_); period >= 1)
        where = " WHERE a.IdPerioada=" + std::to_string(period);
    if (const int32_t hospital = cheie(*cmbSpital_); hospital != -1)
        where += (where.empty() ? " WHERE a.IdSpital=" : " And a.IdSpital=") + std::to_string(hospital);
    return where;
}

std::string frmSelect::whereSectii() const {
    if (cmbSpitalSectie_->asCombo().listIndex() != -1)
        return " WHERE a.IdSpital=" + std::to_string(cheie(*cmbSpitalSectie_));
    // The wards are always those of the configured hospital, listed or not.
    if (const int32_t hospital = GlobalUI::session().config().gIdSpital(); hospital != -1)
        return " WHERE a.IdSpital=" + std::to_string(hospital);
    return "";
}

std::string frmSelect::whereCostSectie() const {
    // The configured hospital id always bounds the ward sheets, whatever the combos hold.
    const std::string hospital = std::to_string(GlobalUI::session().config().gIdSpital());
    if (const int32_t period = cheie(*cmbPerioadaSectie_); period >= 1)
        return " WHERE a.IdPerioada=" + std::to_string(period) + " And a.IdSpital=" + hospital;
    return " WHERE a.IdSpital=" + hospital;
}

void frmSelect::cmdCauta_Click() {
    const KindInfo* kind = current();
    if (!kind) return;
    // The hourglass spans the whole trapped search, including the list fill.
    Hourglass hourglass;
    GlobalUI::Trapped("frmSelect", "cmdCauta_Click", [this, kind] {
        // The old rows, the count and the previous result are cleared before searching, so a
        // search that fails shows an empty list and not stale rows.
        lists_[static_cast<size_t>(kind->kind)]->clear();
        lblCount_->setText(QStringLiteral("0"));
        mcolResult_.reset();
        // The clause is kept in msWhere_ alongside the result it produced.
        msWhere_ = (this->*kind->where)();
        // A fresh object of the kind's class runs the search, and the collection it returns is
        // held in mcolResult_.
        mcolResult_ = kind->newObject().loadList(msWhere_);
        if (!mcolResult_) com::raise(com::errc::ObjectNotSet, "frmSelect", "Cautarea nu a intors nici o lista.");
        fillList(*mcolResult_);
    });
}

void frmSelect::fillList(com::IDispatch& collection) {
    const KindInfo* kind = current();
    if (!kind) return;
    const QList<QTreeWidgetItem*> rows = kind->rows(collection);
    // The count shows the rows actually built, so items skipped as null are not counted.
    lblCount_->setText(QString::number(rows.size()));
    if (rows.isEmpty()) return noRowsFound();
    QTreeWidget* list = lists_[static_cast<size_t>(kind->kind)];
    list->addTopLevelItems(rows);
    list->setFocus(Qt::OtherFocusReason);
    // The first row is made current, so Enter chooses it at once.
    list->setCurrentItem(list->topLevelItem(0));
}

void frmSelect::noRowsFound() {
    showInfo("Nu exista inregistrari in baza pentru selectia efectuata !");
    // After the message, focus returns to the field the kind searches by, or to Cauta.
    if (const KindInfo* kind = current()) focusTarget(*kind)->setFocus(Qt::OtherFocusReason);
}

void frmSelect::onDoubleClick(QTreeWidget* list, QTreeWidgetItem* item) {
    if (!item) return;  // nothing chosen: the dialog stays open
    const KindInfo* kind = current();
    if (!kind) return;
    {
        Hourglass hourglass;
        // Only the list of the current kind chooses; another one hands back the last id.
        if (list == lists_[static_cast<size_t>(kind->kind)]) {
            const bool read = GlobalUI::Trapped("frmSelect", "lstSelect_DblClick", [&] {
                // The first column holds the id. If its text does not convert, Trapped reports
                // false and the dialog stays open without emitting anything.
                mlItemId_ = com::Variant(item->text(0).toStdString()).toLong();
            });
            if (!read) return;
        }
        // The second argument is always empty. The signal is emitted while the hourglass is still
        // up, and the dialog is accepted only after it is gone.
        emit ItemSelectat(mlItemId_, QString());
    }
    accept();
}

}  // namespace velmora
