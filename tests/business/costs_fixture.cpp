/*
 * Prepares each cost-sheet test's database: after the base fixture's own setup it inserts three
 * periods, two hospitals, two ward types and two wards of hospital 1. It also creates the hospital
 * and ward sheets through the registry by their program ids.
 */
#include "costs_fixture.h"

namespace coststest {

using namespace Velmora_Business;

void CostsTest::SetUp() {
    // The base setup runs first because the reference rows go into the database and connection it
    // prepares.
    BusinessTest::SetUp();
    addReferenceRows();
}

void CostsTest::addReferenceRows() {
    // Ward rows 7 and 8 belong to hospital 1 and point at ward types 12 and 13, with ward numbers
    // 2 and 1; the ward-sheet lookups read exactly these values.
    for (const char* row : {
             "INSERT INTO Nom_Perioade VALUES (1, 'Ianuarie 2024', '2024-01-01 00:00:00', '2024-01-31 00:00:00')",
             "INSERT INTO Nom_Perioade VALUES (2, 'Februarie 2024', '2024-02-01 00:00:00', '2024-02-29 00:00:00')",
             "INSERT INTO Nom_Perioade VALUES (3, 'Martie 2024', '2024-03-01 00:00:00', '2024-03-31 00:00:00')",
             "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (1, 'H1', 'Spitalul Unu', 5)",
             "INSERT INTO Nom_Spitale (IdSpital, CodSpital, DenSpital, IdJudet) VALUES (2, 'H2', 'Spitalul Doi', 6)",
             "INSERT INTO Lista_Sectii VALUES (12, 'CH', 'Chirurgie')",
             "INSERT INTO Lista_Sectii VALUES (13, 'IN', 'Interne')",
             "INSERT INTO Lista_Sectii___Filtrat (IdSectieFiltrat, IdSpital, IdSectie, NrSectie) VALUES (7, 1, 12, 2)",
             "INSERT INTO Lista_Sectii___Filtrat (IdSectieFiltrat, IdSpital, IdSectie, NrSectie) VALUES (8, 1, 13, 1)",
         })
        exec(row);
}

com::ComPtr<_CostSpital> CostsTest::newCostSpital() { return businesstest::create<_CostSpital>(ProgId::CostSpital); }

com::ComPtr<_CostSectie> CostsTest::newCostSectie() { return businesstest::create<_CostSectie>(ProgId::CostSectie); }

}  // namespace coststest
