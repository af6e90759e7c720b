/*
 * Passes each step of a run to the functions in list order and owns the variables declared with
 * library scope. A declaration has two halves: the variable in declaredVars_, and a row in the
 * name space that names this library as owner. That name space is the program's for the local
 * library and the library's own otherwise. Declaring and removing change both halves, so neither
 * table should be edited alone. declaredVars_ is made by the first declaration, and until then
 * counts are 0 and offsets are -1.
 */
#include "model/locuflib.h"

#include "model/context.h"
#include "model/declaredvars.h"
#include "model/namespace.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(LocUFLib, nullptr, QEL_METHOD("declaredVars", &LocUFLib::declaredVars));
QEL_DEFINE_CLASS(ExtUFLib, nullptr);

Object* LocUFLib::free() {
    if (declaredVars_) declaredVars_->free();
    declaredVars_ = nullptr;
    return Library::free();
}

NameSpace* LocUFLib::nameSpace() const {
    // A derived kind with another libType falls back to its own table. A local library outside a
    // program has no name space at all.
    if (libType() != localUserFunctions) return Library::nameSpace();
    return context() ? context()->nameSpace() : nullptr;
}

Library* LocUFLib::context(Context* program) {
    // Stored here first, so a function that asks the library for its program while being moved
    // gets the new one.
    Library::context(program);
    eachFunction([program](NPortDevice* function) { function->context(program); });
    return this;
}

LocUFLib* LocUFLib::makeLibraryLink() {
    eachFunction([this](NPortDevice* function) {
        // Only a UserFunc holds a link to its library; other functions are passed over.
        // releaseLibObjects undoes this.
        if (auto* f = dynamic_cast<UserFunc*>(function)) f->library(this);
    });
    return this;
}

void LocUFLib::compile() {
    eachFunction([](NPortDevice* function) { function->compile(); });
}

void LocUFLib::preRun() {
    eachFunction([](NPortDevice* function) { function->preRun(); });
}

void LocUFLib::postRun(bool endedInError) {
    eachFunction([endedInError](NPortDevice* function) { function->postRun(endedInError); });
}

void LocUFLib::switchExecuteEngine() {
    eachFunction([](NPortDevice* function) { function->switchExecuteEngine(); });
}

void LocUFLib::inferTypes() {
    eachFunction([](NPortDevice* function) { function->inferTypes(); });
}

void LocUFLib::uncompile() {
    eachFunction([](NPortDevice* function) { function->uncompileAll(); });
}

// An empty library counts as compiled.
bool LocUFLib::isCompiled() const {
    for (int i = size() - 1; i >= 0; --i)
        if (!at(i)->isCompiled()) return false;
    return true;
}

bool LocUFLib::hasFuncsExecuting() const {
    for (int i = 0; i < size(); ++i) {
        const Context* function = asContext(at(i));
        if (function && function->isExecuting()) return true;
    }
    return false;
}

void LocUFLib::suspendInitiators() {
    eachFunction([](NPortDevice* function) { function->suspendInitiators(); });
}

void LocUFLib::clearProfilerStats() {
    eachFunction([](NPortDevice* function) { function->clearProfilerStats(); });
}

void LocUFLib::secure() {
    eachFunction([](NPortDevice* function) { function->secure(); });
}

void LocUFLib::declareVariableScope(Container* value, std::int16_t scope) {
    // Owned from the first line, so the raises below free the value.
    Owned<Container> taken(value);
    if (scope != libraryScope) raiseNamed(this, NamedError::badDeclVarScope);
    if (!value) raiseNamed(this, NamedError::noVariableToDeclare);
    const char* name = value->name();
    // The name belongs to the value, and the value is handed over with it for the helper to
    // dispose of.
    if (declaredVarEvenNotSet(name)) refuseSecondDeclaration(this, name, taken.release(), "and the same Library scope");
    if (!declaredVars_) declaredVars_ = static_cast<DeclSymTab*>(DeclSymTab::new_());
    NameSpace* names = nameSpace();
    // The value is freed there only if the name is taken, and then the call raises. If the name is
    // free the call returns and value is still valid for the next line.
    if (names && !NameSpace::allowDuplicates()) names->errorOnDuplicateNameFreeOnError(name, taken.release());
    // The table owns the variable from here on. It is entered as not yet set, so look-ups find the
    // name but no value.
    declaredVars_->addNameValueOwnedSetYetIsOverWritable(name, value, 1, 0, 1);
    (void)taken.release();
    // No name space yet: the local library has its program make one, an imported one makes its
    // own. A local library without a program keeps the variable in declaredVars_ and adds no row.
    if (!names) {
        if (libType() == localUserFunctions)
            names = context() ? context()->createNameSpace() : nullptr;
        else
            names = createNameSpace();
    }
    if (names) names->addLibraryVariableToLibrary(name, this);
}

void LocUFLib::removeDeclaredVariableScope(const char* name, std::int16_t scope) {
    if (scope != libraryScope) raiseNamed(this, NamedError::badDeclVarScope);
    if (!declaredVars_) return;
    // The name may be the variable's own, freed with it.
    const std::string gone(name ? name : "");
    declaredVars_->removeSymbol(gone.c_str());
    if (NameSpace* names = nameSpace()) names->deleteLibraryVariableFromLibrary(gone.c_str(), this);
}

void LocUFLib::setDeclaredVariableValue(const char* name, Container* value) {
    storeDeclaredValue(this, declaredVars_, name, value);
}

Container* LocUFLib::declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) const {
    return declaredValueIn(declaredVars_, name, notSetYet, found);
}

// Finds variables that have no value yet too; declaredVarEvenNotSet relies on -1 meaning not
// declared, which is also the answer before any declaration.
std::int32_t LocUFLib::offsetOfGlobalName(const char* name) const {
    return declaredVars_ ? declaredVars_->offsetOfNameEvenIfNotSet(name) : -1;
}

const char* LocUFLib::declaredLibraryGlobalSymbolNameAt(std::int32_t offset) const {
    return declaredVars_ ? declaredVars_->nameAt(offset) : "";
}

std::int32_t LocUFLib::numDeclaredVars() const { return declaredVars_ ? declaredVars_->size() : 0; }

// A function that is not a context is skipped, as it has no variables of its own to ask about.
bool LocUFLib::hasDeclaredVars() const {
    if (numDeclaredVars() > 0) return true;
    for (int i = 0; i < size(); ++i) {
        const Context* function = asContext(at(i));
        if (function && function->hasDeclaredVars()) return true;
    }
    return false;
}

void LocUFLib::unSetAllDeclaredVars() {
    if (declaredVars_) declaredVars_->unSetAll();
    eachFunction([](NPortDevice* function) {
        if (auto* f = dynamic_cast<Context*>(function)) f->unSetAllDeclaredVars();
    });
}

// Reaches the library's own table alone, unlike unSetAllDeclaredVars: a function's variable of the
// same name keeps its value.
void LocUFLib::unSetOneDeclaredVar(const char* name) {
    if (declaredVars_) declaredVars_->unSetAtName(name);
}

std::string LocUFLib::nextUndeclaredName(const char* base) const {
    NameSpace* names = nameSpace();
    return firstFreeName(base, [this, names](const char* candidate) {
        // Passes over the names declareVariableScope would refuse: those declared here and, in the
        // mode that forbids duplicates, those the name space already holds.
        return declaredVarEvenNotSet(candidate) || (is50CompatMode() && names && names->typeIfNameExists(candidate) != 0);
    });
}

}  // namespace qel
