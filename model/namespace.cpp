// Name spaces: the two tables, their rows and the look-up along them.

#include "model/namespace.h"

#include <string>

#include "expr/funcnametable.h"
#include "model/declaredvars.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(NameSpace, nullptr,
                 QEL_METHOD("size", &NameSpace::size),
                 QEL_METHOD("chainedSize", &NameSpace::chainedSize),
                 QEL_METHOD("offsetOfName:", &NameSpace::offsetOfName),
                 QEL_METHOD("typeIfNameExists:", &NameSpace::typeIfNameExists),
                 QEL_METHOD("findItemNamed:into:", &NameSpace::findItemNamedInto));

// Frees a row of own_, its value too if this table owns its values. The row is blanked so that no
// freed pointer stays in it.
void NameSpace::drop(Entry& entry) const {
    entry.name = static_cast<char*>(sc_free(entry.name));
    if (valuesOwned_ && entry.value) entry.value->free();
    entry = Entry{};
}

// Other chained values belong to someone else. The row addBuiltIns chains for the functions even
// holds this very table, so freeing it here would free the table in the middle of its own free().
void NameSpace::dropChained(Entry& entry) const {
    entry.name = static_cast<char*>(sc_free(entry.name));
    // The built-in constants are the only table a chained row owns.
    if (entry.type == NS_BUILTIN_CONSTANTS && entry.value) entry.value->free();
    entry = Entry{};
}

Object* NameSpace::free() {
    // Called before rows or names move or go, here and in each method that adds, removes, renames
    // or resizes rows. A new method of that sort has to call it too; valueMovedTo, which leaves
    // names and places alone, does not.
    DeclSymTab::namesMoved();
    own_.release([this](Entry& e) { drop(e); });
    chained_.release([this](Entry& e) { dropChained(e); });
    return DepObject::free();
}

NameSpace* NameSpace::capacity(int n) {
    DeclSymTab::namesMoved();
    own_.resize(n, [this](Entry& e) { drop(e); });
    return this;
}

NameSpace* NameSpace::chainedCapacity(int n) {
    DeclSymTab::namesMoved();
    chained_.resize(n, [this](Entry& e) { dropChained(e); });
    return this;
}

// Covers rows already in own_ as well, because drop reads the flag when a row goes. Chained rows
// do not depend on it.
NameSpace* NameSpace::valuesOwned(bool flag) {
    valuesOwned_ = flag;
    return this;
}

void NameSpace::checkOffset(int i, int count) const {
    // Reports the index with the valid range: index 3 in a table of 3 gives 3, 0 and 2. In an
    // empty table every index is refused.
    if (i < 0 || i >= count) errorNumberWithIntWithIntWithInt(401, i, 0, count - 1);
}

const char* NameSpace::nameAtOffset(int i) const {
    checkOffset(i, size());
    return own_[i].name;
}

Object* NameSpace::valueAtOffset(int i) const {
    checkOffset(i, size());
    return own_[i].value;
}

std::int16_t NameSpace::typeAtOffset(int i) const {
    checkOffset(i, size());
    return own_[i].type;
}

const char* NameSpace::chainedNameAtOffset(int i) const {
    checkOffset(i, chainedSize());
    return chained_[i].name;
}

Object* NameSpace::chainedValueAtOffset(int i) const {
    checkOffset(i, chainedSize());
    return chained_[i].value;
}

std::int16_t NameSpace::chainedTypeAtOffset(int i) const {
    checkOffset(i, chainedSize());
    return chained_[i].type;
}

// Halving search over own_, which must stay sorted without regard to case. It also leaves in
// insertIndex_ the place where the name belongs, which is why look-ups that use it are not const.
// With Alpha, Delta and Zeta, a search for Beta tries 1, then 0, and ends with insertIndex_ 1 and
// the answer -1.
int NameSpace::offsetOfNameNonChained(const char* name) {
    int lo = 0, hi = size() - 1, mid = 0;
    // Starts negative so that an empty table, where the loop does not run, gives insertIndex_ 0.
    std::int16_t last = -1;
    while (hi >= lo) {
        mid = (lo + hi) / 2;
        last = sc_stricmp(name ? name : "", own_[mid].name);
        if (last == 0) {
            // Among equal names this is whichever row the halving meets, not necessarily the
            // first. A duplicate inserted here keeps the table sorted.
            insertIndex_ = mid;
            return mid;
        }
        if (last < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    insertIndex_ = last < 0 ? mid : mid + 1;
    return -1;
}

NameSpace* NameSpace::addNameValueType(const char* name, Object* value, std::int16_t type) {
    DeclSymTab::namesMoved();
    // Called for insertIndex_ and not for its answer: a name already present gets a second row and
    // is not replaced. Callers that must refuse duplicates check beforehand.
    offsetOfNameNonChained(name);
    Entry& entry = own_.insertAt(insertIndex_, name, [this](Entry& e) { drop(e); });
    entry.value = value;
    entry.type = type;
    return this;
}

// Added at the end, unsorted: the order of chaining is the order findItemNamedInto searches in, so
// an earlier table hides the same name in a later one.
NameSpace* NameSpace::addChainedNameValueType(const char* name, Object* value, std::int16_t type) {
    DeclSymTab::namesMoved();
    Entry& entry = chained_.append(name, [this](Entry& e) { dropChained(e); });
    entry.value = value;
    entry.type = type;
    return this;
}

Object* NameSpace::removeSymbolNameType(const char* name, std::int16_t type) {
    // The type is compared as well, because rows of different types may share a name.
    const int i = own_.find(name, [type](const Entry& e) { return e.type == type; });
    if (i < 0) return nullptr;
    DeclSymTab::namesMoved();
    Object* value = own_[i].value;
    // The value is the caller's, owned rows or not.
    own_.removeAt(i, [](Entry& e) { e.name = static_cast<char*>(sc_free(e.name)); });
    return value;
}

// Chained rows are recognised by the value's address and type, so they can be removed or renamed
// whatever name they carry.
int NameSpace::chainedOffsetOf(const Object* value, std::int16_t type) const {
    for (int i = 0; i < chainedSize(); ++i)
        if (chained_[i].type == type && chained_[i].value == value) return i;
    return -1;
}

NameSpace* NameSpace::removeChainedSymbolType(Object* value, std::int16_t type) {
    const int i = chainedOffsetOf(value, type);
    if (i < 0) return this;
    DeclSymTab::namesMoved();
    // Frees the name alone, unlike dropChained: the value, even a table of constants, is left to
    // the caller.
    chained_.removeAt(i, [](Entry& e) { e.name = static_cast<char*>(sc_free(e.name)); });
    return this;
}

NameSpace* NameSpace::renameChainedObjectTypeNewName(Object* value, std::int16_t type, const char* newName) {
    const int i = chainedOffsetOf(value, type);
    if (i < 0) return this;
    DeclSymTab::namesMoved();
    // Copied before the old name is freed, as newName may be that very string. The row stays where
    // it is, since chained_ is not sorted by name.
    char* copy = sc_strdup(newName ? newName : "");
    sc_free(chained_[i].name);
    chained_[i].name = copy;
    return this;
}

// Changes every row of both tables that holds from. That pointer is compared and not followed, and
// the sort order holds because names do not change.
NameSpace* NameSpace::valueMovedTo(const Object* from, Object* to) {
    for (SymEntries<Entry>* table : {&own_, &chained_})
        for (int i = 0; i < table->size(); ++i)
            if ((*table)[i].value == from) (*table)[i].value = to;
    return this;
}

// 0 stands for no such name, so no row may carry 0 as its type; errorOnDuplicateNameFreeOnError
// depends on this.
std::int16_t NameSpace::typeIfNameExists(const char* name) {
    const int i = offsetOfNameNonChained(name);
    return i < 0 ? 0 : own_[i].type;
}

// Sets varObject for an undeclared global alone and does not touch builtIn, so an item used before
// should be cleared first.
void NameSpace::setupNsItemIntoAt(NsItem* item, int i) const {
    const Entry& row = own_[i];
    item->found = true;
    item->type = row.type;
    switch (row.type) {
    case NS_GLOBAL_DECLARED: case NS_LIBRARY_DECLARED: case NS_CONTEXT_DECLARED: {
        // The row names the owner; the owner's table holds the variable.
        DeclSymTab* table = declaredVarsOf(row.value);
        // A variable declared but not yet given a value is still found: isSet is false and value
        // nil. If the owner has no such variable, at is -1, and the item is neither set nor
        // overwritable.
        const int at = table ? table->offsetOfNameEvenIfNotSet(row.name) : -1;
        item->isSet = at >= 0 && table->setYetAtOffset(at);
        item->value = item->isSet ? table->valueAtOffset(at) : nullptr;
        item->overWritable = at >= 0 && table->isOverWritableAtOffset(at);
        return;
    }
    case NS_UNDECLARED_GLOBAL:
        item->isSet = true;
        item->varObject = row.value;
        // The value is asked of the object by message. An object that does not answer it gives a
        // nil value, though the item still counts as set.
        item->value = row.value && row.value->respondsTo("container")
                          ? reinterpret_cast<Object*>(row.value->perform("container"))
                          : nullptr;
        item->overWritable = true;
        return;
    default:
        item->isSet = true;
        item->overWritable = false;
        item->value = row.value;
    }
}

// The table's own rows win over chained ones, and the first chained table that knows the name ends
// the search. When nothing is found the answer is false.
bool NameSpace::findItemNamedInto(const char* name, NsItem* item) {
    const int i = offsetOfNameNonChained(name);
    if (i >= 0) {
        setupNsItemIntoAt(item, i);
        return true;
    }
    for (int k = 0; k < chainedSize(); ++k) {
        const Entry& row = chained_[k];
        switch (row.type) {
        // Looks in the function table and leaves the row's value alone. addBuiltIns stores this
        // same table there, so searching it as the cases below do would not end.
        case NS_BUILTIN_FUNCTIONS:
            if (const FuncNameEntry* function = name ? funcTableLookup(name) : nullptr) {
                item->value = nullptr;
                item->builtIn = function;
                item->type = NS_BUILTIN_FUNCTION;
                item->found = true;
                item->isSet = true;
                item->overWritable = false;
                return true;
            }
            break;
        case NS_BUILTIN_CONSTANTS: case NS_ACTIVEX_TYPE_LIBRARY:
            if (static_cast<NameSpace*>(row.value)->findItemNamedInto(name, item)) return true;
            break;
        case NS_IMPORTED_LIBRARY:
            // Only a library's functions are seen from outside it.
            if (static_cast<NameSpace*>(row.value)->findItemNamedInto(name, item)) {
                if (item->type == NS_USER_FUNCTION) return true;
                // Wipes the rejected find, so that a library's variable or its "me" does not stay
                // in the item while the search goes on or fails.
                clearNsItem(item);
            }
            break;
        default: break;
        }
    }
    return false;
}

// Says whether a name may be declared again; a mode outside these three raises.
bool NameSpace::allowDuplicates() {
    switch (currentCompatMode()) {
    case COMPAT_3X: case COMPAT_4X: return true;
    case COMPAT_50: return false;
    default: errNamed(NamedError::unknownCompatibilityMode);
    }
}

void NameSpace::errorOnDuplicateNameFreeOnError(const char* name, Object* object) {
    // Looks at the table's own rows alone: a name found only in a chained table is not refused,
    // and the new row will hide it.
    const std::int16_t type = typeIfNameExists(name);
    if (type == 0) return;
    // Copied because name may belong to object, which is freed before the error quotes it.
    const std::string shown(name);
    addErrorInfo(("Name '" + shown + "' is already in use in this Context's name space as a " +
                  nameSpaceTypeName(type))
                     .c_str());
    if (object) object->free();
    // Comes last because it raises; the details and the freeing have to be done by then.
    errorNumberWithStr(621, shown.c_str());
}

// Writes one line for each row from start onwards that has the name, and answers how many it
// wrote.
int NameSpace::addErrorInfoOnDupsTypeStartOffsetNameSpace(const char* name, std::int16_t type, int start,
                                                         const char* text) const {
    int lines = 0;
    for (int j = start; j < size(); ++j) {
        if (!sc_strieq(name, own_[j].name)) continue;
        addErrorInfo((std::string(text ? text : "") + ":  Duplicate symbols named '" + name + "':  a " +
                      nameSpaceTypeName(type) + " and a " + nameSpaceTypeName(own_[j].type))
                         .c_str());
        ++lines;
    }
    return lines;
}

int NameSpace::addErrorInfoOnDups(const char* text) const {
    int lines = 0;
    for (int i = 0; i < size(); ++i)
        lines += addErrorInfoOnDupsTypeStartOffsetNameSpace(own_[i].name, own_[i].type, i + 1, text);
    return lines;
}

NameSpace* NameSpace::addBuiltIns() {
    // Two rows with different work: this one makes the name itself taken, the chained one opens
    // the built-in functions to look-ups. Both hold this table as value, so it must not own its
    // values.
    addNameValueType("BuiltIn", this, NS_BUILTIN_FUNCTIONS);
    addChainedNameValueType("BuiltIn", this, NS_BUILTIN_FUNCTIONS);
    Owned<NameSpace> constants(static_cast<NameSpace*>(NameSpace::new_()));
    // The constants exist for this table alone, so it frees them, and dropChained frees the table
    // in turn.
    constants->valuesOwned(true);
    const struct {
        const char* name;
        Container* (*make)();
    } rows[] = {
        {"True", [] { return static_cast<Container*>(LongInt::new_()->longValue(1)); }},
        {"False", [] { return static_cast<Container*>(LongInt::new_()->longValue(0)); }},
        {"Pi", [] { return static_cast<Container*>(Real::new_()->realValue(3.141592653589793)); }},
    };
    for (const auto& row : rows) {
        // Held until the row has it, so a raise while adding does not leak it. The constants table
        // is guarded the same way until it is chained.
        Owned<Container> value(row.make());
        constants->addNameValueType(row.name, value.get(), NS_BUILTIN_CONSTANT);
        (void)value.release();
    }
    addChainedNameValueType("BuiltInConstants", constants.get(), NS_BUILTIN_CONSTANTS);
    (void)constants.release();
    return this;
}

// Copies the wanted rows of other one by one to their sorted places; its chained rows stay behind.
// Values are shared, not copied, so the two tables must not both own them. Names already here
// become duplicates without a check. other must be a different table, since its size is read again
// as rows are added.
template <class Keep>
NameSpace* NameSpace::addContentsWhere(const NameSpace* other, Keep&& keep) {
    for (int i = 0; i < other->size(); ++i) {
        const Entry& row = other->own_[i];
        if (keep(row)) addNameValueType(row.name, row.value, row.type);
    }
    return this;
}

NameSpace* NameSpace::addContentsOf(const NameSpace* other) {
    return addContentsWhere(other, [](const Entry&) { return true; });
}

NameSpace* NameSpace::addContentsOfIfUFlocLibcomTypeLib(const NameSpace* other) {
    return addContentsWhere(other, [](const Entry& row) {
        return row.type == NS_USER_FUNCTION || row.type == NS_LIBRARY_DECLARED ||
               row.type == NS_ACTIVEX_TYPE_LIBRARY;
    });
}

// Leaves out what each program has for itself: the built-in rows and the objects "Main" and "me".
// The type counts too, so a user function called Main is still copied.
NameSpace* NameSpace::addNonRootContextContentsOf(const NameSpace* other) {
    return addContentsWhere(other, [](const Entry& row) {
        if (row.type == NS_BUILTIN_FUNCTIONS || row.type == NS_BUILTIN_CONSTANTS) return false;
        return !(row.type == NS_USER_OBJECT && (sc_strieq(row.name, "Main") || sc_strieq(row.name, "me")));
    });
}

}  // namespace qel
