/*
 * Keeps the lookup data the forms use, rebuilding each piece from fresh business objects. The
 * cache holds the county and report lists. The session gets the county, ward and period lists, and
 * the hospital list through setConfiguration. Construction refreshes everything. gCache holds the
 * single shared instance, which stays empty until something assigns it.
 */
#include "forms/cache.h"

#include "forms/business.h"
#include "session/session.h"

namespace velmora {

namespace vb = Velmora_Business;

Cache::Cache() { RefreshAll(); }

void Cache::RefreshAll() {
    RefreshJudete();
    RefreshSpitale();
    RefreshSectii();
    RefreshPerioade();
    RefreshRapoarte();
}

void Cache::RefreshJudete() {
    judete_ = newObject<vb::_Judet>()->LoadList("");
    GlobalUI::session().lists().setListaJudete(newObject<vb::_Judet>()->GetListaComboJudete("&", "|"));
}

void Cache::RefreshSpitale() {
    // The same configuration again: the session reloads its county's list and tells no window.
    GlobalUI::Session& s = GlobalUI::session();
    s.setConfiguration(s.config());
}

void Cache::RefreshSectii() {
    GlobalUI::session().lists().setListaSectii(newObject<vb::_Sectie>()->GetListaComboSectii("&", "|"));
}

void Cache::RefreshPerioade() {
    GlobalUI::session().lists().setListaPerioade(newObject<vb::_Perioada>()->GetListaComboPerioade("", "&", "|"));
}

void Cache::RefreshRapoarte() { rapoarte_ = newObject<vb::_Raport>()->LoadList(""); }

}  // namespace velmora

namespace GlobalUI {

std::shared_ptr<velmora::Cache>& gCache() {
    // A function-local static, so it is created on the first call and starts null.
    static std::shared_ptr<velmora::Cache> cache;
    return cache;
}

}  // namespace GlobalUI
