#pragma once

// The message runtime: selector interning, start-up binding of the registered
// classes, cached method lookup, first-use class initialisation and the fallbacks
// for nil, freed objects and unknown selectors.

#include "runtime/methodcache.h"
#include "runtime/object.h"
#include "runtime/selector.h"

namespace qel {

class ClassRecord;
class MethodCache;

struct SelectorEntry {
    SelectorEntry* next;
    const char* name;
    SelectorId id;
};

inline constexpr SelectorId msgFirstSelectorId = 1;
extern SelectorId msgLastSelectorId;

// Start-up binds the registered classes, and aborts naming any class whose record was
// made but not registered: sends by name and look-ups by class name would miss it.
SelectorId msgStartRuntime(int, int);
bool msgRuntimeStarted();
// Called by each class record as it is made: once the runtime runs, only registering a
// class may make its record.
void msgClassRecordMade(ClassRecord* cls);

// The runtime serves one thread, the one that started it: its objects, caches, error
// state and escape frames are not shared. Dev builds check the rule at every send
// (msgSend, perform:) and raise and abort with a message saying which it was; other
// threads hand their work over to the runtime thread.
bool msgOnRuntimeThread();
[[noreturn]] void msgWrongThread(const char* what);
inline void msgCheckRuntimeThread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
    if (!msgOnRuntimeThread()) msgWrongThread(what);
#endif
}

Imp msgLookup(const Object* receiver, SelectorId sel);
Imp msgLookupSuper(const ClassRecord* cls, SelectorId sel);
Imp msgFindMethod(const ClassRecord* cls, SelectorId sel);

SelectorEntry* msgInternSelector(const char* name);
SelectorEntry* msgFindSelector(const char* name);
SelectorId msgSelectorIdForName(Selector sel);
Word msgSelectorName(Selector sel);
inline bool msgIsSelectorId(Word value) {
    const auto v = static_cast<std::uintptr_t>(value);
    return v >= msgFirstSelectorId && v <= msgLastSelectorId;
}
bool msgRespondsTo(const Object* obj, Selector sel);
void msgInitializeClass(ClassRecord* cls);

// A selector's name for messages: its text, or "?" for an id no entry carries.
const char* msgSelectorText(Selector sel);

Word msgNilImp(Object* receiver, SelectorId sel, Word, Word, Word);
Word msgFreedImp(Object* receiver, SelectorId sel, Word, Word, Word);
Word msgNotRecognizedImp(Object* receiver, SelectorId sel, Word, Word, Word);

namespace detail {
// Read by the send's short path in every caller, so that a hit costs no call.
extern bool msgCacheEnabled;
extern MethodCache msgCache;
}  // namespace detail

// A send past the cache's front way: names, misses, nil and the runtime not started.
Word msgSendLookup(Object* receiver, Selector sel, Word a1, Word a2, Word a3);

// Sends a selector (id or name) with up to three word arguments. A hit in the front
// way is what the lookup would answer.
inline Word msgSend(Object* receiver, Selector sel, Word a1 = 0, Word a2 = 0, Word a3 = 0) {
    if (receiver && detail::msgCacheEnabled && msgIsSelectorId(sel.value) && receiver->class_()) {
        msgCheckRuntimeThread("message send");
        const auto id = static_cast<SelectorId>(sel.value);
        if (Imp imp = detail::msgCache.front(receiver->class_(), id)) return imp(receiver, id, a1, a2, a3);
    }
    return msgSendLookup(receiver, sel, a1, a2, a3);
}

MethodCache& msgMethodCache();

}  // namespace qel
