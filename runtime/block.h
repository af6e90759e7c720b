#pragma once

// A deferred message: a receiver, a selector and up to three arguments, sent later
// to the stored receiver or to another one. Menus, buttons and deferred actions keep
// their actions as blocks. Neither the receiver nor the arguments are owned.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class Block : public DepObject {
    QEL_CLASS(Block, DepObject)
public:
    Block* receiverSelector(Object* r, Selector s);
    Block* receiverSelectorWith(Object* r, Selector s, Word a);
    Block* receiverSelectorWithWith(Object* r, Selector s, Word a, Word b);
    Block* receiverSelectorWithWithWith(Object* r, Selector s, Word a, Word b, Word c);
    Block* receiverSelectorWithStr(Object* r, Selector s, const char* text);
    Block* selectorWith(Selector s, Word a);
    Block* selectorWithWith(Selector s, Word a, Word b);
    Block* selectorWithWithWith(Selector s, Word a, Word b, Word c);

    Object* receiver() const { return receiver_; }
    Block* receiver(Object* r);
    // The selector's id; a name given before is converted once and the id kept
    // (0 when no selector has that name).
    SelectorId selector();
    Block* selector(Selector s);
    // Argument 0, 1 or 2; another index raises 999.
    Block* argIndexValue(std::int16_t i, Word value);
    Word argAtIndex(std::int16_t i) const;

    // Without a selector: 0, and nothing is sent.
    Word execute();
    Word executeOn(Object* target);
    Word executeWith(Word x);
    Word executeWithWith(Word x, Word y);

private:
    void checkIndex(std::int16_t i) const;

    Object* receiver_ = nullptr;
    Word selector_ = 0;
    Word arguments_[3] = {};
};

}  // namespace qel
