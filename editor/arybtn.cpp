/*
 * Carries a button's number formatter through creation, copying and freeing, leaving it to
 * GenField to supply, duplicate and dispose of it.
 */
#include "editor/arybtn.h"

#include "editor/genfield.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(AryBtn, nullptr);

Object* AryBtn::initialize() {
    super::initialize();
    formatter_ = GenField::defaultFormatter();
    return this;
}

Object* AryBtn::copy() const {
    auto* twin = static_cast<AryBtn*>(super::copy());
    twin->formatter_ = GenField::copyFormatter(formatter_);
    return twin;
}

Object* AryBtn::free() {
    formatter(nullptr);
    return super::free();
}

AryBtn* AryBtn::formatter(Formatter* f) {
    // Setting the formatter already held must not free it, since it stays in use.
    if (f != formatter_) GenField::freeFormatter(formatter_);
    formatter_ = f;
    return this;
}

}  // namespace qel
