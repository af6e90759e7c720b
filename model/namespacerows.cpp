// The rows the program's parts enter in a name space (variables, user functions,
// libraries, type libraries) and what the program explorer is told of them.

#include "model/context.h"
#include "model/declglobs.h"
#include "model/editorlinks.h"
#include "model/library.h"
#include "model/namespace.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "values/runsession.h"

namespace qel {

namespace {

// Explorer notices carry the global kinds as the explorer numbers them.
constexpr int explorerDeclaredGlobal = 12;
constexpr int explorerUndeclaredGlobal = 11;

bool explorerOpen() { return editorLinks().explorer != nullptr; }

// A null program is never the current one, so an object whose chain of contexts ends without a
// main program causes no notice.
bool isCurrentProgram(const Object* program) {
    return program && program == static_cast<const Object*>(processSession().program);
}

// Dropped when no explorer is open. The callers change their rows first and regardless of this, so
// the tables are the same with or without an explorer.
void tell(const char* selector, Word a1 = 0, Word a2 = 0) {
    if (explorerOpen()) msgSend(editorLinks().explorer, selector, a1, a2);
}

Word word(const void* p) { return reinterpret_cast<Word>(p); }

}  // namespace

// The row stands for the declaring context, not for the variable. A tree item of 0 enters the row
// without telling the explorer.
NameSpace* NameSpace::addContextVariableToContextHTreeItem(const char* name, Context* context,
                                                          std::int32_t treeItem) {
    addNameValueType(name, context, NS_CONTEXT_DECLARED);
    if (treeItem != 0 && isCurrentProgram(context->rootContext()))
        tell("localVariableAdded:toContext:", word(name), word(context));
    return this;
}

NameSpace* NameSpace::deleteContextVariableFromContext(const char* name, Context* context) {
    // Removal goes by name and type together, so a row of the same name but of another type stays.
    removeSymbolNameType(name, NS_CONTEXT_DECLARED);
    if (!context->isImported() && isCurrentProgram(context->rootContext()))
        tell("localVariableDeleted:fromContext:", word(name), word(context));
    return this;
}

NameSpace* NameSpace::addLibraryVariableToLibrary(const char* name, Library* library) {
    addNameValueType(name, library, NS_LIBRARY_DECLARED);
    // The program is taken from the library's own context, so a library of a program the explorer
    // does not show changes its rows silently.
    if (isCurrentProgram(library->context())) tell("libraryGlobalAdded:toLib:", word(name), word(library));
    return this;
}

NameSpace* NameSpace::deleteLibraryVariableFromLibrary(const char* name, Library* library) {
    removeSymbolNameType(name, NS_LIBRARY_DECLARED);
    if (isCurrentProgram(library->context())) tell("libraryGlobalDeleted:fromLib:", word(name), word(library));
    return this;
}

NameSpace* NameSpace::addGlobalVariable(const char* name) {
    // Declared globals have no object of their own here: each such row stands for the class record
    // of DeclGlobs, and the name and type tell them apart.
    addNameValueType(name, DeclGlobs::classRecord(), NS_GLOBAL_DECLARED);
    tell("globalAdded:ofType:", word(name), explorerDeclaredGlobal);
    return this;
}

NameSpace* NameSpace::deleteGlobalVariable(const char* name) {
    removeSymbolNameType(name, NS_GLOBAL_DECLARED);
    tell("globalDeleted:ofType:", word(name), explorerDeclaredGlobal);
    return this;
}

// Unlike a declared global, the row stands for the variable object itself.
NameSpace* NameSpace::addUndeclaredGlobalVariableVarObject(const char* name, Object* variable) {
    addNameValueType(name, variable, NS_UNDECLARED_GLOBAL);
    tell("globalAdded:ofType:", word(name), explorerUndeclaredGlobal);
    return this;
}

NameSpace* NameSpace::deleteUndeclaredGlobalVariable(const char* name) {
    removeSymbolNameType(name, NS_UNDECLARED_GLOBAL);
    tell("globalDeleted:ofType:", word(name), explorerUndeclaredGlobal);
    return this;
}

NameSpace* NameSpace::deleteAllUndeclaredGlobalVariables() {
    // Downwards, because a removal moves the later rows up by one. With undeclared globals at rows
    // 2 and 3, row 3 goes first and row 2 is still in its place; counting upwards would skip the
    // second.
    for (int i = size() - 1; i >= 0; --i)
        if (typeAtOffset(i) == NS_UNDECLARED_GLOBAL) removeSymbolNameType(nameAtOffset(i), NS_UNDECLARED_GLOBAL);
    // One notice covers them all, instead of one for each name.
    tell("allUndeclaredGlobalsDeleted");
    return this;
}

NameSpace* NameSpace::addUserFunctionIfRootContext(NPortDevice* function, Object* program) {
    addNameValueType(function->name(), function, NS_USER_FUNCTION);
    // An older node of the function goes first.
    tell("userFunctionRemoved:", word(function));
    // A hidden function has its row, so formulas can find it, but gets no node in the explorer.
    if (isCurrentProgram(program) && !function->isHidden()) tell("localUserFunctionAdded:", word(function));
    return this;
}

NameSpace* NameSpace::removeUserFunction(NPortDevice* function) {
    // The row is looked up by the function's present name. After a rename, the row must have been
    // renamed too, or it is not found here.
    removeSymbolNameType(function->name(), NS_USER_FUNCTION);
    tell("userFunctionRemoved:", word(function));
    return this;
}

NameSpace* NameSpace::addLibraryIfRootContextLibType(Library* library, Object* program, std::int16_t libType) {
    if (libType != Library::localUserFunctions) {
        addNameValueType(library->name(), library, NS_IMPORTED_LIBRARY);
        // Two rows for one library: the own row finds the library by its name, the chained one
        // makes the names inside it searchable.
        if (NameSpace* names = library->nameSpace()) addChainedNameValueType(library->name(), names, NS_IMPORTED_LIBRARY);
    }
    if (!library->isHidden() && isCurrentProgram(program))
        tell("libraryAdded:ofType:", word(library), static_cast<Word>(libType));
    return this;
}

NameSpace* NameSpace::removeLibraryIfRootContext(Library* library, Object* program) {
    removeSymbolNameType(library->name(), NS_IMPORTED_LIBRARY);
    // The chained row is found by the name space it stands for, so this has to run while the
    // library still has that name space.
    if (NameSpace* names = library->nameSpace()) removeChainedSymbolType(names, NS_IMPORTED_LIBRARY);
    if (!library->isHidden() && isCurrentProgram(program)) tell("libraryDeleted:", word(library));
    return this;
}

NameSpace* NameSpace::addComTypeLibName(NameSpace* constants, const char* name) {
    return addChainedNameValueType(name, constants, NS_ACTIVEX_TYPE_LIBRARY);
}

// The name is not needed, since a chained row is found by its object and type.
NameSpace* NameSpace::removeComTypeLibName(NameSpace* constants, const char*) {
    return removeChainedSymbolType(constants, NS_ACTIVEX_TYPE_LIBRARY);
}

NameSpace* NameSpace::renameObjectOldNameTypeNewName(Object* object, const char* oldName, std::int16_t type,
                                                     const char* newName) {
    // Own rows are sorted by name, so the row is taken out and entered again at its new place; a
    // new name written into the old row would break the binary search. Whether a row was there
    // also decides what happens to the chained one.
    const bool removed = removeSymbolNameType(oldName, type) != nullptr;
    addNameValueType(newName, object, type);
    if (type != NS_IMPORTED_LIBRARY && type != NS_ACTIVEX_TYPE_LIBRARY && type != NS_BUILTIN_FUNCTIONS &&
        type != NS_BUILTIN_CONSTANTS)
        return this;
    // The chained row stands for a library by its name space, for the others by the object.
    Object* chainedValue = object;
    // Must be the same value that addLibraryIfRootContextLibType entered, or the chained row would
    // not be found.
    if (type == NS_IMPORTED_LIBRARY) chainedValue = static_cast<Library*>(object)->nameSpace();
    if (removed)
        renameChainedObjectTypeNewName(chainedValue, type, newName);
    else
        addChainedNameValueType(newName, chainedValue, type);
    return this;
}

}  // namespace qel
