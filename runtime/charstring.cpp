#include "runtime/charstring.h"

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(CharString, "#*",
                 QEL_METHOD("str", static_cast<const char* (CharString::*)() const>(&CharString::str)),
                 QEL_METHOD("str:", static_cast<CharString* (CharString::*)(const char*)>(&CharString::str)));

CharString* CharString::str(const char* text) {
    // Copy first: the argument may be the text being replaced.
    char* kept = sc_strdup(text);
    sc_free(text_);
    text_ = kept;
    return this;
}

Object* CharString::copy() const {
    // The text comes first: a twin without its own would free the receiver's.
    OwnedBlock<char> text(sc_strdup(text_));
    auto* twin = static_cast<CharString*>(Object::copy());
    twin->text_ = text.release();
    return twin;
}

Object* CharString::free() {
    text_ = static_cast<char*>(sc_free(text_));
    return Object::free();
}

}  // namespace qel
