#include "runtime/charstring.h"

#include <bit>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/shortcopy.h"

namespace qel {

QEL_DEFINE_CLASS(CharString, "*",
                 QEL_METHOD("str", static_cast<const char* (CharString::*)() const>(&CharString::str)),
                 QEL_METHOD("str:", static_cast<CharString* (CharString::*)(const char*)>(&CharString::str)));

namespace {

// Texts are small blocks, freed with the size their length gives: nothing writes into
// a kept text.
char* keep(const char* text, std::size_t length) {
    return static_cast<char*>(std::memcpy(sc_smallalloc(length + 1), text, length + 1));
}

char* keep(const char* text) { return text ? keep(text, std::strlen(text)) : nullptr; }

char* drop(char* text) {
    if (text) sc_smallfree(text, std::strlen(text) + 1);
    return nullptr;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "the short-text mark is the address's top bytes");

const char* CharString::str() const { return isShort() ? held_ : text(); }

char* CharString::text() const {
    char* kept = nullptr;
    if (!isShort()) std::memcpy(&kept, held_, sizeof kept);
    return kept;
}

void CharString::text(char* kept) { std::memcpy(held_, &kept, sizeof kept); }

CharString* CharString::str(const char* text) {
    // Copy first: the argument may be the text being replaced.
    char held[sizeof held_] = {};
    if (text) {
        const std::size_t length = std::strlen(text);
        if (length <= shortLength) {
            copyShort(held, text, length);
            if (length < shortLength) held[sizeof held - 1] = 1;
        } else {
            char* kept = keep(text, length);
            std::memcpy(held, &kept, sizeof kept);
        }
    }
    drop(this->text());
    std::memcpy(held_, held, sizeof held_);
    return this;
}

Object* CharString::copy() const {
    // The text comes first: a twin without its own would free the receiver's.
    char* mine = text();
    OwnedSmallBlock<char> kept(keep(mine), {mine ? std::strlen(mine) + 1 : 0});
    auto* twin = static_cast<CharString*>(Object::copy());
    if (!isShort()) twin->text(kept.release());
    return twin;
}

Object* CharString::free() {
    drop(text());
    std::memset(held_, 0, sizeof held_);
    return Object::free();
}

}  // namespace qel
