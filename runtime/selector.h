#pragma once

// Selector identities and method implementations: the word-level vocabulary of
// sending a message by selector value.

#include <cstdint>

namespace qel {

class Object;

// A word: an object, a pointer or an integer passed to or answered by a method.
using Word = std::intptr_t;

// Run-time identity of a selector: 1, 2, 3 ... in the order names are interned.
using SelectorId = std::uint32_t;

// A method as the runtime calls it: receiver, selector id, three word arguments.
using Imp = Word (*)(Object* receiver, SelectorId sel, Word a1, Word a2, Word a3);

// A selector handed over by value: either its id or a pointer to its name. The two
// are told apart by the id range, as msgSelectorIdForName does.
struct Selector {
    Word value;
    constexpr Selector(SelectorId id) : value(static_cast<Word>(id)) {}
    constexpr Selector(int id) : value(id) {}
    Selector(const char* name) : value(reinterpret_cast<Word>(name)) {}
    static constexpr Selector ofWord(Word w) {
        Selector s(0);
        s.value = w;
        return s;
    }
};

}  // namespace qel
