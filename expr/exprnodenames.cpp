// Reading and assigning the names of a formula: its own symbol table first, then the
// enclosing contexts (NameScope), by the compatibility mode.

#include <cstdio>

#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "runtime/classrecord.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "values/comobject.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// What the evaluating object's table holds under the name: known tells whether the
// name is there at all, the answer is its value (nil for a name without value).
Container* tableValue(const ExprNode* node, Object* symTab, const char* name, bool* known) {
    // Stays null unless offsetInTable recognises symTab as a TermSymTab, so nothing may go through
    // this pointer before the offset is known to be non-negative.
    TermSymTab* table = nullptr;
    const int i = node->offsetInTable(symTab, name, &table);
    *known = i >= 0;
    if (!*known) return nullptr;
    // A name that exists without a value gives null here while known is already true; callers need
    // both answers to tell "no value" from "no such name".
    Object* value = table->valueAtKnownOffset(i);
    // Nearly always a Real: its class is checked before the class tree is walked.
    static const ClassRecord* const real = Real::classRecord();
    auto* container = value && value->class_() == real ? static_cast<Container*>(value) : kindCast<Container>(value);
    // Only a non-null value of a foreign class raises; a missing value passes through as null.
    if (value && !container) raiseNamed(table, NamedError::sharedNameNotValue);
    return container;
}

// The table takes the value, at the place where the name was just found.
void tableStore(Object* symTab, int i, Container* taken) {
    // The guard holds the value until the put has returned; release() then leaves it to the table.
    // Releasing earlier would leave nobody owning the value if the put were abandoned.
    Owned<Container> value(taken);
    // The unchecked cast relies on the caller having got i from offsetInTable, which answers a
    // non-negative offset only for a TermSymTab.
    auto* table = static_cast<TermSymTab*>(symTab);
    table->atOffsetPutValueOwnedDirtyRemove(i, value.get(), 1, 1, table->removeAtOffset(i));
    (void)value.release();
}

// Null stays null, so a name without value can be copied like any other. Whoever calls this owns
// the result.
Container* copyOf(const Container* value) { return value ? static_cast<Container*>(value->copy()) : nullptr; }

// Being noreturn, it lets callers test the item type without an else branch and treat the item as
// a variable afterwards.
[[noreturn]] void notAContainer(const Object* source, std::int16_t type, const char* text, const char* name) {
    source->errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(type), text, name);
}

// The two constant types raise 440 with the constant's value in the error info; whatever else
// arrives here is reported as a control with error 444.
[[noreturn]] void readOnly(const Object* source, const NsItem& item, const char* name) {
    // snprintf cuts a long name or value to 199 characters plus the terminator, so the message may
    // be shortened but does not overrun the buffer.
    char line[200];
    auto* value = dynamic_cast<Container*>(item.value);
    const char* shown = value ? value->str() : "";
    if (item.type == NS_ACTIVEX_CONSTANT || item.type == NS_BUILTIN_CONSTANT) {
        const bool activeX = item.type == NS_ACTIVEX_CONSTANT;
        // Both formats take the name and then the value, so one argument list serves either
        // choice.
        std::snprintf(line, sizeof line,
                      activeX ? "Variable Name %s is already defined as an ActiveX Constant with value %s"
                              : "Variable Name %s is already defined as a Built-In Constant with value %s",
                      name, shown);
        source->addErrorInfo(line);
        source->addErrorInfo(activeX ? "ActiveX Constants are read-only" : "Built-In Constants are read-only");
        source->errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type), " for assignment to ", name);
    }
    std::snprintf(line, sizeof line, "Variable Name %s is already defined as an ActiveX Control", name);
    source->addErrorInfo(line);
    source->addErrorInfo("ActiveX Controls are read-only");
    source->errorNumberWithStr(444, name);
}

}  // namespace

// Looks the name up through a one-entry memo. A hit needs the same table, class, name and layout:
// if the last search gave offset 4 and nothing has changed, 4 is returned without searching. The
// class is compared as well as the address, because the static cast below depends on it.
int ExprNode::offsetInTable(Object* symTab, const char* name, TermSymTab** table) const {
    TableMemo& m = tableMemo_;
    if (symTab && symTab == m.table && symTab->class_() == m.cls && name == m.name) {
        *table = static_cast<TermSymTab*>(symTab);
        // With a changed layout only the offset is stale; the cast remains valid, and control goes
        // on to the new search.
        if ((*table)->layout() == m.layout) return m.offset;
    } else {
        *table = kindCast<TermSymTab>(symTab);
        if (!*table) return -1;
    }
    // A result of -1 is memoized too, so repeated misses on an unchanged layout also cost no
    // search.
    const int i = (*table)->offsetOfName(name);
    m = {symTab, symTab->class_(), name, (*table)->layout(), i};
    return i;
}

// The evaluating object's table hides the enclosing contexts. The item is reset before the search,
// so a failed look-up does not leave data from an earlier call.
bool ExprNode::findItemInNameSpaceWithNameSymTabInto(const char* name, Object* symTab, NsItem* item) const {
    if (!is50CompatMode()) raiseNamed(this, NamedError::findItemOutside50);
    *item = NsItem{};
    bool known = false;
    Container* value = tableValue(this, symTab, name, &known);
    // A local name is reported as set even when its value is null, unlike a declared variable,
    // which can be found and still not be set.
    if (known) {
        *item = {value, NS_LOCAL_TERMINAL, true, true, true};
        return true;
    }
    NameScope* scope = closestScope();
    return scope && scope->findClosestItemNamedInto(name, item);
}

// Returns the holder's own container, not a copy, so the caller must not release it as its own.
// Null is ambiguous: found tells a name without value from an unknown name.
Container* ExprNode::sharedVarFromNameFrom(const char* name, Object* symTab, bool* found) const {
    *found = false;
    bool known = false;
    Container* value = tableValue(this, symTab, name, &known);
    if (known) {
        *found = true;
        return value;
    }
    // The context object is kept beside its NameScope view because the name cache compares the
    // object itself.
    Object* where = closestContext();
    NameScope* scope = asNameScope(where);
    if (!scope && !is50CompatMode()) {
        // Without a context only the globals remain.
        *found = Hal::offsetOfGlobalName(name) >= 0;
        // An existing global without a value gives null with found true, so varFromNameFrom does
        // not report it as unknown.
        return Hal::atGlobalSymbol(name);
    }
    if (!scope) return nullptr;
    if (is50CompatMode()) {
        NsItem item;
        if (!scope->findClosestItemNamedInto(name, &item)) return nullptr;
        if (!isVariableNameSpaceType(item.type))
            notAContainer(this, item.type, ", expected type Container for ", name);
        if (!item.isSet) errorNumberWithStr(445, name);
        *found = true;
        return dynamic_cast<Container*>(item.value);
    }
    // The cache check is not given the name, so it relies on one node being asked for one name
    // only.
    if ((value = rememberedValue(where))) {
        *found = true;
        return value;
    }
    bool notSetYet = false;
    value = scope->findClosestVariableWithNameNotSetYetFound(name, &notSetYet, found);
    if (value) {
        *found = true;
        // Only a look-up that gave a value is remembered; a null result is searched for again next
        // time.
        remember(where, scope->closestDeclaringTable(name, false), name);
    } else if (notSetYet) {
        errorNumberWithStr(445, name);
    }
    return value;
}

// The quick route of an assignment: it overwrites the scalar already held, without allocating a
// copy. False means that nothing was marked as set and the caller must take the full route.
bool ExprNode::storedInPlace(Object* where, const Container* value) const {
    const NameCache& c = nameCache_;
    // Generation and context are compared before c.table is used, since the remembered pointer
    // counts only while both still match.
    if (c.generation != DeclSymTab::generation() || c.current != where || !value) return false;
    Container* held = c.table->overWritableValueAtOffset(c.offset);
    if (!held || !qdcCopyScalarInPlace(const_cast<QDC*>(held->qdp()), value->qdp())) return false;
    // Marked only after the copy has succeeded; otherwise a variable that was not set would appear
    // set with its old contents.
    c.table->markSetAtOffset(c.offset);
    return true;
}

Container* ExprNode::rememberedValue(Object* where) const {
    const NameCache& c = nameCache_;
    if (c.generation != DeclSymTab::generation() || c.current != where) return nullptr;
    // Without a value the nearest declaration does not answer: the full look-up decides.
    return c.table->setValueAtOffset(c.offset);
}

void ExprNode::remember(Object* where, DeclSymTab* table, const char* name) const {
    // Names not yet set are accepted, so that a later storedInPlace can use the entry. If the
    // table is null or lacks the name, the previous cache entry stays as it was.
    const int i = table ? table->offsetOfNameEvenIfNotSet(name) : -1;
    if (i >= 0) nameCache_ = {DeclSymTab::generation(), where, table, i};
}

// The caller owns the returned copy. An unknown name raises 603 and a declared but unset one 445,
// while a known name with a null value returns null without an error.
Container* ExprNode::varFromNameFrom(const char* name, Object* symTab) const {
    if (is50CompatMode()) {
        bool known = false;
        Container* value = tableValue(this, symTab, name, &known);
        if (known) return copyOf(value);
        NsItem item;
        NameScope* scope = closestScope();
        if (!scope || !scope->findClosestItemNamedInto(name, &item)) errorNumberWithStr(603, name);
        if (!isVariableNameSpaceType(item.type))
            notAContainer(this, item.type, ", expected type Container for variable ", name);
        if (!item.isSet) errorNumberWithStr(445, name);
        return copyOf(dynamic_cast<Container*>(item.value));
    }
    bool found = false;
    Container* value = sharedVarFromNameFrom(name, symTab, &found);
    if (!found) errorNumberWithStr(603, name);
    return copyOf(value);
}

void ExprNode::assignNameValue(const char* name, Object* symTab, Container* value, bool setAssign) const {
    bool known = false;
    Container* current = tableValue(this, symTab, name, &known);
    const bool standard = is50CompatMode();
    // In Standard mode a plain assignment to an ActiveX object sets its default property.
    auto setsDefaultProperty = [&](Container* held) { return standard && !setAssign && held && held->isComObject(); };
    if (known) {
        // The held object stays in the table and receives the value itself; only a replacement
        // needs a copy.
        if (setsDefaultProperty(current)) {
            static_cast<ComObject*>(current)->setFieldNamedTo(nullptr, value);
            return;
        }
        TermSymTab* table = nullptr;
        // This second offset look-up is normally answered by the memo that tableValue has just
        // filled.
        tableStore(symTab, offsetInTable(symTab, name, &table), copyOf(value));
        return;
    }
    Object* where = closestContext();
    NameScope* scope = asNameScope(where);
    if (!standard) {
        // Tried before copying, since avoiding the copy is what it gains.
        if (storedInPlace(where, value)) return;
        Owned<Container> copy(copyOf(value));
        // The scope takes the copy only when it answers true; on false the guard still owns it
        // while the globals are tried.
        if (scope && scope->setClosestDeclaredVariable(name, copy.get())) {
            (void)copy.release();
            remember(where, scope->closestDeclaringTable(name, true), name);
            return;
        }
        // An assignment creates no variable: only an existing global takes the value.
        if (!Hal::atGlobalSymbol(name)) errorNumberWithStr(603, name);
        Hal::atGlobalSymbolPutValue(name, value);
        return;
    }
    NsItem item;
    if (!scope || !scope->findClosestItemNamedInto(name, &item)) errorNumberWithStr(603, name);
    if (!isVariableNameSpaceType(item.type))
        notAContainer(this, item.type, ", expected type Container for lhs of assignment: ", name);
    auto* held = dynamic_cast<Container*>(item.value);
    // This precedes the overWritable check because setting a default property does not replace the
    // held object, so a slot that cannot be overwritten may still accept it.
    if (item.isSet && setsDefaultProperty(held)) {
        static_cast<ComObject*>(held)->setFieldNamedTo(nullptr, value);
        return;
    }
    if (!item.overWritable) readOnly(this, item, name);
    switch (item.type) {
    case NS_UNDECLARED_GLOBAL: Hal::atGlobalSymbolPutValue(name, value); return;
    case NS_GLOBAL_DECLARED: case NS_CONTEXT_DECLARED: case NS_LIBRARY_DECLARED: {
        Owned<Container> copy(copyOf(value));
        if (scope->setClosestDeclaredVariable(name, copy.get())) {
            (void)copy.release();
            return;
        }
        errorNumberWithStr(603, name);
    }
    default: raiseNamed(this, NamedError::assignNameBadScopeExpr, item.type, name);
    }
}

}  // namespace qel
