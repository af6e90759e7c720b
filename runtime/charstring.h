#pragma once

// One owned text, so that texts can live in lists of objects.

#include "runtime/object.h"

namespace qel {

class CharString : public Object {
    QEL_CLASS(CharString, Object)
public:
    const char* str() const override { return text_; }
    // Keeps a copy of the text; nil leaves none.
    CharString* str(const char* text);

    Object* copy() const override;
    Object* free() override;

private:
    char* text_ = nullptr;
};

}  // namespace qel
