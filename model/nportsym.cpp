/*
 * Keeps a symbol table in step with an object's data inputs, mapping the name of each pin to its
 * current signal. A change of a pin's title only marks the table dirty; updatedSymbolTable and
 * execute rebuild it when it is missing or dirty, while updateInputTerminal puts a single value
 * into it at once. The rebuild leaves out pins that are not data pins. Inputs can also be made
 * from the parameters of an expression.
 */
#include "model/nportsym.h"

#include <string>

#include "expr/exprnode.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/inferredtype.h"
#include "model/modelsession.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/termsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(NPortSym, nullptr);

Object* NPortSym::free() {
    if (symbols_) symbols_->free();
    symbols_ = nullptr;
    return NPortDevice::free();
}

bool NPortSym::isValidName(const char* text) const { return SymbolicExpr::isValidNameIsIO(text, false); }

InputTerm* NPortSym::addInputAt(std::int16_t n) {
    InputTerm* pin = NPortDevice::addInputAt(n);
    // Being a dependent of the pin is what brings its title changes to updateBecauseChangedAt.
    if (pin->isDataPin()) pin->addDependent(this);
    return pin;
}

NPortDevice* NPortSym::deleteInput(std::int16_t n) {
    InputTerm* pin = inputAt(n);
    // The symbol goes first, as its name is read from the pin about to be deleted.
    if (symbols_ && pin->isDataPin()) symbols_->removeSymbol(pin->name());
    return NPortDevice::deleteInput(n);
}

void NPortSym::updateSymbols() {
    if (!symbols_) symbols_ = TermSymTab::new_();
    symbols_->clear();
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        if (symbols_->nameExists(pin->name())) errorNumberWithStr(621, pin->name());
        symbols_->addNameValueOwnedDirtyRemove(pin->name(), pin->inSignalIfValid(), 0, 0, 0);
    }
    symbols_->isDirty(0);
}

void NPortSym::symbolsStale() {
    if (symbols_) symbols_->isDirty(1);
}

TermSymTab* NPortSym::updatedSymbolTable() {
    if (!symbols_ || symbols_->isDirty()) updateSymbols();
    return symbols_;
}

NVList* NPortSym::buildInferredTypesSymTab() const {
    Owned<NVList> list(NVList::new_());
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        InferredTypeRef type(pin->inferredType());
        // For two pins of the same name the first one's type stands; no error is raised here,
        // unlike in updateSymbols.
        if (!list->nameExists(pin->name())) list->addNameValue(pin->name(), type.release());
    }
    return list.release();
}

void NPortSym::updateInputTerminal(InputTerm* pin) {
    if (!symbols_) symbols_ = TermSymTab::new_();
    symbols_->atNamePutValueOwnedDirty(pin->name(), pin->inSignalIfValid(), 0, 0);
}

void NPortSym::execute() {
    NPortDevice::execute();
    if (!symbols_ || symbols_->isDirty()) updateSymbols();
}

void NPortSym::updateBecauseChangedAt(Object*, Change change, int) {
    if (change != Change::title) return;
    if (symbols_) symbols_->isDirty(1);
    if (isCompilerEnabled() && context()) context()->uncompile();
}

void NPortSym::addArgumentInputs(const SymbolicExpr* expression) {
    // A missing expression or tree adds no inputs. Parameter i goes to input i + 1, so two
    // parameters x and y take inputs 1 and 2.
    const ExprNode* tree = expression ? expression->exprTree() : nullptr;
    for (int i = 0; tree && i < tree->numFuncParams(); ++i) {
        const auto n = static_cast<std::int16_t>(i + 1);
        InputTerm* pin = addDataInputAt(tree->nameOfFuncParamAt(i).c_str(), n);
        pin->unlock();
        pin->optional(true);
        changedAt(Change::inputAdded, n);
    }
}

}  // namespace qel
