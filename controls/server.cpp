// The library's creatable classes.
#include <array>

#include "com/server.h"
#include "control_cont.h"
#include "control_personal.h"
#include "grid/my_grid.h"
#include "my_combo.h"
#include "pagina_proprietati_object.h"

namespace {

// Each factory below makes one new object of its class through com::make, with the interface given
// beside it, and answers it as IUnknown; the table further down points at them.
com::ComPtr<com::IUnknown> createControlPersonal() {
    return com::make<quillon::ControlPersonal, quillon::IControlPersonal>();
}

com::ComPtr<com::IUnknown> createMyCombo() { return com::make<quillon::MyCombo, quillon::IMyCombo>(); }

com::ComPtr<com::IUnknown> createControlCont() { return com::make<quillon::ControlCont, quillon::IControlCont>(); }

// The property page is made with the general IPropertyPage interface, not one of its own name as
// the other classes have.
com::ComPtr<com::IUnknown> createPaginaProprietati() {
    return com::make<quillon::PaginaProprietatiObject, quillon::IPropertyPage>();
}

com::ComPtr<com::IUnknown> createMyGrid() { return com::make<quillon::MyGrid, quillon::IMyGrid>(); }

// Each entry pairs a class's ProgId and ClassId with its factory; the size, five, counts the
// entries, so a class added needs it raised.
const std::array<com::ClassInfo, 5> classes{{
    {quillon::control_personal::ProgId, quillon::control_personal::ClassId, &createControlPersonal},
    {quillon::my_combo::ProgId, quillon::my_combo::ClassId, &createMyCombo},
    {quillon::control_cont::ProgId, quillon::control_cont::ClassId, &createControlCont},
    {quillon::pagina_proprietati::ProgId, quillon::pagina_proprietati::ClassId, &createPaginaProprietati},
    {quillon::my_grid::ProgId, quillon::my_grid::ClassId, &createMyGrid},
}};

}  // namespace

// The table the library's entry points serve.
std::span<const com::ClassInfo> com::server::libraryClasses() { return classes; }
