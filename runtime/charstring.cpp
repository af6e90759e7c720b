#include "runtime/charstring.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"

namespace qel {

QEL_DEFINE_CLASS(CharString, "*",
                 QEL_METHOD("str", static_cast<const char* (CharString::*)() const>(&CharString::str)),
                 QEL_METHOD("str:", static_cast<CharString* (CharString::*)(const char*)>(&CharString::str)));

namespace {

// Texts are small blocks, freed with the size their length gives: nothing writes into
// a kept text.
char* keep(const char* text, std::size_t length) {
    auto* kept = static_cast<char*>(std::memcpy(sc_smallalloc(length + 1), text, length));
    kept[length] = '\0';
    return kept;
}

char* keep(const char* text) { return text ? keep(text, std::strlen(text)) : nullptr; }

// The n characters of text, n at most 8, as the bytes of one word, read without passing
// their end and without going through memory: the word is stored whole next.
std::uint64_t shortWord(const char* text, std::size_t n) {
    if (n >= 4) {
        std::uint32_t head = 0, tail = 0;
        std::memcpy(&head, text, sizeof head);
        std::memcpy(&tail, text + n - sizeof tail, sizeof tail);
        return head | std::uint64_t{tail} << (8 * (n - sizeof tail));
    }
    if (n == 0) return 0;
    const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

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

CharString* CharString::str(const char* text) { return strLength(text, text ? std::strlen(text) : 0); }

CharString* CharString::strLength(const char* text, std::size_t n) {
    // Copy first: the argument may be the text being replaced.
    std::uint64_t held = 0;
    if (!text) {
        // None held: every byte zero.
    } else if (n <= shortLength) {
        held = shortWord(text, n);
        if (n < shortLength) held |= std::uint64_t{1} << (8 * (sizeof held_ - 1));
    } else {
        held = reinterpret_cast<std::uintptr_t>(keep(text, n));
    }
    drop(this->text());
    std::memcpy(held_, &held, sizeof held_);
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
