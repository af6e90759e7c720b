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

    Object* copy() const override;
    Object* free() override;

private:
    // A text of up to shortLength characters sits in held_ itself, its last byte marked,
    // so the words and numbers a tree is read into cost one block each; a longer text is
    // a small block whose address held_ holds (a user-space address has a zero top byte).
    static constexpr int shortLength = 6;
    bool isShort() const { return held_[sizeof held_ - 1] != 0; }
    char* text() const;
    void text(char* kept);

    char held_[8] = {};
};

}  // namespace qel
