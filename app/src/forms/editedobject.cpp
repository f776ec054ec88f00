/*
 * Wraps one of four business interfaces in a variant beside its IDispatch, so the shared members
 * run through whichever interface is held. Each constructor stores the typed pointer and the same
 * object as dispatch_. visit checks dispatch_, then std::visit calls a lambda on the held ComPtr,
 * and each shared member is one such lambda. raiseNot picks 91 for no object and 13 for a class
 * mismatch.
 */
#include "forms/editedobject.h"

#include "com/error.h"

namespace velmora {

namespace vb = Velmora_Business;

EditedObject::EditedObject(com::ComPtr<vb::_Spital> object) : held_(object), dispatch_(object) {}
EditedObject::EditedObject(com::ComPtr<vb::_Sectie> object) : held_(object), dispatch_(object) {}
EditedObject::EditedObject(com::ComPtr<vb::_CostSpital> object) : held_(object), dispatch_(object) {}
EditedObject::EditedObject(com::ComPtr<vb::_CostSectie> object) : held_(object), dispatch_(object) {}

// Runs the call on the held interface; no object raises 91.
template <class Call>
decltype(auto) EditedObject::visit(Call&& call) const {
    // A default-constructed object has a null dispatch_ and a null first alternative in the
    // variant, so this check must come before visiting.
    if (!dispatch_) raiseNot(true);
    return std::visit([&call](const auto& object) -> decltype(auto) { return call(object); }, held_);
}

com::IDispatch& EditedObject::operator*() const {
    if (!dispatch_) raiseNot(true);
    return *dispatch_;
}

void EditedObject::raiseNot(bool none) {
    if (none) com::raise(com::errc::ObjectNotSet, "Velmora", "Obiectul editat nu este setat.");
    // When none is false the ObjectNotSet branch is skipped and the mismatch is raised.
    com::raise(com::errc::TypeMismatch, "Velmora", "Obiectul nu este de tipul asteptat.");
}

vb::_CostSheet& EditedObject::costSheet() const {
    // A held, non-null _CostSpital is returned directly. Anything else goes through
    // as<_CostSectie>, which raises 91 or 13 when that is not what is held.
    if (const auto* hospital = std::get_if<com::ComPtr<vb::_CostSpital>>(&held_); hospital && *hospital)
        return **hospital;
    return as<vb::_CostSectie>();
}

com::Guid EditedObject::eventsIid() const {
    return visit([](const auto& object) {
        using Interface = std::remove_pointer_t<decltype(object.get())>;
        return vb::ClassOf<Interface>::Events::iid;
    });
}

bool EditedObject::isNew() const {
    return visit([](const auto& object) { return object->get_IsNew(); });
}

bool EditedObject::isDirty() const {
    return visit([](const auto& object) { return object->get_IsDirty(); });
}

void EditedObject::setDirty(bool value) const {
    visit([value](const auto& object) { object->put_IsDirty(value); });
}

com::ComPtr<vb::_BrokenRules> EditedObject::errors() const {
    return visit([](const auto& object) { return object->get_Errors(); });
}

void EditedObject::clear() const {
    visit([](const auto& object) { object->Clear(); });
}

void EditedObject::markDeleted() const {
    visit([](const auto& object) { object->Delete(); });
}

bool EditedObject::save() const {
    return visit([](const auto& object) { return object->Save(true); });
}

bool EditedObject::load(int32_t id) const {
    return visit([id](const auto& object) { return object->Load(id); });
}

EditedObject EditedObject::copy() const {
    return visit([](const auto& object) { return EditedObject(object->CopyMe()); });
}

com::ComPtr<com::IDispatch> EditedObject::loadList(const std::string& where) const {
    return visit([&where](const auto& object) { return com::ComPtr<com::IDispatch>(object->LoadList(where)); });
}

}  // namespace velmora
