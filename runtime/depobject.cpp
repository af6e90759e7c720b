/*
 * Lets an object keep a collection of others to be told when it changes, and read itself from
 * keyword text. The changed methods all end in dependentsUpdateBecauseChangedAt, which sends
 * updateBecause:changed:at: to the entries in turn. The eachDependentPerform methods send a
 * selector of the caller's choice over the same collection. That collection belongs to this object
 * and is made when the first dependent arrives, so it is null until then.
 */
#include "runtime/depobject.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/stream.h"

namespace qel {

QEL_DEFINE_CLASS(DepObject, "@",
                 QEL_METHOD("addDependent:", &DepObject::addDependent),
                 QEL_METHOD("removeDependent:", &DepObject::removeDependent),
                 QEL_METHOD("dependents", &DepObject::dependents),
                 QEL_METHOD("changed", static_cast<DepObject* (DepObject::*)()>(&DepObject::changed)),
                 QEL_METHOD("changed:", static_cast<DepObject* (DepObject::*)(Change)>(&DepObject::changed)),
                 QEL_METHOD("changedAt:", static_cast<DepObject* (DepObject::*)(int)>(&DepObject::changedAt)),
                 QEL_METHOD("changed:at:", static_cast<DepObject* (DepObject::*)(Change, int)>(&DepObject::changedAt)),
                 QEL_METHOD("updateBecause:changed:at:", &DepObject::updateBecauseChangedAt),
                 QEL_METHOD("dependentsUpdateBecause:changed:at:", &DepObject::dependentsUpdateBecauseChangedAt),
                 QEL_METHOD("saveTo:level:", &DepObject::saveToLevel),
                 QEL_METHOD("getFrom:", static_cast<DepObject* (DepObject::*)(Stream*)>(&DepObject::getFrom)),
                 QEL_METHOD("get:from:",
                            static_cast<void (DepObject::*)(const char*, Stream*)>(&DepObject::getFrom)));

DepObject* DepObject::addDependent(Object* dependent) {
    if (!dependents_) dependents_ = Collection::new_();
    dependents_->addIfAbsent(dependent);
    return this;
}

DepObject* DepObject::removeDependent(Object* dependent) {
    if (dependents_) dependents_->remove(dependent);
    return this;
}

DepObject* DepObject::changed() { return changedAt(Change::any, 0); }

DepObject* DepObject::changed(Change change) { return changedAt(change, 0); }

DepObject* DepObject::changedAt(int index) { return changedAt(Change::any, index); }

DepObject* DepObject::changedAt(Change change, int index) {
    dependentsUpdateBecauseChangedAt(this, change, index);
    return this;
}

// Does nothing, so a dependent derived from DepObject may ignore changes; one that reacts
// overrides it.
void DepObject::updateBecauseChangedAt(Object*, Change, int) {}

void DepObject::dependentsUpdateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!dependents_) return;
    // The selector is interned once, on the first notification that finds a collection, and its id
    // is kept for later ones.
    static const SelectorId update = msgInternSelector("updateBecause:changed:at:")->id;
    const ClassRecord* lastClass = nullptr;
    Imp imp = nullptr;
    // By position: a dependent may add or remove dependents while it is told.
    for (int i = 0; i < dependents_->size(); ++i) {
        Object* dependent = dependents_->at(i);
        if (!dependent) continue;
        // The method is looked up again only when the class differs from the previous dependent's.
        // Dependents of classes A, A, B, A take three lookups.
        if (!imp || dependent->class_() != lastClass) {
            lastClass = dependent->class_();
            imp = msgLookup(dependent, update);
        }
        // Dependents are plain Objects and need not derive from DepObject, so the call goes
        // through the looked-up method and not through the virtual one.
        imp(dependent, update, reinterpret_cast<Word>(sender), static_cast<Word>(aspectOf(change)), index);
    }
}

void DepObject::eachDependentPerform(Selector sel) { eachDependentPerformWithWithWith(sel, 0, 0, 0); }

void DepObject::eachDependentPerformWith(Selector sel, Word a1) { eachDependentPerformWithWithWith(sel, a1, 0, 0); }

void DepObject::eachDependentPerformWithWith(Selector sel, Word a1, Word a2) {
    eachDependentPerformWithWithWith(sel, a1, a2, 0);
}

void DepObject::eachDependentPerformWithWithWith(Selector sel, Word a1, Word a2, Word a3) {
    if (!dependents_) return;
    for (int i = 0; i < dependents_->size(); ++i)
        if (Object* dependent = dependents_->at(i)) msgSend(dependent, sel, a1, a2, a3);
}

void DepObject::eachDependentPerformWithWithIntWithInt(Selector sel, Word a1, std::int16_t a2, std::int32_t a3) {
    eachDependentPerformWithWithWith(sel, a1, a2, a3);
}

void DepObject::saveToLevel(Stream*, int) {}

DepObject* DepObject::getFrom(Stream* reader) {
    if (!reader) return this;
    // findClosure runs after each keyword, also after one that the handler did not recognise,
    // before the next key is asked for.
    while (const char* keyword = reader->nextKey()) {
        getFrom(keyword, reader);
        reader->findClosure();
    }
    return this;
}

// Reached for keywords that no override handled. It only warns, so reading goes on with the next
// keyword.
void DepObject::getFrom(const char* keyword, Stream*) { cautionWithStr("ignoring unknown keyword '%s'", keyword); }

Object* DepObject::copy() const {
    auto* twin = static_cast<DepObject*>(Object::copy());
    // A copy starts without dependents. Were the pointer carried over, both objects would free the
    // same collection.
    twin->dependents_ = nullptr;
    return twin;
}

Object* DepObject::copyFrom(const Object* other) {
    // The former collection is owned and would be lost by the overwrite.
    if (dependents_) dependents_ = static_cast<Collection*>(dependents_->free());
    Object::copyFrom(other);
    // Whatever pointer the base copy brought in belongs to the other object, so it is dropped here
    // and not freed.
    dependents_ = nullptr;
    return this;
}

Object* DepObject::free() {
    if (dependents_) dependents_ = static_cast<Collection*>(dependents_->free());
    return Object::free();
}

}  // namespace qel
