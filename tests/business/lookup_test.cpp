// The lookup-list strings ("id&text|" per row, the last one included), on empty tables and
// with Null texts, and the single-value lookups.
#include "BusinessFixture.h"

namespace businesstest {
namespace {

// No rows are seeded here, so each test fills the tables it needs.
class LookupTest : public BusinessTest {};

// An empty table gives "", with no separator left over.
TEST_P(LookupTest, EveryListIsEmptyOnEmptyTables) {
    EXPECT_EQ(create<vb::_Judet>(vb::ProgId::Judet)->GetListaComboJudete(), "");
    auto spital = create<vb::_Spital>(vb::ProgId::Spital);
    EXPECT_EQ(spital->GetListaComboSpitale(1), "");
    EXPECT_EQ(spital->GetListaComboInformatii(), "");
    EXPECT_EQ(create<vb::_Perioada>(vb::ProgId::Perioada)->GetListaComboPerioade(), "");
    auto sectie = create<vb::_Sectie>(vb::ProgId::Sectie);
    EXPECT_EQ(sectie->GetListaComboSectii(), "");
    EXPECT_EQ(sectie->GetListaComboSectiiFiltrat(5), "");
}

TEST_P(LookupTest, RowsTextsAndNulls) {
    exec("INSERT INTO Nom_Judete (IdJudet, DenJudet) VALUES (1, 'Cluj'), (2, 'Alba')");
    exec(
        "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES "
        "(9, '34', 'Beta', 1), (5, '12', 'Alpha', 1), (6, 'H0', NULL, 1), (7, 'X', 'Y', 2)");
    exec(
        "INSERT INTO Nom_Informatii (IdInformatie, CodInformatie, DenInformatie) VALUES (3, 'B', 'Doi'), (4, 'A', "
        "'Unu')");
    exec("INSERT INTO Nom_Perioade (IdPerioada, DenPerioada) VALUES (1, 'Ianuarie'), (2, NULL)");
    exec("INSERT INTO Lista_Sectii (IdSectie, CodSectie, SectieNume) VALUES (12, 'B', 'Chirurgie'), (11, 'A', 'ATI')");
    exec(
        "INSERT INTO Lista_Sectii___Filtrat (IdSectieFiltrat, IdSpital, IdSectie, NrSectie) VALUES "
        "(21, 5, 12, 1), (22, 5, 11, 2), (23, 5, 11, 1), (24, 7, 11, 1)");

    // No order of its own: the rows as the database keeps them, not by name.
    EXPECT_EQ(create<vb::_Judet>(vb::ProgId::Judet)->GetListaComboJudete(), "1&Cluj|2&Alba|");
    auto spital = create<vb::_Spital>(vb::ProgId::Spital);
    std::string col = ";", row = "#";  // the delimiters asked for are neither read nor changed
    // County 1 sorted by code gives '12' (id 5), '34' (id 9) and 'H0' (id 6). The text is
    // code---name, and a Null name empties the whole text, so the row reads "6&" and not "H0---".
    EXPECT_EQ(spital->GetListaComboSpitale(1, col, row), "5&12---Alpha|9&34---Beta|6&|");
    EXPECT_EQ(col + row, ";#");
    // The rows are sorted by code: A (id 4), then B (id 3).
    EXPECT_EQ(spital->GetListaComboInformatii(), "4&A---Unu|3&B---Doi|");

    auto perioada = create<vb::_Perioada>(vb::ProgId::Perioada);
    // Period 2's Null name leaves only "2&".
    EXPECT_EQ(perioada->GetListaComboPerioade(), "1&Ianuarie|2&|");
    EXPECT_EQ(perioada->GetListaComboPerioade(" WHERE a.IdPerioada=1"), "1&Ianuarie|");
    EXPECT_EQ(perioada->GetDenScurta(1), "Ianuarie");
    // An unknown id returns "".
    EXPECT_EQ(perioada->GetDenScurta(99), "");
    const com::Error nullName = errorOf([&] { perioada->GetDenScurta(2); });
    EXPECT_EQ(nullName.number(), com::errc::InvalidUseOfNull);
    // A Null name raises InvalidUseOfNull, and its source is not an Ambrel_Core one.
    EXPECT_EQ(nullName.source().rfind("Ambrel_Core", 0), std::string::npos);  // not trapped

    auto sectie = create<vb::_Sectie>(vb::ProgId::Sectie);
    EXPECT_EQ(sectie->GetListaComboSectii(), "11&A---ATI|12&B---Chirurgie|");
    // Hospital 5's wards are sorted by type code, then by number: 23 (A, 1), 22 (A, 2), 21 (B, 1).
    // Ward 24 belongs to hospital 7 and is left out.
    EXPECT_EQ(sectie->GetListaComboSectiiFiltrat(5), "23&A---ATI---1|22&A---ATI---2|21&B---Chirurgie---1|");

    // By-reference outputs reach a late-bound caller too.
    std::vector<Variant> args{Variant(int32_t{22}), Variant(), Variant(), Variant()};
    auto& dispatch = static_cast<com::IDispatch&>(*sectie);
    // The method is found through GetIDOfName. The first argument is the id, and the other three
    // receive hospital, type and number.
    dispatch.Invoke(*dispatch.GetIDOfName("GetInfoSectieFiltrat"), com::InvokeKind::Method, args);
    // Ward 22's hospital 5, type 11 and number 2 are written back into the caller's argument
    // vector.
    EXPECT_EQ(args[1], Variant(int32_t{5}));
    EXPECT_EQ(args[2], Variant(int32_t{11}));
    EXPECT_EQ(args[3], Variant(int32_t{2}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LookupTest, allEngines(), engineName);

}  // namespace
}  // namespace businesstest
