#pragma once

// A name space: the table that answers what a name used by formulas, transactions and
// calls stands for. Its own rows are kept sorted by name, ignoring case, and found by
// binary search; its chained rows, in the order they were added, each stand for a
// further table searched after the own one: the built-in functions, the built-in
// constants, imported libraries and type libraries. Every context makes one on first
// need; the main program's also holds the program-wide names.
//
// Each change moves DeclSymTab::generation, so that compiled code never trusts a place
// it found a name at before the tables changed.

#include <cstdint>

#include "expr/namescope.h"
#include "runtime/depobject.h"
#include "values/symtab.h"

namespace qel {

class Context;
class Library;
class NPortDevice;

class NameSpace : public DepObject {
    QEL_CLASS(NameSpace, DepObject)
public:
    Object* free() override;

    // At least 8 rows; rows past n are dropped.
    NameSpace* capacity(int n);
    NameSpace* chainedCapacity(int n);
    int capacity() const { return own_.capacity(); }
    int chainedCapacity() const { return chained_.capacity(); }
    // Freeing the name space frees what its own rows stand for.
    NameSpace* valuesOwned(bool flag);
    int size() const { return own_.size(); }
    int chainedSize() const { return chained_.size(); }

    // 401 outside the rows.
    const char* nameAtOffset(int i) const;
    Object* valueAtOffset(int i) const;
    std::int16_t typeAtOffset(int i) const;
    const char* chainedNameAtOffset(int i) const;
    Object* chainedValueAtOffset(int i) const;
    std::int16_t chainedTypeAtOffset(int i) const;

    // At its sorted place; a name already there gets a second row beside the first.
    NameSpace* addNameValueType(const char* name, Object* value, std::int16_t type);
    NameSpace* addChainedNameValueType(const char* name, Object* value, std::int16_t type);
    // The first own row of that name and type; answers what it stood for (not freed),
    // nil when there was none.
    Object* removeSymbolNameType(const char* name, std::int16_t type);
    NameSpace* removeChainedSymbolType(Object* value, std::int16_t type);
    // The own row under its new name; for libraries, type libraries and the built-ins
    // the chained row that stands for the object as well.
    NameSpace* renameObjectOldNameTypeNewName(Object* object, const char* oldName, std::int16_t type,
                                              const char* newName);
    NameSpace* renameChainedObjectTypeNewName(Object* value, std::int16_t type, const char* newName);
    // Rows that stood for an object stand for the one that replaced it.
    NameSpace* valueMovedTo(const Object* from, Object* to);

    // Rows that the program's parts enter, each told to the program explorer when one
    // is open and the row belongs to the program it shows.
    NameSpace* addContextVariableToContextHTreeItem(const char* name, Context* context, std::int32_t treeItem);
    NameSpace* deleteContextVariableFromContext(const char* name, Context* context);
    NameSpace* addLibraryVariableToLibrary(const char* name, Library* library);
    NameSpace* deleteLibraryVariableFromLibrary(const char* name, Library* library);
    NameSpace* addGlobalVariable(const char* name);
    NameSpace* deleteGlobalVariable(const char* name);
    NameSpace* addUndeclaredGlobalVariableVarObject(const char* name, Object* variable);
    NameSpace* deleteUndeclaredGlobalVariable(const char* name);
    NameSpace* deleteAllUndeclaredGlobalVariables();
    NameSpace* addUserFunctionIfRootContext(NPortDevice* function, Object* program);
    NameSpace* removeUserFunction(NPortDevice* function);
    // The local user functions' library (type 1) gets no row.
    NameSpace* addLibraryIfRootContextLibType(Library* library, Object* program, std::int16_t libType);
    NameSpace* removeLibraryIfRootContext(Library* library, Object* program);
    NameSpace* addComTypeLibName(NameSpace* constants, const char* name);
    NameSpace* removeComTypeLibName(NameSpace* constants, const char* name);

    // Binary search of the own rows: the row, or -1; insertIndex is then the row or
    // where the name would go.
    int offsetOfNameNonChained(const char* name);
    int offsetOfName(const char* name) { return offsetOfNameNonChained(name); }
    int insertIndex() const { return insertIndex_; }
    // The type of the own row of that name, 0 when none; the chained rows are not asked.
    std::int16_t typeIfNameExists(const char* name);
    // The own rows, then the chained ones in order. Fills the item (not cleared first).
    bool findItemNamedInto(const char* name, NsItem* item);
    void setupNsItemIntoAt(NsItem* item, int i) const;

    // The compatibility modes allow one name to stand for two things; the standard
    // mode does not.
    static bool allowDuplicates();
    // 621 when the name has an own row, naming what it stands for; the object given is
    // freed first. Nothing otherwise.
    void errorOnDuplicateNameFreeOnError(const char* name, Object* object);
    // One line of error information per pair of own rows sharing a name; answers how
    // many were added.
    int addErrorInfoOnDups(const char* text) const;
    int addErrorInfoOnDupsTypeStartOffsetNameSpace(const char* name, std::int16_t type, int start,
                                                   const char* text) const;

    // The main program's: the built-in functions and the constants True, False and Pi.
    NameSpace* addBuiltIns();
    NameSpace* addContentsOf(const NameSpace* other);
    // Only the functions, library variables and type libraries.
    NameSpace* addContentsOfIfUFlocLibcomTypeLib(const NameSpace* other);
    // All but the built-ins and the rows "Main" and "me".
    NameSpace* addNonRootContextContentsOf(const NameSpace* other);

private:
    struct Entry {
        char* name;
        Object* value;
        std::int16_t type;
    };
    void drop(Entry& entry) const;
    void dropChained(Entry& entry) const;
    void checkOffset(int i, int count) const;
    int chainedOffsetOf(const Object* value, std::int16_t type) const;
    template <class Keep>
    NameSpace* addContentsWhere(const NameSpace* other, Keep&& keep);

    SymEntries<Entry> own_;
    std::int32_t insertIndex_ = 0;
    SymEntries<Entry> chained_;
    bool valuesOwned_ = false;
};

}  // namespace qel
