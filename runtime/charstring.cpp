#include "runtime/charstring.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(CharString, "#*",
                 QEL_METHOD("str", static_cast<const char* (CharString::*)() const>(&CharString::str)),
                 QEL_METHOD("str:", static_cast<CharString* (CharString::*)(const char*)>(&CharString::str)));

namespace {

// Texts are small blocks, freed with the size their length gives: nothing writes into
// a kept text.
char* keep(const char* text) {
    if (!text) return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    return static_cast<char*>(std::memcpy(sc_smallalloc(size), text, size));
}

char* drop(char* text) {
    if (text) sc_smallfree(text, std::strlen(text) + 1);
    return nullptr;
}

}  // namespace

CharString* CharString::str(const char* text) {
    // Copy first: the argument may be the text being replaced.
    char* kept = keep(text);
    drop(text_);
    text_ = kept;
    return this;
}

Object* CharString::copy() const {
    // The text comes first: a twin without its own would free the receiver's.
    OwnedSmallBlock<char> text(keep(text_), {text_ ? std::strlen(text_) + 1 : 0});
    auto* twin = static_cast<CharString*>(Object::copy());
    twin->text_ = text.release();
    return twin;
}

Object* CharString::free() {
    text_ = drop(text_);
    return Object::free();
}

}  // namespace qel
