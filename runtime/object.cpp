/*
 * Implements what all objects share: making and freeing them, copying, asking for their class,
 * sending by selector and raising errors in their name. Most of it works through isa_, the class
 * word, whose record supplies the name, the size and the copying operations. Those operations
 * overwrite isa_ along with the other fields, so the methods that use them put the right class
 * back afterwards. The perform family ends in one method that resolves the selector and calls the
 * implementation found, and the reporter methods pass on to the class.
 */
#include "runtime/object.h"

#include <cmath>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/parkederrorsource.h"
#include "runtime/scmemory.h"

namespace qel {

namespace {

// Sent to a class, "class" answers that class itself; Object::class_() would answer its isa_
// instead.
Object* classSideSelf(ClassRecord* cls) { return cls; }

// The nearest class that both records inherit from.
const ClassRecord* commonAncestor(const ClassRecord* a, const ClassRecord* b) {
    // Walks up from a, so the first class that b also inherits from is the nearest.
    for (const ClassRecord* c = a; c; c = c->superclass())
        if (b->inheritsFrom(c)) return c;
    return nullptr;
}

}  // namespace

ClassRecord* Object::classRecord() {
    // Both records are function statics built on the first call, which makes them usable during
    // static initialization. meta comes first because record is constructed with it.
    static ClassRecord meta;
    static ClassRecord record(
        meta, "Object", nullptr, "#", sizeof(Object),
        ClassOps{&Instantiator::create<Object>, nullptr, nullptr, nullptr},
        {QEL_METHOD("initialize", &Object::initialize), QEL_METHOD("free", &Object::free),
         QEL_METHOD("awake", &Object::awake), QEL_METHOD("new", &Object::newInstanceRefused),
         QEL_METHOD("copy", &Object::copy), QEL_METHOD("copyFrom:", &Object::copyFrom),
         QEL_METHOD("transformInto:", &Object::transformInto), QEL_METHOD("self", &Object::self),
         QEL_METHOD("class", &Object::class_), QEL_METHOD("name", &Object::name), QEL_METHOD("str", &Object::str),
         QEL_METHOD("allocatedSize", &Object::allocatedSize), QEL_METHOD("isKindOf:", &Object::isKindOf),
         QEL_METHOD("compare:", &Object::compare), QEL_METHOD("doesNotRecognize:", &Object::doesNotRecognize),
         QEL_METHOD("toggleDebugMode", &Object::toggleDebugMode),
         QEL_METHOD("debugModeEnabled", &Object::debugModeEnabled), QEL_METHOD("errorBeep", &Object::errorBeep),
         QEL_METHOD("reportError", &Object::reportError), QEL_METHOD("reportCaution:in:", &Object::reportCautionIn),
         QEL_METHOD("isInteractive", &Object::isInteractive), QEL_METHOD("testError:", &Object::testError),
         QEL_METHOD("clearError", &Object::clearError), QEL_CLASS_METHOD("new", &ClassRecord::new_),
         QEL_CLASS_METHOD("newNoInit", &ClassRecord::newNoInit), QEL_CLASS_METHOD("class", &classSideSelf)});
    return &record;
}

// The class list registers the root through this, as it does every class of QEL_DEFINE_CLASS.
extern "C" ClassRecord* qelClass_Object() { return Object::classRecord(); }

Object* Object::new_() { return Instantiator::make<Object>(true); }
Object* Object::newNoInit() { return Instantiator::make<Object>(false); }

// Sized: the small-block heap files a block under its size, and the virtual destructor
// hands the size of the object's own class back.
void* Object::operator new(std::size_t size) { return sc_smallalloc(size); }
void Object::operator delete(void* block, std::size_t size) { sc_smallfree(block, size); }

Object* Object::initialize() { return this; }

// An override must release its own parts before calling this, as the object no longer exists on
// return. The nil result lets a caller clear its pointer in the same statement.
Object* Object::free() {
    if (!isa_) raiseNamed(this, NamedError::freeOfFreedObject);
    isa_ = nullptr;
    // The error's source outlives no object: readers of the error state would chase it.
    forgetErrorSource(this);
    delete this;
    return nullptr;
}

// The operator is noexcept, so an error raised by free() here would end the program instead of
// unwinding.
void ObjectFree::operator()(Object* obj) const noexcept { obj->free(); }

Object* Object::awake() { return this; }

Object* Object::newInstanceRefused() {
    doesNotRecognize("new");
    // Reached only if a subclass overrides doesNotRecognize() to return; the one here raises.
    return nullptr;
}

Object* Object::copy() const {
    const ClassOps& ops = isa_->ops();
    if (!ops.clone) subclassResponsibility("copy");
    return ops.clone(this);
}

Object* Object::copyFrom(const Object* other) {
    // The two objects may be of sibling classes; only the fields of their nearest shared class are
    // copied. The result is not tested for nil because all classes descend from Object.
    const ClassRecord* common = commonAncestor(isa_, other->isa_);
    if (!common->ops().assign) subclassResponsibility("copyFrom:");
    ClassRecord* own = isa_;
    common->ops().assign(this, other);
    // The assignment also copied other's class word, which would make this object pass for an
    // instance of other's class.
    isa_ = own;
    return this;
}

Object* Object::transformInto(ClassRecord* target) {
    const char* mine = isa_->ivarTypes();
    const char* theirs = target->ivarTypes();
    // Only the shorter of the two layouts is compared: "ii" and "ii$C" agree over two characters
    // and pass, while "i$" and "ii$C" differ at the second and raise.
    const std::size_t common = std::min(std::strlen(mine), std::strlen(theirs));
    const ClassRecord* ancestor = commonAncestor(isa_, target);
    if (std::strncmp(mine, theirs, common) != 0 || !ancestor->ops().assign)
        raiseNamed(this, NamedError::transformIvarsDiffer);
    // Made without initialize(), since the assignment below fills the shared fields from this
    // object.
    Object* result = target->newNoInit();
    ancestor->ops().assign(result, this);
    result->isa_ = target;
    ClassRecord* own = isa_;
    // The result now holds the same field values, so they are reset here before free() can release
    // anything they refer to. The class word is put back because free() takes a nil one for an
    // object already freed. Callers must use the result and drop the receiver.
    ancestor->ops().reset(this);
    isa_ = own;
    free();
    return result;
}

const char* Object::name() const { return objectClassName(this); }
const char* Object::str() const { return objectClassName(this); }
std::size_t Object::allocatedSize() const { return isa_ ? isa_->instanceSize() : 0; }

bool Object::isKindOf(const ClassRecord* cls) const { return isa_ && isa_->inheritsFrom(cls); }

bool Object::respondsTo(Selector sel) const { return msgRespondsTo(this, sel); }

SelectorId Object::selectorFor(Selector sel) const {
    // A Selector carries either a numeric id or a name. A name that is not known comes out as 0,
    // which performWithWithWith() turns into an error.
    return msgIsSelectorId(sel.value) ? static_cast<SelectorId>(sel.value) : msgSelectorIdForName(sel);
}

// The lookup is made for receiver, not for this object.
Imp Object::impForUsing(Selector sel, const Object* receiver) const {
    if (sel.value == 0) return nullptr;
    return msgLookup(receiver, selectorFor(sel));
}

int Object::compare(Object*) { subclassResponsibility("compare:"); }

Word Object::perform(Selector sel) { return performWithWithWith(sel, 0, 0, 0); }
Word Object::performWith(Selector sel, Word a1) { return performWithWithWith(sel, a1, 0, 0); }
Word Object::performWithWith(Selector sel, Word a1, Word a2) { return performWithWithWith(sel, a1, a2, 0); }

Word Object::performWithWithWith(Selector sel, Word a1, Word a2, Word a3) {
    const SelectorId id = selectorFor(sel);
    if (!id) raiseNamed(this, NamedError::performOfUnknownSelector);
    // The shorter forms fill the missing arguments with 0, so the implementation is handed three
    // words whatever the selector takes.
    return msgLookup(this, id)(this, id, a1, a2, a3);
}

void Object::subclassResponsibility(Selector sel) const {
    errorNumberWithStrWithStr(991, objectClassName(this), msgSelectorText(sel));
}

void Object::notImplemented(Selector sel) const {
    errorNumberWithStrWithStr(993, objectClassName(this), msgSelectorText(sel));
}

Word Object::doesNotRecognize(Selector sel) {
    errorNumberWithStrWithStr(995, objectClassName(this), msgSelectorText(sel));
}

void Object::boundsErrorRange(long value, long low, long high) const {
    errorNumberWithRealWithRealWithReal(401, static_cast<double>(value), static_cast<double>(low),
                                        static_cast<double>(high));
}

void Object::notImplementedYet(const char* text) const {
    double whole;
    // The fraction of the current second makes the seed: .25 gives 25000. This reseeds the shared
    // generator, so later draws elsewhere follow from it.
    numSeedRandom(static_cast<int>(std::modf(clockUnixSeconds(), &whole) * 100000));
    char line[errorMessageSize];
    std::snprintf(line, sizeof line, "send $%.2f to %s.   :-)", numRandomUnit() * 1000, text ? text : "");
    addErrorInfo(line);
    // An instance raises in the name of its class. A class, known by its isa_ being a metaclass,
    // raises in its own.
    Object* source = isa_ && !isa_->isMetaclass() ? static_cast<Object*>(isa_) : const_cast<Object*>(this);
    source->errorNumberWithStr(997, "Sorry, feature is under construction");
}

Object* Object::toggleDebugMode() {
    // Levels above 1 are not remembered: from 2 the first toggle gives 0 and the next gives 1. The
    // level is shared by all objects.
    errorState.debugLevel = errorState.debugLevel <= 0 ? 1 : 0;
    return this;
}

bool Object::debugModeEnabled() const { return errorState.debugLevel > 0; }

void Object::errorBeep() {
    if (isa_) isa_->errorBeep();
}

void Object::reportError() { isa_->reportError(); }
void Object::reportCautionIn(const char* text, Object* source) { isa_->reportCautionIn(text, source); }
bool Object::isInteractive() { return isa_->isInteractive(); }

const char* objectClassName(const Object* obj) {
    if (!obj) return "nil";
    if (!obj->class_()) return "FREED(id)";
    return obj->class_()->className();
}

}  // namespace qel
