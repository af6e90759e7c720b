/*
 * Turns selector names into small ids and finds the function that a class, or its nearest
 * superclass, has for an id. Classes are registered first; msgStartRuntime then binds them, which
 * gives each method entry its id, and only after that switches the cache on. A send tries the
 * cache, then msgFindMethod, which initialises the class on first use, searches the superclass
 * chain and stores what it finds. Nil receivers, missing classes and unknown selectors get
 * fallback functions, so a lookup always answers something callable. The tables here have no locks
 * and rely on a single runtime thread.
 */
#include "runtime/msgruntime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/classregistry.h"
#include "runtime/errors.h"
#include "runtime/methodcache.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"

namespace qel {

// Ids are handed out without gaps from 1 up to this value, so a range test tells an id from a name
// pointer; 0 means no selector.
SelectorId msgLastSelectorId = 0;

namespace detail {
bool msgCacheEnabled = false;
MethodCache msgCache;
}  // namespace detail

namespace {

constexpr unsigned bucketCount = 1021;

SelectorEntry* buckets[bucketCount];
std::deque<SelectorEntry> entryPool;  // entries never move once made
bool started = false;
// True only while registerClasses binds late classes, which lets msgClassRecordMade accept the
// records made on the way.
bool registering = false;
std::vector<ClassRecord*> madeRecords;
// The keys view the class names without copying them, so those texts must stay alive.
std::map<std::string_view, const ClassRecord*> boundByName;
// No id until the runtime starts: before that any thread may use it.
std::atomic<std::thread::id> runtimeThread;

unsigned hashName(const char* name) {
    std::uint32_t h = 0;
    for (int k = 0; name[k]; ++k) {
        // Each byte is XORed into one of four positions in turn: "ab" gives 97 ^ (98 << 8) =
        // 25185, hence bucket 681. The signed char fixes the result for bytes from 0x80 up,
        // whatever the sign of plain char.
        const auto byte = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(name[k])));
        h ^= byte << (8 * (k % 4));
    }
    return h % bucketCount;
}

SelectorId knownId(const char* name) {
    const SelectorEntry* e = msgFindSelector(name);
    return e ? e->id : 0;
}

void bindMethodList(ClassRecord* cls) {
    // The flag makes binding a one-time step, so callers may ask again freely.
    if (cls->flags() & ClassRecord::Bound) return;
    for (MethodEntry& m : cls->methods()) m.id = msgInternSelector(m.name)->id;
    cls->addFlags(ClassRecord::Bound);
}

void msgBindMethodLists(ClassRecord* cls) {
    bindMethodList(cls);
    if (cls->flags() & ClassRecord::IsClass) bindMethodList(cls->metaclass());
}

// The class whose first use initialises: for a metaclass, the class it describes.
ClassRecord* classOfRecord(const ClassRecord* cls) {
    return const_cast<ClassRecord*>(cls->isMetaclass() ? cls->instanceClass() : cls);
}

Imp searchChain(const ClassRecord* start, SelectorId sel) {
    for (ClassRecord* c = const_cast<ClassRecord*>(start); c; c = c->superclass()) {
        // Ids in an unbound list are not set yet, so the list is bound before it is compared. The
        // walk goes from the class towards the root, so an override is found before the method it
        // replaces.
        if (!(c->flags() & ClassRecord::Bound)) msgBindMethodLists(classOfRecord(c));
        for (const MethodEntry& m : c->methods())
            if (m.id == sel) return m.imp;
    }
    return nullptr;
}

// Module graph: the root refers to every module in class-name order; a module uses
// the module of its superclass, which therefore lands behind it in the order.
void orderModules(ModuleDescriptor* m, std::map<const ClassRecord*, ModuleDescriptor*>& byClass,
                  std::map<ModuleDescriptor*, bool>& visited, std::deque<ModuleDescriptor*>& order) {
    // Marked before the recursion, so that a module is placed only once.
    visited[m] = true;
    if (ClassRecord* super = m->classRecord()->superclass()) {
        auto it = byClass.find(super);
        if (it != byClass.end() && !visited[it->second]) orderModules(it->second, byClass, visited, order);
    }
    // The superclass has been pushed by now, so this module lands in front of it: for B under A,
    // the order becomes B, A.
    order.push_front(m);
}

[[noreturn]] void classFault(const ClassRecord* cls, const char* fault) {
    std::fflush(stdout);
    std::fprintf(stderr, "FATAL: class %s %s\n", cls->className(), fault);
    std::fflush(stderr);
    std::abort();
}

// Interns the selectors of a module's class, so that sends by name find its methods. Look-ups
// by class name take the first of a name, so a second class of it is refused.
void bindModule(ModuleDescriptor* m) {
    ClassRecord* cls = m->classRecord();
    // An existing name is left as it is by emplace, so binding the same record again passes and
    // only a different record under that name aborts.
    const auto [named, fresh] = boundByName.emplace(cls->className(), cls);
    if (!fresh && named->second != cls) classFault(cls, "is defined twice");
    cls->setModule(m);
    msgBindMethodLists(cls);
    m->flags |= 2;
}

void checkAllRegistered() {
    // Only bindModule sets a record's module here, so a record without one was never registered.
    for (const ClassRecord* cls : madeRecords)
        if (!cls->module()) classFault(cls, "is used but not registered");
}

}  // namespace

// Start-up binds the modules registered by then; those registered later are bound as
// they come.
void registerClasses(std::initializer_list<ClassListEntry> classes) {
    std::vector<ModuleDescriptor*> added;
    for (const ClassListEntry& c : classes) {
        const std::vector<ModuleDescriptor*>& known = registeredModules();
        if (std::any_of(known.begin(), known.end(),
                        [&](const ModuleDescriptor* m) { return m->classRecord == c.classRecord; }))
            continue;
        added.push_back(new ModuleDescriptor{c.sourceName, c.classRecord, 0});
        // Added at once, so a class listed twice in the same call is also skipped the second time.
        registeredModules().push_back(added.back());
    }
    if (!started) return;
    // Asking a module for its class may make the record, which would abort after start-up without
    // this flag.
    registering = true;
    for (ModuleDescriptor* m : added) bindModule(m);
    registering = false;
    checkAllRegistered();  // their superclasses too
}

void msgClassRecordMade(ClassRecord* cls) {
    if (started && !registering) classFault(cls, "is used but not registered");
    madeRecords.push_back(cls);
}

MethodCache& msgMethodCache() { return detail::msgCache; }

bool msgRuntimeStarted() { return started; }

bool msgOnRuntimeThread() {
    const std::thread::id owner = runtimeThread.load(std::memory_order_relaxed);
    // A default id means that no owner is stored yet, and then every thread passes.
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void msgWrongThread(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "FATAL: %s on a thread other than the runtime thread\n", what);
    std::fflush(stderr);
    std::abort();
}

SelectorId msgStartRuntime(int, int) {
    if (started) return msgLastSelectorId;
    // Sorts a copy, leaving the registration order alone. Sorting by class name makes the binding
    // order, and with it the selector ids, independent of the order of registration.
    std::vector<ModuleDescriptor*> modules = registeredModules();
    std::sort(modules.begin(), modules.end(), [](const ModuleDescriptor* a, const ModuleDescriptor* b) {
        return std::strcmp(a->classRecord()->className(), b->classRecord()->className()) < 0;
    });
    std::map<const ClassRecord*, ModuleDescriptor*> byClass;
    for (ModuleDescriptor* m : modules) byClass[m->classRecord()] = m;
    std::map<ModuleDescriptor*, bool> visited;
    std::deque<ModuleDescriptor*> order;
    for (ModuleDescriptor* m : modules)
        if (!visited[m]) orderModules(m, byClass, visited, order);
    for (ModuleDescriptor* m : order) bindModule(m);
    checkAllRegistered();
    // Set only after binding, since records made during the steps above would otherwise be
    // refused.
    started = true;
    runtimeThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    sc_smallblocksowner();
    msgMethodCache().clear();
    detail::msgCacheEnabled = true;
    return msgLastSelectorId;
}

SelectorEntry* msgFindSelector(const char* name) {
    if (!name) return nullptr;
    for (SelectorEntry* e = buckets[hashName(name)]; e; e = e->next)
        if (e->name[0] == name[0] && std::strcmp(e->name, name) == 0) return e;
    return nullptr;
}

SelectorEntry* msgInternSelector(const char* name) {
    if (!name) return nullptr;
    if (SelectorEntry* e = msgFindSelector(name)) return e;
    SelectorEntry*& head = buckets[hashName(name)];
    // The new entry becomes the head and links to the old one. It keeps the name pointer, not a
    // copy, so the text must outlive the runtime.
    head = &entryPool.emplace_back(SelectorEntry{head, name, ++msgLastSelectorId});
    return head;
}

SelectorId msgSelectorIdForName(Selector sel) {
    // A value that is already an id also answers 0, so callers test for an id first.
    if (sel.value == 0 || msgIsSelectorId(sel.value)) return 0;
    const SelectorEntry* e = msgFindSelector(reinterpret_cast<const char*>(sel.value));
    return e ? e->id : 0;
}

Word msgSelectorName(Selector sel) {
    if (!msgIsSelectorId(sel.value)) return sel.value;
    // Ids have no index, so this scans every bucket; the sends shown here use it only for error
    // texts.
    for (SelectorEntry* chain : buckets)
        for (SelectorEntry* e = chain; e; e = e->next)
            if (e->id == static_cast<SelectorId>(sel.value)) return reinterpret_cast<Word>(e->name);
    return sel.value;
}

const char* msgSelectorText(Selector sel) {
    if (sel.value == 0) return "nil";
    const Word name = msgSelectorName(sel);
    return msgIsSelectorId(name) ? "?" : reinterpret_cast<const char*>(name);
}

Imp msgFindMethod(const ClassRecord* cls, SelectorId sel) {
    if (!cls) return msgFreedImp;
    const ClassRecord* meta = cls->isMetaclass() ? cls : cls->metaclass();
    // Must precede the search: once the method is cached, later sends hit the cache and skip this
    // test.
    if (!(meta->flags() & ClassRecord::Initialized)) msgInitializeClass(classOfRecord(cls));
    if (Imp imp = searchChain(cls, sel)) {
        // Stored under the class asked for, not the one that holds the method, so an inherited
        // method is found directly next time. Failures are not cached.
        if (detail::msgCacheEnabled) msgMethodCache().store(cls, sel, imp);
        return imp;
    }
    return msgNotRecognizedImp;
}

Imp msgLookupSuper(const ClassRecord* cls, SelectorId sel) {
    if (cls && detail::msgCacheEnabled)
        if (Imp imp = msgMethodCache().probe(cls, sel)) return imp;
    return msgFindMethod(cls, sel);
}

Imp msgLookup(const Object* receiver, SelectorId sel) {
    msgCheckRuntimeThread("message send");
    if (!receiver) return msgNilImp;
    return msgLookupSuper(receiver->class_(), sel);
}

bool msgRespondsTo(const Object* obj, Selector sel) {
    // An unknown name yields id 0, which no bound method carries, so the answer is false.
    SelectorId id = msgIsSelectorId(sel.value) ? static_cast<SelectorId>(sel.value) : msgSelectorIdForName(sel);
    if (!id || !obj || !obj->class_()) return false;
    const ClassRecord* cls = obj->class_();
    if (detail::msgCacheEnabled && msgMethodCache().probe(cls, id)) return true;
    const Imp imp = searchChain(cls, id);
    // Only an initialised class may be cached: a send that hits skips initialisation.
    const ClassRecord* meta = cls->isMetaclass() ? cls : cls->metaclass();
    if (imp && detail::msgCacheEnabled && (meta->flags() & ClassRecord::Initialized)) msgMethodCache().store(cls, id, imp);
    return imp != nullptr;
}

void msgInitializeClass(ClassRecord* cls) {
    ClassRecord* super = cls->superclass();
    if (super && !(super->metaclass()->flags() & ClassRecord::Initialized)) msgInitializeClass(super);
    ClassRecord* meta = cls->metaclass();
    // Tested again because the superclass's own initialize may have sent to this class and
    // initialised it already.
    if (meta->flags() & ClassRecord::Initialized) return;
    // Set before initialize runs, so that sends from within it to the same class do not start it
    // again.
    meta->addFlags(ClassRecord::Initialized);
    bindMethodList(meta);
    const SelectorId init = knownId("initialize");
    // Only the class's own list is searched; an inherited initialize is not run again for each
    // subclass.
    for (const MethodEntry& m : meta->methods()) {
        if (m.id == init) {
            m.imp(cls, init, 0, 0, 0);
            return;
        }
    }
}

Word msgNilImp(Object*, SelectorId, Word, Word, Word) { return 0; }

Word msgFreedImp(Object*, SelectorId sel, Word, Word, Word) {
    // The receiver has no class to work with, so the record of Object raises the error instead.
    raiseNamed(Object::classRecord(), NamedError::messageToFreedObject, msgSelectorText(sel));
}

Word msgNotRecognizedImp(Object* receiver, SelectorId sel, Word, Word, Word) {
    const SelectorId dnr = knownId("doesNotRecognize:");
    // The failed selector travels as the argument of doesNotRecognize:. If that message is itself
    // unknown, sel equals dnr on the second pass, which ends the recursion.
    if (sel != dnr) return msgLookup(receiver, dnr)(receiver, dnr, static_cast<Word>(sel), 0, 0);
    if (receiver == Object::classRecord()) {
        std::fflush(stdout);
        std::fputs("FATAL INTERNAL MESSAGING ERROR\n", stderr);
        std::fflush(stderr);
        errBreakHook();
        std::exit(1);
    }
    raiseNamed(Object::classRecord(), NamedError::doesNotRecognizeUnrecognized, objectClassName(receiver));
}

Word msgSendLookup(Object* receiver, Selector sel, Word a1, Word a2, Word a3) {
    const SelectorId id = msgIsSelectorId(sel.value) ? static_cast<SelectorId>(sel.value) : msgSelectorIdForName(sel);
    if (receiver && receiver->class_() && detail::msgCacheEnabled) {
        msgCheckRuntimeThread("message send");
        // Names missed the inline path in msgSend, so the front way is tried again now that the id
        // is known.
        if (Imp imp = detail::msgCache.front(receiver->class_(), id)) return imp(receiver, id, a1, a2, a3);
    }
    return msgLookup(receiver, id)(receiver, id, a1, a2, a3);
}

}  // namespace qel
