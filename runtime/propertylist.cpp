/*
 * Holds an ordered list of property descriptions and resolves the handler names in them to
 * functions on request. Adding goes through nextRecord, which hands out a zeroed record allocated
 * beforehand and marks the list as needing both a sort and a binding; sort and bindFuncsUsing
 * clear those marks, so their work is repeated only after a change. descs_ owns the records and
 * keeps the order of adding, while sorted_ holds the same pointers by internal name for the binary
 * search. Names and handler texts are kept as bare pointers, neither copied nor freed, so they
 * must outlive the list.
 */
#include "runtime/propertylist.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

// Ties selector names to member functions, so a method renamed or given other parameters has to be
// changed here too. The addPropExt variants and addBound are not in the table.
QEL_DEFINE_CLASS(PropertyList, "iiCC^^",
                 QEL_CLASS_METHOD("initialize", &PropertyList::initializeClass),
                 QEL_METHOD("size", &PropertyList::size),
                 QEL_METHOD("capacity:", &PropertyList::capacity),
                 QEL_METHOD("expand", &PropertyList::expand),
                 QEL_METHOD("addProp:", &PropertyList::addProp),
                 QEL_METHOD("addIfAbsentByInternalNameFrom:modelClass:",
                            &PropertyList::addIfAbsentByInternalNameFromModelClass),
                 QEL_METHOD("bindFuncsUsing:", &PropertyList::bindFuncsUsing),
                 QEL_METHOD("propAt:", &PropertyList::propAt),
                 QEL_METHOD("findInternalName:", &PropertyList::findInternalName),
                 QEL_METHOD("findPropWithExternalName:", &PropertyList::findPropWithExternalName),
                 QEL_METHOD("findPropWithInternalName:", &PropertyList::findPropWithInternalName),
                 QEL_METHOD("sortedContents", &PropertyList::sortedContents),
                 QEL_METHOD("sort", &PropertyList::sort),
                 QEL_METHOD("print", &PropertyList::print));

namespace {

// What the runtime answers for a selector that no class implements.
Imp missingHandler = nullptr;

// Equal only when both are present and identical.
bool sameText(const char* a, const char* b) { return a && b && sc_strcmp(a, b) == 0; }

// Stands in for a nil text wherever one would reach a %s or a std::string, neither of which
// accepts a null pointer.
const char* shown(const char* text) { return text ? text : "(nil)"; }

// Text beyond 599 characters is cut off, which vsnprintf does without overrunning the line.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...) {
    char line[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// Compares the whole value rather than single bits, so a combination that has no constant of its
// own prints as "unknown".
const char* flagsName(int flags) {
    switch (flags) {
        case PROP_NONE: return "PROP_NONE";
        case PROP_NOPRINT: return "PROP_NOPRINT";
        case PROP_NODOC: return "PROP_NODOC";
        case PROP_NOFIND: return "PROP_NOFIND";
        case PROP_HIDDEN: return "PROP_HIDDEN";
        case PROP_NOSAVE: return "PROP_NOSAVE";
        default: return "unknown";
    }
}

}  // namespace

// Looks up a selector that is deliberately left undefined and remembers the answer. bindFuncsUsing
// compares its own lookups with this one to recognize a missing handler, so no class may ever
// implement that selector.
void PropertyList::initializeClass() {
    const SelectorId none = msgInternSelector("propertyListHandlerThatNoClassDefines")->id;
    missingHandler = msgLookup(classRecord(), none);
}

// Sets the number of allocated records, and a negative n counts as 0. Shrinking from 10 to 4 with
// 7 in use frees records 4 to 9 and lowers count_ to 4, so pointers to the freed records held
// elsewhere become invalid. Growing keeps existing records at their addresses, because only the
// pointer arrays are reallocated.
PropertyList* PropertyList::capacity(int n) {
    n = std::max(n, 0);
    for (int i = n; i < capacity_; ++i) sc_free(descs_[i]);
    // The counts drop before the arrays are reallocated, so a raise from there cannot leave
    // capacity_ covering records that were just freed.
    if (n < capacity_) {
        count_ = std::min(count_, n);
        capacity_ = n;
    }
    descs_ = static_cast<PropDesc**>(sc_realloc(descs_, sizeof(PropDesc*) * static_cast<std::size_t>(n)));
    sorted_ = static_cast<PropDesc**>(sc_realloc(sorted_, sizeof(PropDesc*) * static_cast<std::size_t>(n)));
    for (int i = capacity_; i < n; ++i) {
        descs_[i] = nullptr;
        sorted_[i] = nullptr;
    }
    // Grown one slot at a time, so that a failed allocation leaves a consistent list.
    for (; capacity_ < n; ++capacity_) descs_[capacity_] = static_cast<PropDesc*>(sc_calloc(1, sizeof(PropDesc)));
    // The new slots of sorted_ are empty and a shrink may have dropped records it pointed to, so
    // the old order cannot be reused.
    needsSort_ = true;
    return this;
}

// Doubling gives 10, 20, 40 and so on, which keeps reallocations rare while a long list is built.
PropertyList* PropertyList::expand() { return capacity(capacity_ == 0 ? 10 : 2 * capacity_); }

// Every way of adding takes its record here, so both marks are set in one place. The record comes
// zeroed from sc_calloc, and fields a caller does not fill stay null.
PropDesc* PropertyList::nextRecord() {
    if (count_ == capacity_) expand();
    needsSort_ = true;
    needsBinding_ = true;
    return descs_[count_++];
}

// The other addPropExt variants build on this one. The flags are stored in 16 bits, so a wider
// value would not survive.
PropertyList* PropertyList::addPropExtTypeFlagsSetGetDef(const char* internal, const char* external,
                                                         std::int32_t type, int flags, const char* set,
                                                         const char* get, const char* def) {
    PropDesc* d = nextRecord();
    d->internalName = internal;
    d->externalName = external;
    d->type = type;
    d->flags = static_cast<std::int16_t>(flags);
    d->set = set;
    d->get = get;
    d->def = def;
    return this;
}

PropertyList* PropertyList::addPropExtTypeFlagsSetGet(const char* internal, const char* external,
                                                      std::int32_t type, int flags, const char* set,
                                                      const char* get) {
    return addPropExtTypeFlagsSetGetDef(internal, external, type, flags, set, get, nullptr);
}

PropertyList* PropertyList::addPropExtTypeFlagsSetGetDefEnabled(const char* internal, const char* external,
                                                                std::int32_t type, int flags, const char* set,
                                                                const char* get, const char* def,
                                                                const char* enabled) {
    addPropExtTypeFlagsSetGetDef(internal, external, type, flags, set, get, def);
    // The record just added is the last one in use, at count_ - 1, even if adding it made the list
    // grow.
    descs_[count_ - 1]->enabled = enabled;
    return this;
}

PropertyList* PropertyList::addPropExtTypeFlagsSetGetDefEnumStruct(const char* internal, const char* external,
                                                                   std::int32_t type, int flags,
                                                                   const char* set, const char* get,
                                                                   const char* def,
                                                                   const PropEnumEntry* enumeration) {
    addPropExtTypeFlagsSetGetDef(internal, external, type, flags, set, get, def);
    descs_[count_ - 1]->enumeration = enumeration;
    return this;
}

PropertyList* PropertyList::addPropExtTypeFlagsSetGetEnumStructEnabled(const char* internal,
                                                                       const char* external, std::int32_t type,
                                                                       int flags, const char* set,
                                                                       const char* get,
                                                                       const PropEnumEntry* enumeration,
                                                                       const char* enabled) {
    // This variant takes no default handler, so def is passed as nullptr and binding skips that
    // role.
    addPropExtTypeFlagsSetGetDef(internal, external, type, flags, set, get, nullptr);
    descs_[count_ - 1]->enumeration = enumeration;
    descs_[count_ - 1]->enabled = enabled;
    return this;
}

PropertyList* PropertyList::addPropExtTypeFlagsSetGetDefClassForDefault(const char* internal,
                                                                        const char* external, std::int32_t type,
                                                                        int flags, const char* set,
                                                                        const char* get, const char* def,
                                                                        ClassRecord* classForDefault) {
    addPropExtTypeFlagsSetGetDef(internal, external, type, flags, set, get, def);
    descs_[count_ - 1]->classForDefault = classForDefault;
    return this;
}

// Copies the description field by field instead of as a whole: the set and get functions were
// looked up for another list's target, so they stay null here until bindFuncsUsing finds them
// anew.
PropertyList* PropertyList::addProp(const PropDesc* description) {
    PropDesc* d = nextRecord();
    d->internalName = description->internalName;
    d->externalName = description->externalName;
    d->type = description->type;
    d->flags = description->flags;
    d->set = description->set;
    d->get = description->get;
    d->def = description->def;
    d->enumeration = description->enumeration;
    d->classForDefault = description->classForDefault;
    // A class-side default asks no object, so it serves in any list.
    if (description->classForDefault) d->defFunc = description->defFunc;
    return this;
}

// Assigns the whole record, function pointers included. nextRecord still marks the list as
// unbound, so a later bindFuncsUsing looks the named handlers up again.
PropertyList* PropertyList::addBound(const PropDesc& description) {
    *nextRecord() = description;
    return this;
}

// Checks that two descriptions sharing an internal name agree on external name, type, flags and
// enumeration, and raises at the first difference. Handler names are not compared, so the existing
// ones simply stay in force.
void PropertyList::checkAgainst(const PropDesc* mine, const PropDesc* theirs, const ClassRecord* cls) const {
    const char* className = cls ? cls->name() : "(nil)";
    // The information lines go in before raiseNamed, which does not return. byExternal picks which
    // of the property's names heads them.
    auto fail = [&](std::initializer_list<std::string> lines, NamedError summary, bool byExternal = false) {
        addErrorInfo(byExternal ? formatted("external property named: '%s'", shown(mine->externalName)).c_str()
                                : formatted("internal property named: '%s'", shown(mine->internalName)).c_str());
        addErrorInfo(formatted("for class: '%s'", className).c_str());
        for (const auto& line : lines) addErrorInfo(line.c_str());
        raiseNamed(this, summary);
    };
    if (!sameText(mine->externalName, theirs->externalName))
        fail({formatted("existing external name: '%s'", shown(mine->externalName)),
              formatted("     new external name: '%s'", shown(theirs->externalName))},
             NamedError::propertyExternalNamesDiffer);
    if (mine->type != theirs->type)
        fail({formatted("existing property type: '%ld'", static_cast<long>(mine->type)),
              formatted("     new property type: '%ld'", static_cast<long>(theirs->type))},
             NamedError::propertyTypesDiffer);
    if (mine->flags != theirs->flags)
        fail({formatted("existing flags: 0x%x", static_cast<unsigned>(mine->flags)),
              formatted("     new flags: 0x%x", static_cast<unsigned>(theirs->flags))},
             NamedError::propertyFlagsDiffer);
    if (!mine->enumeration) return;
    // The other table is walked in step and must be at least as long.
    static constexpr PropEnumEntry missing{nullptr, nullptr, 0};
    const PropEnumEntry* other = theirs->enumeration;
    // If the other table ends early, the missing entry takes its place and its nil name fails the
    // first comparison, so other is never advanced past its end. Mine {A, B} against {A} raises at
    // B, while against {A, B, C} it passes, since the walk stops at the end of mine.
    for (const PropEnumEntry* e = mine->enumeration; e->internalName; ++e) {
        const PropEnumEntry& o = (other && other->internalName) ? *other : missing;
        if (!sameText(e->internalName, o.internalName))
            fail({formatted("internalEnumString 1: '%s', internalEnumString 2: '%s'", e->internalName,
                            shown(o.internalName))},
                 NamedError::propertyEnumTextsDiffer);
        if (!sameText(e->externalName, o.externalName))
            fail({formatted("externalEnumString 1: '%s', externalEnumString 2: '%s'", shown(e->externalName),
                            shown(o.externalName))},
                 NamedError::propertyEnumTextsDiffer, true);
        if (e->value != o.value)
            fail({formatted("enumValue 1: %d, enumValue 2: %d", static_cast<int>(e->value),
                            static_cast<int>(o.value))},
                 NamedError::propertyEnumValuesDiffer);
        ++other;
    }
}

// Merges the other list into this one, with entries already here taking precedence. Additions are
// visible at once, so a name occurring twice in other is added the first time and checked the
// second. A raise on a mismatch leaves the entries added before it in the list.
PropertyList* PropertyList::addIfAbsentByInternalNameFromModelClass(const PropertyList* other,
                                                                   const ClassRecord* cls) {
    if (!other) return this;
    for (int i = 0; i < other->count_; ++i) {
        const PropDesc* theirs = other->descs_[i];
        // The linear search is used because each addition marks the list unsorted, and the binary
        // search would then sort again for nearly every entry.
        if (const PropDesc* mine = findInternalName(theirs->internalName))
            checkAgainst(mine, theirs, cls);
        else
            addProp(theirs);
    }
    return this;
}

// Once bound, the list ignores further calls, even with another target, until a record is added.
// Then all records are looked up again, not just the new ones.
PropertyList* PropertyList::bindFuncsUsing(Object* target) {
    if (!needsBinding_) return this;
    // Instances made directly in C++ can reach here before the runtime set the class up.
    if (!missingHandler) initializeClass();
    for (int i = 0; i < count_; ++i) {
        PropDesc* d = descs_[i];
        const std::pair<const char*, std::pair<const char*, Imp*>> handlers[] = {
            {"set", {d->set, &d->setFunc}},
            {"get", {d->get, &d->getFunc}},
            {"def", {d->def, &d->defFunc}},
            {"enabled", {d->enabled, &d->enabledFunc}},
        };
        for (const auto& [role, handler] : handlers) {
            // A role without a handler name is optional and its function pointer is left as it
            // was.
            if (!handler.first) continue;
            const Imp imp = msgLookup(target, msgInternSelector(handler.first)->id);
            if (imp == missingHandler) {
                addErrorInfo(formatted("PropertyList can't find the '%s' handler for '%s' property", role,
                                       shown(d->internalName))
                                 .c_str());
                raiseNamed(this, NamedError::propertyHandlerMissing);
            }
            *handler.second = imp;
        }
    }
    // Cleared only after every handler was found: a raise midway leaves the mark set, and the next
    // call starts over.
    needsBinding_ = false;
    return this;
}

// Counts in the order of adding, not the sorted one. In an empty list the reported range is 0 to
// -1, so no index passes.
PropDesc* PropertyList::propAt(int i) const {
    if (i < 0 || i >= count_) boundsErrorRange(i, 0, count_ - 1);
    return descs_[i];
}

// Needs no sorting and changes nothing, so it can be const. With duplicate names it answers the
// one added first.
PropDesc* PropertyList::findInternalName(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < count_; ++i)
        if (sameText(descs_[i]->internalName, name)) return descs_[i];
    return nullptr;
}

PropDesc* PropertyList::findPropWithExternalName(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < count_; ++i)
        if (sameText(descs_[i]->externalName, name)) return descs_[i];
    return nullptr;
}

// Unlike findInternalName it may sort the list first, and with duplicate names it may answer any
// of them. Among a, c, e, g a search for e tries index 1 (c), moves low to 2 and finds e there.
PropDesc* PropertyList::findPropWithInternalName(const char* name) {
    // A list searched before its owner sorted it is sorted here rather than searched stale.
    sortedContents();
    int low = 0;
    int high = count_ - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        // A nil name compares as an empty text, just as in sort; the two must agree or the search
        // would go astray.
        const int order = sc_strcmp(name ? name : "", sorted_[middle]->internalName ? sorted_[middle]->internalName : "");
        if (order < 0)
            high = middle - 1;
        else if (order > 0)
            low = middle + 1;
        else
            return sorted_[middle];
    }
    return nullptr;
}

// The array belongs to the list and only its first count_ entries are meaningful. Adding a record
// can reallocate it, so callers should ask again after a change.
PropDesc** PropertyList::sortedContents() {
    if (needsSort_) sort();
    return sorted_;
}

// Orders a copy of the pointers, which leaves descs_ in the order of adding that propAt and print
// rely on.
PropertyList* PropertyList::sort() {
    std::copy(descs_, descs_ + count_, sorted_);
    sc_sortptrs(sorted_, count_, false, 0, [](const PropDesc* a, const PropDesc* b) {
        return sc_strcmp(a->internalName ? a->internalName : "", b->internalName ? b->internalName : "");
    });
    needsSort_ = false;
    return this;
}

void PropertyList::print() const {
    for (int i = 0; i < count_; ++i) {
        const PropDesc* d = descs_[i];
        const std::string set = "'" + std::string(shown(d->set)) + "'";
        const std::string get = "'" + std::string(shown(d->get)) + "'";
        const std::string def = "'" + std::string(shown(d->def)) + "'";
        std::printf("[%2ld] %20s: %-25s %-25s %-25s %s\n", static_cast<long>(i), shown(d->internalName),
                    set.c_str(), get.c_str(), def.c_str(), flagsName(d->flags));
    }
}

// Goes up to capacity_ rather than count_, because the spare slots hold allocated records too.
// sorted_ only repeats the pointers of descs_, so just its array is freed.
Object* PropertyList::free() {
    for (int i = 0; i < capacity_; ++i) sc_free(descs_[i]);
    sc_free(descs_);
    sc_free(sorted_);
    descs_ = nullptr;
    sorted_ = nullptr;
    return DepObject::free();
}

}  // namespace qel
