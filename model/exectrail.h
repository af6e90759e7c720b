#pragma once

// The execution trail of the 3.x mode: the objects the interpretive engine has at work
// (loops between turns, blocked and sleeping objects) show as executing while a run
// holds, and as executed once it ends. Nothing happens in the compiled modes, whose
// engine highlights as it runs.

namespace qel {

class Collection;

// What the trail asks of an interpretive engine: what it has at work, once each, in a
// new collection the caller frees (the iterators, blockers and sleepers of its threads,
// or the iterators alone). An engine without threads of objects is none.
class TrailSource {
public:
    virtual Collection* activeObjects() const = 0;
    virtual Collection* activeIterators() const = 0;

protected:
    ~TrailSource() = default;
};

// The objects at work lose their highlight; with nextToo the object that runs next and
// those that called it lose the next-to-execute mark first.
void clearTascorTrail(bool nextToo);
// The loops at work show as executing.
void markTascorTrail();
// The loops at work lose their highlight and show as executed.
void concludeTascorTrail();
// The loops at work, taken before an error's search for a pin aborts them; nil outside
// the 3.x mode. Concluding them shows them executed when no pin takes the error; the
// list is freed either way.
Collection* tascorTrailAtWork();
void concludeTascorTrail(Collection* atWork);

}  // namespace qel
