/*
 * Stores a message in parts and sends it on demand. The building methods each fill one slot and
 * hand the rest to the next shorter form, ending in the selector setter, and return the block so
 * calls can be chained. The execute methods resolve the selector first and send only if that gives
 * a nonzero id.
 */
#include "runtime/block.h"

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"

namespace qel {

// The receiver and selector accessors are overloaded as getter and setter, so the casts pick which
// one each message name binds to.
QEL_DEFINE_CLASS(Block, "@$$$$",
                 QEL_METHOD("receiver:selector:", &Block::receiverSelector),
                 QEL_METHOD("receiver:selector:with:", &Block::receiverSelectorWith),
                 QEL_METHOD("receiver:selector:withStr:", &Block::receiverSelectorWithStr),
                 QEL_METHOD("selector:with:", &Block::selectorWith),
                 QEL_METHOD("selector:with:with:", &Block::selectorWithWith),
                 QEL_METHOD("receiver", static_cast<Object* (Block::*)() const>(&Block::receiver)),
                 QEL_METHOD("receiver:", static_cast<Block* (Block::*)(Object*)>(&Block::receiver)),
                 QEL_METHOD("selector", static_cast<SelectorId (Block::*)()>(&Block::selector)),
                 QEL_METHOD("selector:", static_cast<Block* (Block::*)(Selector)>(&Block::selector)),
                 QEL_METHOD("argIndex:value:", &Block::argIndexValue),
                 QEL_METHOD("argAtIndex:", &Block::argAtIndex),
                 QEL_METHOD("execute", &Block::execute),
                 QEL_METHOD("executeOn:", &Block::executeOn),
                 QEL_METHOD("executeWith:", &Block::executeWith),
                 QEL_METHOD("executeWith:with:", &Block::executeWithWith));

Block* Block::receiverSelector(Object* r, Selector s) {
    receiver_ = r;
    return selector(s);
}

Block* Block::receiverSelectorWith(Object* r, Selector s, Word a) {
    receiver_ = r;
    return selectorWith(s, a);
}

Block* Block::receiverSelectorWithWith(Object* r, Selector s, Word a, Word b) {
    receiver_ = r;
    return selectorWithWith(s, a, b);
}

Block* Block::receiverSelectorWithWithWith(Object* r, Selector s, Word a, Word b, Word c) {
    receiver_ = r;
    return selectorWithWithWith(s, a, b, c);
}

// Only the pointer is stored, as a word, so the text must outlive every execution that uses it.
Block* Block::receiverSelectorWithStr(Object* r, Selector s, const char* text) {
    return receiverSelectorWith(r, s, reinterpret_cast<Word>(text));
}

// Slots 1 and 2 keep what they held before, and executeOn still passes them along.
Block* Block::selectorWith(Selector s, Word a) {
    arguments_[0] = a;
    return selector(s);
}

Block* Block::selectorWithWith(Selector s, Word a, Word b) {
    arguments_[1] = b;
    return selectorWith(s, a);
}

// Slots fill from the last to the first: c into 2, b into 1, a into 0, then the selector.
Block* Block::selectorWithWithWith(Selector s, Word a, Word b, Word c) {
    arguments_[2] = c;
    return selectorWithWith(s, a, b);
}

Block* Block::receiver(Object* r) {
    receiver_ = r;
    return this;
}

// The id overwrites the stored word, so a name is gone after the first call, even when it resolved
// to 0.
SelectorId Block::selector() {
    selector_ = selectorFor(Selector::ofWord(selector_));
    return static_cast<SelectorId>(selector_);
}

Block* Block::selector(Selector s) {
    selector_ = s.value;
    return this;
}

Block* Block::argIndexValue(std::int16_t i, Word value) {
    checkIndex(i);
    arguments_[i] = value;
    return this;
}

Word Block::argAtIndex(std::int16_t i) const {
    checkIndex(i);
    return arguments_[i];
}

Word Block::execute() { return executeOn(receiver_); }

// The target serves for this send alone; the stored receiver stays as it was. All three argument
// slots are passed, whether or not they were set.
Word Block::executeOn(Object* target) {
    const SelectorId id = selector();
    return id ? msgSend(target, id, arguments_[0], arguments_[1], arguments_[2]) : 0;
}

// x takes the place of the stored arguments, which are neither sent nor changed.
Word Block::executeWith(Word x) {
    const SelectorId id = selector();
    return id ? msgSend(receiver_, id, x) : 0;
}

Word Block::executeWithWith(Word x, Word y) {
    const SelectorId id = selector();
    return id ? msgSend(receiver_, id, x, y) : 0;
}

// Guards the three-element array before it is read or written: 0 to 2 pass, while -1 or 3 raises
// with the index as detail.
void Block::checkIndex(std::int16_t i) const {
    if (i < 0 || i > 2) raiseNamed(this, NamedError::blockArgIndexOutOfRange, i);
}

}  // namespace qel
