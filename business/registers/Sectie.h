/*
 * Sectie holds one row of Lista_Sectii___Filtrat: a hospital, a ward type and a ward number, plus
 * the type's name for display. Its statements are built once from Columns through columnList. The
 * load and save statements read only the filtered table. The list statement joins Lista_Sectii to
 * fetch that name. Save, Load, LoadList and CopyMe hand the work to the inherited row helpers. The
 * setters record each change and re-check each required field against its rule text.
 */
#pragma once
// Sectie: one ward of a hospital, a row of Lista_Sectii___Filtrat.
#include <array>
#include <string>
#include <string_view>

#include "framework/EditedEntity.h"
#include "framework/EntityList.h"
#include "typelib/business/Sectie.h"
#include "typelib/business/ErrorNumbers.h"

namespace Velmora_Business {

class Sectie final : public StandardMarks<EditedEntity<Sectie, _Sectie>> {
public:
    using List = EntityList<_Sectii, &_Sectie::get_IdSectieFiltrat>;

    static constexpr std::string_view ClassName = classNameOf<_Sectie>();
    static constexpr std::string_view IdColumn = "IdSectieFiltrat";
    static const std::array<Column<Sectie>, 4> Columns;
    // The statement ends with "=", so it is complete only once the ward's IdSectieFiltrat follows
    // it.
    static inline const std::string LoadSql =
        "Select " + columnList<Sectie>(false) + " From Lista_Sectii___Filtrat a Where a.IdSectieFiltrat=";
    // The join on IdSectie is what lets the CodSectie column's list source, b.SectieNume, be read;
    // the single-table load and save statements cannot supply it.
    static inline const std::string ListSql =
        "Select " + columnList<Sectie>(true) +
        " From Lista_Sectii___Filtrat a Inner Join Lista_Sectii b On a.IdSectie=b.IdSectie ";
    // The text starts with a space, so it can be appended directly after the list statement or a
    // where clause.
    static constexpr std::string_view ListOrder = " Order By b.CodSectie";
    static inline const std::string SaveSql =
        "Select " + columnList<Sectie>(false) + " FROM Lista_Sectii___Filtrat a WHERE a.IdSectieFiltrat=";
    static constexpr com::Guid EventsIid = __Sectie::iid;
    static constexpr std::string_view RuleSectie = "Sectia de lucru trebuie specificata.";
    static constexpr std::string_view RuleNr = "Numarul sectiei de lucru trebuie specificat.";
    // Each rule text is the message passed to setValidated by one setter: RuleSectie by
    // put_IdSectie and RuleNr by put_NrSectie.
    static constexpr std::array<std::string_view, 2> Rules{RuleSectie, RuleNr};

    // The refusals of Save, numbered after the export's refusal in the range of the
    // numbers that objects define for themselves. The cost sheets hang on a ward's
    // hospital, type and number, so these may neither be taken twice nor moved away from
    // the sheets that hold them.
    static constexpr int32_t DuplicateWard = errc::DuplicateWard;
    static constexpr int32_t ChangeOfWardWithSheets = errc::ChangeOfWardWithSheets;
    static constexpr int32_t DeleteOfWardWithSheets = errc::DeleteOfWardWithSheets;
    static constexpr std::string_view DuplicateWardText =
        "Exista deja o sectie de acest tip cu acest numar la spitalul specificat.";
    static constexpr std::string_view ChangedElsewhereText =
        "Sectia a fost modificata de alt utilizator dupa ce a fost incarcata. Notati modificarile, apasati "
        "Renunta, apoi incarcati sectia cu Cauta... si refaceti modificarile.";
    static constexpr std::string_view DeletedElsewhereText =
        "Sectia a fost stearsa de alt utilizator dupa ce a fost incarcata.";

    Sectie() { Clear(); }

    int32_t get_IdSectieFiltrat() override { return id_; }
    // The hospital has no rule attached. With bNotMakeDirty set, the value is stored without
    // marking the entity as changed.
    void put_IdSpital(int32_t value, bool bNotMakeDirty = false) override {
        setMarking(idSpital_, value, !bNotMakeDirty);
    }
    int32_t get_IdSpital() override { return idSpital_; }
    void put_IdSectie(int32_t value, bool bNotMakeDirty = false) override {
        // A value of -1 is the combo's blank (see the column's blank = -1) and breaks RuleSectie.
        // For example, put_IdSectie(-1) flags the rule, while put_IdSectie(7) satisfies it.
        setValidated(idSectie_, value, RuleSectie, value == -1, !bNotMakeDirty);
    }
    int32_t get_IdSectie() override { return idSectie_; }
    // The ward type's name, shown in lists; never saved.
    void put_CodSectie(const std::string& value) override { codSectie_ = value; }
    std::string get_CodSectie() override { return codSectie_; }
    void put_NrSectie(int32_t value, bool bNotMakeDirty = false) override {
        // A value of 0 means no number was entered and breaks RuleNr. Any other value, including a
        // negative one, passes.
        setValidated(nrSectie_, value, RuleNr, value == 0, !bNotMakeDirty);
    }
    int32_t get_NrSectie() override { return nrSectie_; }

    void Clear() override;
    bool Save(bool bolStartTran = true) override { return saveRow(bolStartTran); }
    bool Load(int32_t vIdSectieFiltrat) override { return loadRow(vIdSectieFiltrat); }
    com::ComPtr<_Sectii> LoadList(const std::string& SQLWhereClause = "") override { return loadList(SQLWhereClause); }
    com::ComPtr<_Sectie> CopyMe() override { return copyEntity(); }
    std::string GetListaComboSectii(const std::string& = "&", const std::string& = "|") override;
    std::string GetListaComboSectiiFiltrat(int32_t vIdSpital, const std::string& = "&",
                                           const std::string& = "|") override;
    void GetInfoSectieFiltrat(int32_t vIdSectieFiltrat, int32_t& vIdSpital, int32_t& vIdSectie,
                              int32_t& vNrSectie) override;

    void checkBeforeSave();

    static const com::DispatchTable<Sectie>& dispatchTable();

private:
    // These initial values are the same blanks that the setters treat as missing: -1 for the
    // hospital and ward type, 0 for the number.
    int32_t idSpital_ = -1;
    int32_t idSectie_ = -1;
    std::string codSectie_;
    int32_t nrSectie_ = 0;
};

// The ward type's name comes from the list statement's join only.
inline constexpr std::array<Column<Sectie>, 4> Sectie::Columns{{
    column<Sectie, &Sectie::idSpital_, &Sectie::get_IdSpital, &Sectie::put_IdSpital>(
        "IdSpital", {.control = "cmbSpital", .rowPosition = 1, .blank = -1}),
    column<Sectie, &Sectie::idSectie_, &Sectie::get_IdSectie, &Sectie::put_IdSectie>(
        "IdSectie", {.control = "cmbSectie", .rowPosition = 2, .blank = -1}),
    column<Sectie, &Sectie::codSectie_, &Sectie::get_CodSectie, &Sectie::put_CodSectie>(
        "CodSectie", {.listSource = "b.SectieNume As CodSectie", .use = ColumnUse::ListOnly}),
    column<Sectie, &Sectie::nrSectie_, &Sectie::get_NrSectie, &Sectie::put_NrSectie>("NrSectie",
                                                                                     {.control = "ctlNrSectie",
                                                                                      .rowPosition = 3}),
}};

}  // namespace Velmora_Business
