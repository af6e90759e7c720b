#pragma once

// One owned text, so that texts can live in lists of objects.

#include "runtime/object.h"

namespace qel {

class CharString : public Object {
    QEL_CLASS(CharString, Object)
public:
    const char* str() const override;
    // Keeps a copy of the text; nil leaves none.
    CharString* str(const char* text);
    // Keeps a copy of the first n characters of text, none of them NUL (nil leaves none):
    // a reader that knows the length of what it read saves measuring it.
    CharString* strLength(const char* text, std::size_t n);

    Object* copy() const override;
    Object* free() override;

private:
    // A text of up to shortLength characters sits in held_ itself, so the words and
    // numbers a tree is read into cost one block each; a longer text is a small block whose
    // address held_ holds. A user-space address is below 2^47, its top two bytes zero: a
    // seven-character text fills the seventh, a shorter one marks the eighth.
    static constexpr int shortLength = 7;
    bool isShort() const { return (held_[sizeof held_ - 2] | held_[sizeof held_ - 1]) != 0; }
    char* text() const;
    void text(char* kept);

    char held_[8] = {};
};

}  // namespace qel
