#pragma once

// DeclSymTab: declared variables, in the order they were declared and found by name
// without regard to case. Each holds a value that fixes its type and shape, a flag
// telling whether it has been set and one telling whether a reset may clear it.
// Assignments are checked against the declaration (declaredVarMatches). Object
// variables with events get their event sink made and dropped as they are set and
// reset, through a hook that the ActiveX layer fills. Every store, in place too, is
// told to whoever watches assignments (globalwatch.h).

#include <atomic>
#include <cstdint>

#include "runtime/depobject.h"
#include "values/globalwatch.h"
#include "values/symtab.h"

namespace qel {

class ComObject;
class Container;

// Connects (connect true) or disconnects the event sink of a declared Object value.
using EventSinkHook = void (*)(ComObject* value, bool connect);
// Installs the hook; nil restores the one that sends the value setupEventSink or
// destroyEventSink. Answers the hook it replaces.
EventSinkHook declSymTabEventSinkHook(EventSinkHook hook);

// A declared variable's place in its table: it stays where it is while
// DeclSymTab::generation stands, so the engine's loops reach it without a look-up.
struct DeclVarPlace {
    char* name;
    Container* value;
    std::uint8_t owned;
    std::uint8_t setYet;
    std::uint8_t overWritable;
};

class DeclSymTab : public DepObject {
    QEL_CLASS(DeclSymTab, DepObject)
public:
    // Counts changes to which names any table holds and where: a variable found once
    // stays at its place until this moves.
    static std::uint32_t generation() { return generation_.load(std::memory_order_relaxed); }
    // Any other table that decides where a name is found (a name space) calls this on
    // every change, so that nothing found before trusts its place.
    static void namesMoved();

    int size() const { return entries_.size(); }
    int capacity() const { return entries_.capacity(); }
    // At least 8 places; entries beyond n are dropped with their names and owned values.
    DeclSymTab* capacity(int n);

    // The table takes the value when owned is set and the call returns.
    DeclSymTab* addNameValueOwnedSetYetIsOverWritable(const char* name, Container* value, std::uint8_t owned,
                                                      std::uint8_t setYet, std::uint8_t overWritable);
    // Stores the value in the first entry of that name (999 when there is none), which
    // owns it as it owned the old one; an owned old value is freed unless it is the
    // value given. The entry counts as set.
    DeclSymTab* atNamePutValue(const char* name, Container* value);

    // The first set entry of that name.
    Container* atName(const char* name) const;
    bool nameExists(const char* name) const;
    int offsetOfName(const char* name) const;
    // The first entry of that name, set or not.
    bool nameExistsEvenIfNotSet(const char* name) const;
    int offsetOfNameEvenIfNotSet(const char* name) const;
    const char* nameAt(int i) const;  // "" outside the table

    // 401 outside the table.
    Container* valueAtOffset(int i) const;
    std::uint8_t setYetAtOffset(int i) const;
    std::uint8_t isOverWritableAtOffset(int i) const;
    std::uint8_t isOwnedAtOffset(int i) const;
    DeclSymTab* setSetYetAtOffset(int i);
    // An owned value that an assignment may overwrite in place; nil otherwise.
    Container* overWritableValueAtOffset(int i) const {
        return entries_.inRange(i) && entries_[i].owned && entries_[i].overWritable ? entries_[i].value : nullptr;
    }
    // For the engine's loops, which find a variable once and then reach it by place on
    // every turn: the value of a set variable, nil when it is unset or the place is
    // outside the table; an owned value likewise, marking it set.
    Container* setValueAtOffset(int i) const {
        return entries_.inRange(i) && entries_[i].setYet ? entries_[i].value : nullptr;
    }
    Container* ownedValueAtOffset(int i) const {
        return entries_.inRange(i) && entries_[i].owned ? entries_[i].value : nullptr;
    }
    void markSetAtOffset(int i) {
        entries_[i].setYet = 1;
        globalAssigned(entries_[i].name, entries_[i].value);
    }
    // Nil outside the table.
    DeclVarPlace* placeAt(int i) { return entries_.inRange(i) ? &entries_[i] : nullptr; }

    // Resets a set, overwritable variable; any other raises 445. Nothing for an unknown name.
    DeclSymTab* unSetAtName(const char* name);
    DeclSymTab* unSetAll();
    // Zero elements; an array keeps its dimensions at one element each.
    static void clearContainer(Container* value);

    DeclSymTab* createEventSinkOfAt(Container* value, int i);
    DeclSymTab* destroyEventSinkOfAt(Container* value, int i);

    Object* removeSymbol(const char* name);

    // Checks an assignment of the value to the declared variable and answers the value
    // to store: the value itself or, when it had to be converted, a new copy. Takes the
    // value: it is freed when a copy replaces it and when the check raises (444, or 999
    // for an undeclared name).
    Container* declaredVarMatches(const char* name, Container* value);

    // The twin has its own names and shares the values, owning none of them.
    Object* copy() const override;
    Object* free() override;

private:
    using Entry = DeclVarPlace;
    // Frees the name and an owned value, dropping its event sink first.
    void drop(Entry& entry);
    void checkOffset(int i) const;
    int firstSet(const char* name) const;
    void unSetAtOffset(int i);

    SymEntries<Entry> entries_;
    static inline std::atomic<std::uint32_t> generation_{1};
};

}  // namespace qel
