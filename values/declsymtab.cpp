/*
 * Keeps declared variables by name and decides what may be stored in them. declaredVarMatches
 * tests a value against the declaration, converting it if need be, and answers one fit to store;
 * atNamePutValue puts a value in its entry and moves the event sink from the old value to the new.
 * An entry's set flag tells whether its value may have a sink connected, so the code disconnects
 * before it clears the flag or frees the value. Operations that add, drop or move entries first
 * advance one generation counter shared by all tables.
 */
#include "values/declsymtab.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/comobjrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcrecord.h"
#include "values/comobject.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(DeclSymTab, "ii$",
                 QEL_METHOD("size", &DeclSymTab::size),
                 QEL_METHOD("capacity:", static_cast<DeclSymTab* (DeclSymTab::*)(int)>(&DeclSymTab::capacity)),
                 QEL_METHOD("atName:putValue:", &DeclSymTab::atNamePutValue),
                 QEL_METHOD("atName:", &DeclSymTab::atName),
                 QEL_METHOD("nameExists:", &DeclSymTab::nameExists),
                 QEL_METHOD("nameExistsEvenIfNotSet:", &DeclSymTab::nameExistsEvenIfNotSet),
                 QEL_METHOD("offsetOfName:", &DeclSymTab::offsetOfName),
                 QEL_METHOD("offsetOfNameEvenIfNotSet:", &DeclSymTab::offsetOfNameEvenIfNotSet),
                 QEL_METHOD("nameAt:", &DeclSymTab::nameAt),
                 QEL_METHOD("valueAtOffset:", &DeclSymTab::valueAtOffset),
                 QEL_METHOD("setYetAtOffset:", &DeclSymTab::setYetAtOffset),
                 QEL_METHOD("isOverWritableAtOffset:", &DeclSymTab::isOverWritableAtOffset),
                 QEL_METHOD("setSetYetAtOffset:", &DeclSymTab::setSetYetAtOffset),
                 QEL_METHOD("unSetAtName:", &DeclSymTab::unSetAtName),
                 QEL_METHOD("unSetAll", &DeclSymTab::unSetAll),
                 QEL_METHOD("createEventSinkOf:at:", &DeclSymTab::createEventSinkOfAt),
                 QEL_METHOD("destroyEventSinkOf:at:", &DeclSymTab::destroyEventSinkOfAt),
                 QEL_METHOD("removeSymbol:", &DeclSymTab::removeSymbol),
                 QEL_METHOD("declaredVar:matches:", &DeclSymTab::declaredVarMatches));

namespace {

void sendEventSinkMessage(ComObject* value, bool connect) {
    if (connect)
        value->setupEventSink();
    else
        value->destroyEventSink();
}

// One hook serves all tables. declSymTabEventSinkHook never stores nil here, so it is called
// without a test.
EventSinkHook eventSinkHook = sendEventSinkMessage;

// A declared Object value whose events are wanted: the only kind with an event sink.
ComObject* withEventSink(Container* value) {
    if (!value || !value->isComObject()) return nullptr;
    auto* object = static_cast<ComObject*>(value);
    const bool wanted = object->isDeclared() && object->declaredObjectKind() == COM_DECLARED_COM &&
                        object->eventsEnabled();
    return wanted ? object : nullptr;
}

void disconnect(Container* value) {
    if (ComObject* object = withEventSink(value)) eventSinkHook(object, false);
}

// One line of error information: the format is ours, the texts may be long.
[[gnu::format(printf, 1, 2)]] std::string line(const char* format, ...) {
    // The first vsnprintf only measures and uses up its argument list, so the second needs the
    // copy taken beforehand.
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A failed measurement gives an empty text. For "x is declared as type Int" n is 25, and the
    // second call is told 26, so that the closing zero lands on the string's own terminator.
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The declaration (declared flag, declaring object, declared kind and type, events
// wanted) of a declared Object variable, given to the value assigned to it.
void copyDeclaration(ComObject* to, const ComObject* from) {
    to->isDeclared(from->isDeclared());
    to->declaringNPort(from->declaringNPort());
    to->declaredObjectKind(from->declaredObjectKind());
    const char* type = from->declaredObjectType();
    to->declaredObjectType(type && *type ? type : nullptr);
    to->eventsEnabled(from->eventsEnabled());
}

}  // namespace

EventSinkHook declSymTabEventSinkHook(EventSinkHook hook) {
    const EventSinkHook old = eventSinkHook;
    eventSinkHook = hook ? hook : sendEventSinkMessage;
    return old;
}

// A value the table does not own is neither freed nor disconnected: the twin made by copy shares
// the receiver's values, and dropping its entries must leave them as they are.
void DeclSymTab::drop(Entry& entry) {
    entry.name = static_cast<char*>(sc_free(entry.name));
    if (entry.owned && entry.value) {
        if (entry.setYet) disconnect(entry.value);
        entry.value->free();
    }
    entry = Entry{};
}

void DeclSymTab::checkOffset(int i) const {
    if (!entries_.inRange(i)) errorNumberWithIntWithIntWithInt(401, i, 0, size() - 1);
}

// Passes over unset entries, so an unset entry does not hide a later set one of the same name.
// Answers a negative offset when there is none.
int DeclSymTab::firstSet(const char* name) const {
    return entries_.find(name, [](const Entry& entry) { return entry.setYet != 0; });
}

void DeclSymTab::namesMoved() { generation_.fetch_add(1, std::memory_order_relaxed); }

DeclSymTab* DeclSymTab::capacity(int n) {
    namesMoved();
    entries_.resize(n, [this](Entry& entry) { drop(entry); });
    return this;
}

DeclSymTab* DeclSymTab::addNameValueOwnedSetYetIsOverWritable(const char* name, Container* value,
                                                              std::uint8_t owned, std::uint8_t setYet,
                                                              std::uint8_t overWritable) {
    namesMoved();
    // append comes before the value is stored, so if it raises the caller still owns the value.
    // The sink is not connected here, whatever setYet says, so a copied table does not connect
    // shared values a second time.
    Entry& entry = entries_.append(name, [this](Entry& e) { drop(e); });
    entry.value = value;
    entry.owned = owned;
    entry.setYet = setYet;
    entry.overWritable = overWritable;
    return this;
}

DeclSymTab* DeclSymTab::atNamePutValue(const char* name, Container* value) {
    const int i = offsetOfNameEvenIfNotSet(name);
    if (i < 0) raiseNamed(this, NamedError::cannotAddVariable, name);
    Entry& entry = entries_[i];
    // Runs while setYet still describes the old value: on a first assignment the flag is 0 and
    // nothing is disconnected. It must also precede the free, since it reads the value.
    destroyEventSinkOfAt(entry.value, i);
    // Storing the value the entry holds again must not free it.
    if (entry.owned && entry.value && entry.value != value) entry.value->free();
    entry.value = value;
    createEventSinkOfAt(value, i);
    entry.setYet = 1;
    // Reported last, so that a watcher finds the new value in place and marked set.
    globalAssigned(entry.name, value);
    return this;
}

// Nil also for a name declared but not yet set; nameExistsEvenIfNotSet tells the two apart.
Container* DeclSymTab::atName(const char* name) const {
    const int i = firstSet(name);
    return i < 0 ? nullptr : entries_[i].value;
}

bool DeclSymTab::nameExists(const char* name) const { return firstSet(name) >= 0; }

int DeclSymTab::offsetOfName(const char* name) const { return firstSet(name); }

bool DeclSymTab::nameExistsEvenIfNotSet(const char* name) const { return entries_.find(name) >= 0; }

int DeclSymTab::offsetOfNameEvenIfNotSet(const char* name) const { return entries_.find(name); }

const char* DeclSymTab::nameAt(int i) const { return entries_.inRange(i) ? entries_[i].name : ""; }

Container* DeclSymTab::valueAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].value;
}

std::uint8_t DeclSymTab::setYetAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].setYet;
}

std::uint8_t DeclSymTab::isOverWritableAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].overWritable;
}

std::uint8_t DeclSymTab::isOwnedAtOffset(int i) const {
    checkOffset(i);
    return entries_[i].owned;
}

DeclSymTab* DeclSymTab::setSetYetAtOffset(int i) {
    checkOffset(i);
    markSetAtOffset(i);
    return this;
}

// Keeps the value object, which carries the declared type, and only empties it. The offset must be
// in range. The sink is dropped before the flag is cleared, because destroyEventSinkOfAt does
// nothing for an unset entry.
void DeclSymTab::unSetAtOffset(int i) {
    Entry& entry = entries_[i];
    destroyEventSinkOfAt(entry.value, i);
    entry.setYet = 0;
    clearContainer(entry.value);
}

DeclSymTab* DeclSymTab::unSetAtName(const char* name) {
    const int i = offsetOfNameEvenIfNotSet(name);
    if (i < 0) return this;
    if (!entries_[i].setYet || !entries_[i].overWritable) {
        addErrorInfo("Value for Declared Variable has not yet been set");
        errorNumberWithStr(445, name);
    }
    unSetAtOffset(i);
    return this;
}

// Skips entries that may not be overwritten instead of raising as unSetAtName does, and empties
// unset ones too.
DeclSymTab* DeclSymTab::unSetAll() {
    for (int i = 0; i < size(); ++i)
        if (entries_[i].overWritable) unSetAtOffset(i);
    return this;
}

void DeclSymTab::clearContainer(Container* value) {
    if (!value) return;
    value->reset();
    const std::int16_t numDims = value->numDims();
    if (numDims <= 0) return;
    std::int32_t ones[QDC_MAX_DIMS];
    // With two dimensions this fills ones[0] and ones[1], whatever the old sizes were; the second
    // test keeps the writes inside the fixed array.
    for (std::int16_t k = 0; k < numDims && k < QDC_MAX_DIMS; ++k) ones[k] = 1;
    value->dimSizes(ones);
}

DeclSymTab* DeclSymTab::createEventSinkOfAt(Container* value, int) {
    if (ComObject* object = withEventSink(value)) eventSinkHook(object, true);
    return this;
}

// Goes by the flag of entry i, not by the value, to tell whether a sink can be connected, so
// callers call it before they change that flag. An offset outside the table does nothing.
DeclSymTab* DeclSymTab::destroyEventSinkOfAt(Container* value, int i) {
    if (entries_.inRange(i) && entries_[i].setYet) disconnect(value);
    return this;
}

Object* DeclSymTab::removeSymbol(const char* name) {
    const int i = offsetOfNameEvenIfNotSet(name);
    namesMoved();
    if (i >= 0) entries_.removeAt(i, [this](Entry& entry) { drop(entry); });
    return nullptr;
}

// The tests run from general to particular: type, number of dimensions, then record fields,
// coordinate dimensions or Object type. Each failure adds its lines of error information before
// raising, since the raise leaves the method.
Container* DeclSymTab::declaredVarMatches(const char* name, Container* given) {
    // Every raise below frees the value with this holder.
    Owned<Container> value(given);
    const int i = offsetOfNameEvenIfNotSet(name);
    if (i < 0) raiseNamed(this, NamedError::declaredVarMissing, name);
    Container* declared = entries_[i].value;
    if (!declared) raiseNamed(this, NamedError::declaredVarHasNoValue, name);
    // The code after each call relies on the raise not returning; past the type test, for
    // instance, converted is not nil.
    auto mismatch = [&](const char* reason) { errorNumberWithStrWithStrWithStr(444, name, reason, ""); };

    const std::int16_t type = declared->evaltype();
    if (!value || value->evaltype() != type) {
        Container* converted = value ? value->asType(type) : nullptr;
        if (!converted) {
            addErrorInfo(line("%s is declared as type %s", name, Container::strForType(type)).c_str());
            const char* assigned = value ? value->typeStr() : Container::strForType(EVAL_NIL);
            addErrorInfo(line("Attempted to assign value of type %s, cannot convert", assigned).c_str());
            if (type == EVAL_OBJECT) addErrorInfo("Left-hand side is declared as type Object, try using 'SET x = a'");
            mismatch(", mismatched type");
        }
        // The converted value belongs to the one given: its copy outlives it.
        if (converted != value.get()) value.reset(static_cast<Container*>(converted->copy()));
    }

    // Compares only the number of dimensions: 3 by 4 passes against 1 by 1, while 12 elements in
    // one dimension do not.
    if (declared->numDims() != value->numDims()) {
        addErrorInfo(line("%s is declared with %d dimensions", name, declared->numDims()).c_str());
        addErrorInfo(line("Attempted to assign value with %d dimensions", value->numDims()).c_str());
        mismatch(", mismatched shape (num dimensions)");
    }

    if (declared->isRecord()) {
        if (!qdcRecordsConform(declared->vsp(), value->vsp(), QDC_SAME_SIZES)) {
            addErrorInfo("Record fields must match exactly in order, name, type, shape, etc");
            mismatch(", mismatched Record fields");
        }
        return value.release();
    }

    if (declared->isCoord() && declared->numExplicitFields() != value->numExplicitFields()) {
        addErrorInfo(line("%s is declared with %d Coordinate dimensions", name, declared->numExplicitFields()).c_str());
        addErrorInfo(line("Attempted to assign value with %d Coordinate dimensions", value->numExplicitFields()).c_str());
        mismatch(", mismatched number of Coordinate dimensions");
    }

    if (declared->isComObject()) {
        auto* object = static_cast<ComObject*>(declared);
        if (!object->isOfSameTypeAs(value.get())) {
            const char* type = object->declaredObjectType();
            addErrorInfo(line("Destination specified as Object Type \"%s\"", type ? type : "").c_str());
            static const std::int32_t first[QDC_MAX_DIMS] = {};
            const char* shown = value->formatValueAtUsingWidth(first, nullptr, 0);
            addErrorInfo(line("Source is Object Type \"%s\"", shown).c_str());
            mismatch(", mismatched Object Type");
        }
        // The cast holds because the types were found equal above. The value is meant to replace
        // the declared one in the entry, so it must carry the declaration itself, or later
        // assignments and withEventSink would find none.
        copyDeclaration(static_cast<ComObject*>(value.get()), object);
    }
    return value.release();
}

Object* DeclSymTab::copy() const {
    Owned<DeclSymTab> twin(static_cast<DeclSymTab*>(super::copy()));
    twin->entries_.forget();  // the receiver's until the twin has its own
    for (int i = 0; i < size(); ++i) {
        const Entry& entry = entries_[i];
        twin->addNameValueOwnedSetYetIsOverWritable(entry.name, entry.value, 0, entry.setYet, entry.overWritable);
    }
    return twin.release();
}

Object* DeclSymTab::free() {
    // Places handed out by placeAt go stale with the entries, so the generation moves before they
    // are released.
    namesMoved();
    entries_.release([this](Entry& entry) { drop(entry); });
    return super::free();
}

}  // namespace qel
