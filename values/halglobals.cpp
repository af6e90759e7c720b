// The global variables that formulas of the compatibility modes read and assign.

#include "runtime/owned.h"
#include "values/container.h"
#include "values/globalwatch.h"
#include "values/hal.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// Made on the first call and kept for good: a reset empties this table rather than replacing it,
// so the pointer stays the same.
TermSymTab* globals() {
    static TermSymTab* table = TermSymTab::new_();
    return table;
}

}  // namespace

Container* Hal::atGlobalSymbol(const char* name) { return dynamic_cast<Container*>(globals()->atName(name)); }

// The copy is made before the table is touched, so value may be the very object stored under this
// name. The holder releases it only once the table call has returned.
void Hal::atGlobalSymbolPutValue(const char* name, const Container* value) {
    Owned<Container> copy(value ? static_cast<Container*>(value->copy()) : nullptr);
    globals()->atNamePutValueOwnedDirty(name, copy.get(), 1, 1);
    globalAssigned(name, copy.release());
}

int Hal::offsetOfGlobalName(const char* name) { return globals()->offsetOfName(name); }

int Hal::globalSymbolTableSize() { return globals()->size(); }

const char* Hal::globalSymbolNameAt(int i) { return globals()->nameAt(i); }

void Hal::resetGlobalSymbolTable() { globals()->clear(); }

bool Hal::removeGlobalSymbol(const char* name) {
    // A global without value still has a place, so it counts as present here, though
    // atGlobalSymbol answers nil for it.
    if (globals()->offsetOfName(name) < 0) return false;
    globals()->removeSymbol(name);
    return true;
}

}  // namespace qel
