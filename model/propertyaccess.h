#pragma once

// Reaching an object's properties through its kind's list: the handlers bound to one
// object, and the conversions every reader and writer of property values shares.

#include <cstdint>
#include <unordered_map>

#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/appearance.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"

namespace qel::props {

// Selector texts of property descriptions are static: each is interned once and then
// found by its address, which saving a large program asks for many times per object.
inline SelectorId selectorId(const char* selector) {
    static std::unordered_map<const char*, SelectorId> ids;
    const auto [at, added] = ids.try_emplace(selector);
    if (added) at->second = msgInternSelector(selector)->id;
    return at->second;
}

// The handlers of one property bound to one object.
class Handlers {
public:
    Handlers(NPortDevice* object, const PropDesc* d) : object_(object), d_(d) {}
    bool hasDefault() const { return d_->defFunc; }
    Word get(Word a1 = 0, Word a2 = 0) const { return call(d_->getFunc, d_->get, a1, a2); }
    Word def(Word a1 = 0, Word a2 = 0) const { return call(d_->defFunc, d_->def, a1, a2); }
    void set(Word a1, Word a2 = 0) const { call(d_->setFunc, d_->set, a1, a2); }
    bool enabled() const { return !d_->enabledFunc || call(d_->enabledFunc, d_->enabled, 0, 0); }

private:
    Word call(Imp imp, const char* selector, Word a1, Word a2) const {
        if (!imp) object_->raiseInternal("property handler missing: ", selector ? selector : d_->internalName);
        // A typed description's handlers were bound without a selector.
        return imp(object_, selector ? selectorId(selector) : SelectorId{0}, a1, a2, 0);
    }
    NPortDevice* object_;
    const PropDesc* d_;
};

template <class T>
Word ptr(T* p) {
    return reinterpret_cast<Word>(p);
}

inline const char* textOf(Word w) { return reinterpret_cast<const char*>(w); }

inline Appearance* appearanceFor(const NPortDevice* object) {
    Appearance* tables = currentAppearance();
    if (!tables) raiseNamed(object, NamedError::propertyWithoutDrawingDriver);
    return tables;
}

inline const PropEnumEntry* enumEntryWithValue(const PropDesc* d, std::int32_t value) {
    for (const PropEnumEntry* e = d->enumeration; e && e->internalName; ++e)
        if (e->value == value) return e;
    return nullptr;
}

// The kind's list; an object without a row gets a list of its own, freed here.
class KindList {
public:
    explicit KindList(NPortDevice* object) {
        list_ = IPFiler::propertyListFor(object, object->devTypeIndex());
        if (object->devTypeIndex() < 0) owned_.reset(list_);
    }
    PropertyList* operator->() const { return list_; }
    PropertyList* get() const { return list_; }

private:
    PropertyList* list_;
    Owned<PropertyList> owned_;
};

}  // namespace qel::props
