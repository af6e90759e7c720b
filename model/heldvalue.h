#pragma once

// The value a pin holds: a data container that either belongs to the pin or to
// someone else (the output that produced it, the conversion cache of another value,
// the caller). Only own() makes the pin an owner; replacing or dropping an owned value
// frees it, a borrowed one is never freed here.

#include <utility>

#include "runtime/owned.h"
#include "values/container.h"

namespace qel {

class HeldValue {
public:
    HeldValue() = default;
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    ~HeldValue() { clear(); }

    Container* get() const { return value_; }
    bool owned() const { return owned_; }

    // Holds a value that stays someone else's. Handing back the value already held
    // changes nothing: freeing it first would leave the pin pointing at freed memory.
    void borrow(Container* value) { replace(value, false); }
    // Holds a value that the pin now owns.
    void own(Container* value) { replace(value, true); }
    // Drops the value, freeing it when owned.
    void clear() { replace(nullptr, false); }

    // Hands an owned value over to the caller and keeps nothing; nil for a borrowed one.
    Owned<Container> takeOwned() {
        Owned<Container> taken(owned_ ? value_ : nullptr);
        value_ = nullptr;
        owned_ = false;
        return taken;
    }

private:
    void replace(Container* value, bool own) {
        if (value && value == value_) {
            owned_ = owned_ || own;
            return;
        }
        Owned<Container> old(owned_ ? value_ : nullptr);
        value_ = value;
        owned_ = own && value;
    }

    Container* value_ = nullptr;
    bool owned_ = false;
};

}  // namespace qel
