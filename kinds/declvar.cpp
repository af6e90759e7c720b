/*
 * Declares a named variable in a context, a library or the whole program, for as long as the
 * object sits in a context. The object keeps value_ as a template and gives the scope's Store a
 * copy, with declared_ telling whether that copy is out. A change of name, scope, type or shape
 * therefore takes the old declaration back first, then alters the object, then declares again.
 * Outside a run, users of the name are uncompiled after such a change so that they bind anew.
 * Entering a context declares the variable, and leaving it or freeing the object removes it.
 */
#include "kinds/declvar.h"

#include <algorithm>
#include <vector>

#include "expr/symbolicexpr.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "model/findengine.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/record.h"

namespace qel {

QEL_DEFINE_CLASS(DeclVar, "@i@C");

namespace {

// Each scope stands under a short key and again under its full label, with the same number.
constexpr PropEnumEntry scopes[] = {
    {"con", "Local to Context", DeclVar::contextScope},
    {"lib", "Local to Library", DeclVar::libraryScope},
    {"glob", "Global", DeclVar::globalScope},
    {"Local to Context", "Local to Context", DeclVar::contextScope},
    {"Local to Library", "Local to Library", DeclVar::libraryScope},
    {"Global", "Global", DeclVar::globalScope},
    {nullptr, nullptr, 0},
};

}  // namespace

// Where a scope's declarations live: the object's context, the library of the user
// function holding it, or the program's global declarations.
class DeclVar::Store {
public:
    std::int32_t scope = 0;
    Context* context = nullptr;
    LocUFLib* library = nullptr;
    NPortDevice* root = nullptr;

    // declare and remove use the context or library unchecked, so a store without its holder must
    // be stopped by this test; the global scope needs no holder.
    bool exists() const { return context || library || scope == globalScope; }
    // Takes the value.
    void declare(Container* value) const {
        if (scope == contextScope) return context->declareVariableScope(value, contextScope);
        if (scope == libraryScope) return library->declareVariableScope(value, libraryScope);
        // The name is copied out first because the value is given away by the next call.
        const std::string name = value->name();
        DeclGlobs::declareVariableScope(value, DeclGlobs::globalScope);
        if (RootContext* program = programBeingMade()) program->createNameSpace()->addGlobalVariable(name.c_str());
    }
    void remove(const char* name) const {
        if (scope == contextScope) return context->removeDeclaredVariableScope(name, contextScope);
        if (scope == libraryScope) return library->removeDeclaredVariableScope(name, libraryScope);
        // Copied because the name is needed again after the removal, which may free the text it
        // came from.
        const std::string gone = name;
        DeclGlobs::removeDeclaredVariableScope(gone.c_str(), DeclGlobs::globalScope);
        if (RootContext* program = programBeingMade(); program && program->nameSpace())
            program->nameSpace()->deleteGlobalVariable(gone.c_str());
    }
    // The global declarations enter the current program's names only: a program being
    // read, which is not current yet, learns the name itself, or a run of it in the
    // standard mode would not find the variable.
    RootContext* programBeingMade() const {
        auto* program = dynamic_cast<RootContext*>(root);
        return program && program != RootContext::current() ? program : nullptr;
    }
    std::string nextName(const char* base) const {
        if (scope == contextScope) return context->nextUndeclaredName(base);
        if (scope == libraryScope) return library->nextUndeclaredName(base);
        return DeclGlobs::nextUndeclaredName(base);
    }
    // Formulas and other users of the name are bound again.
    // A function being read has no library yet, and so nothing to bind again.
    void uncompile() const {
        if (scope == contextScope) {
            if (context) context->uncompileAll();
            return;
        }
        if (scope == libraryScope) {
            if (library) library->uncompile();
            return;
        }
        if (root) root->uncompileAll();
    }
};

Object* DeclVar::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    return this;
}

Object* DeclVar::free() {
    if (declared_) {
        // The store is fetched while the object still has its context, and the users are
        // uncompiled only once the variable is gone, so they cannot bind to it again.
        const Store store = storeFor(scope_);
        undeclare();
        if (!isRunning()) store.uncompile();
    }
    if (value_) value_->free();
    value_ = nullptr;
    return NPortDevice::free();
}

PropertyList* DeclVar::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<DeclVar>(list.get())
        .enumeration<&DeclVar::scopeVal, &DeclVar::scopeVal>("scope", "Variable Scope", scopes)
        .add<propText, &DeclVar::globalNameStr, &DeclVar::globalNameStr>("globalName", "Variable Name");
    return list.release();
}

DeclVar::Store DeclVar::storeFor(std::int32_t scope) const {
    Store store;
    store.scope = scope;
    store.root = rootContext();
    // Without a context this stays null and exists() answers false. The library scope is stricter
    // and raises an error when the object is not directly in a user function.
    if (scope == contextScope) store.context = dynamic_cast<Context*>(context());
    if (scope == libraryScope) {
        auto* function = dynamic_cast<UserFunc*>(context());
        if (!function) raiseNamed(this, NamedError::libraryLocalOutsideFunction);
        store.library = dynamic_cast<LocUFLib*>(function->library());
    }
    return store;
}

// The template carries the name too, because its copy is declared under the name it bears.
void DeclVar::named(const char* text) {
    name_ = text;
    if (value_) value_->name(text);
}

void DeclVar::declareIn(const Store& store) {
    if (!value_ || !store.exists()) return;
    // The store takes a copy, so what a run does to the variable leaves the template alone.
    // declared_ is set only after declare returns, so an error leaves it false.
    store.declare(static_cast<Container*>(value_->copy()));
    declared_ = true;
}

// Finds the declaration by the present scope_ and name_, so callers must come here before they
// change either.
void DeclVar::undeclare() {
    if (!declared_) return;
    declared_ = false;
    storeFor(scope_).remove(name_.c_str());
}

void DeclVar::declareRenamingOnClash() {
    const Store store = storeFor(scope_);
    escGuard([&] { declareIn(store); },
             [&](int code) {
                 // Only 621, the name clash, is cured by renaming, and only outside a run; other
                 // errors go on to the caller.
                 if (code != 621 || isRunning()) propagateError();
                 errClear();
                 // A final digit 1 to 9 is the count a copy takes the next of.
                 std::string base = name_;
                 // One digit at most is dropped: "rate3" gives "rate" and "rate12" gives "rate1",
                 // while "rate10" stays whole because it ends in 0.
                 if (!base.empty() && base.back() >= '1' && base.back() <= '9') base.pop_back();
                 named(store.nextName(base.c_str()).c_str());
                 setTitle(("Declare " + name_).c_str());
                 declareIn(store);
             });
    if (!isRunning()) store.uncompile();
}

// Records the scope without moving a declaration; changeScope is the way for a variable already
// declared.
DeclVar* DeclVar::scopeVal(std::int32_t scope) {
    scope_ = scope;
    return this;
}

DeclVar* DeclVar::changeScope(std::int32_t scope) {
    if (!declared_ || scope == scope_) return scopeVal(scope);
    // Tested before anything is undone, so a refusal leaves the present declaration standing.
    if (scope == libraryScope && !dynamic_cast<UserFunc*>(context())) {
        caution("Can only use 'Local to Library' Scoping when directly inside a UserFunction");
        return this;
    }
    const std::int32_t last = scope_;
    undeclare();
    // Users bound in the old scope are released before the variable appears in the new one.
    storeFor(last).uncompile();
    escGuard(
        [&] {
            scope_ = scope;
            const Store store = storeFor(scope);
            declareIn(store);
            store.uncompile();
        },
        [&](int) {
            // When the new scope cannot take the variable, for instance because the name is in use
            // there, it is declared in the old scope again and the error is passed on.
            scope_ = last;
            declareIn(storeFor(last));
            propagateError();
        });
    return this;
}

DeclVar* DeclVar::globalNameStr(const char* text) {
    const std::string typed = text ? text : "";
    // An undeclared object takes the text unchecked; the name is tested only when a declared
    // variable is renamed.
    if (!declared_) {
        named(typed.c_str());
        return this;
    }
    // Raised before undeclare, so an invalid name leaves the variable as it was.
    if (!SymbolicExpr::isValidNameIsIO(typed.c_str(), false)) errorNumberWithStr(622, typed.c_str());
    const std::string applied = name_;
    // Must come before named(), since the removal goes by the old name.
    undeclare();
    const Store store = storeFor(scope_);
    escGuard(
        [&] {
            named(typed.c_str());
            declareIn(store);
            store.uncompile();
        },
        [&](int) {
            named(applied.c_str());
            declareIn(store);
            propagateError();
        });
    setTitle(("Declare " + name_).c_str());
    return this;
}

namespace {

// The dimensions a template of type t may have: n when allowed, else the type's own,
// or fallback where two are allowed.
std::int16_t allowedNumDims(std::int16_t t, std::int16_t n, std::int16_t fallback) {
    if (t == EVAL_ENUM || t == EVAL_OBJECT) return 0;
    if (t == EVAL_WAVEFORM || t == EVAL_SPECTRUM) return 1;
    // A Record asked for 3 dimensions becomes 1-D from changeNumDims, whose fallback is 1, but a
    // 3-D Real changed to a Record becomes a scalar, as changeType passes 0.
    if (t == EVAL_COORD || t == EVAL_RECORD) return n == 0 || n == 1 ? n : fallback;
    return std::clamp<std::int16_t>(n, 0, 10);
}

void shapeAs(Container* value, std::int16_t n) {
    value->numDims(n);
    if (n == 0) return;
    // Every dimension gets size 1, so n = 2 makes a 1 by 1 array.
    std::vector<std::int32_t> ones(static_cast<std::size_t>(n), 1);
    value->dimSizes(ones.data());
}

}  // namespace

// Runs a change of the template while nothing is declared, then declares a fresh copy if one was
// out before. Without this the scope would keep the old type or shape. The configuration change is
// announced in either case.
template <class F>
void DeclVar::redeclare(F change) {
    const bool was = declared_;
    undeclare();
    change();
    if (was) {
        const Store store = storeFor(scope_);
        declareIn(store);
        if (!isRunning()) store.uncompile();
    }
    changed(Change::configuration);
}

DeclVar* DeclVar::changeType(std::int16_t evaltype) {
    if (value_ && value_->evaltype() == evaltype) return this;
    // The new template is finished before the old one is touched, so a type that yields no
    // container changes nothing.
    Owned<Container> fresh(Container::ofType(evaltype));
    if (!fresh) return this;
    if (evaltype == EVAL_RECORD) {
        Owned<Container> real(Container::ofType(EVAL_REAL));
        static_cast<Record*>(fresh.get())->addFieldNamed(real.get(), "field1");
    }
    if (evaltype == EVAL_ENUM) static_cast<Enum*>(fresh.get())->addEnumStr("JUNK");
    if (evaltype == EVAL_COORD) fresh->numExplicitFields(coordDims_);
    shapeAs(fresh.get(), allowedNumDims(evaltype, value_ ? value_->numDims() : 0, 0));
    fresh->name(name_.c_str());
    // Sent while the old value still exists, so dependents can let go of it before redeclare frees
    // it.
    if (value_ && (value_->isRecord() || value_->isComObject())) changed(Change::cleared);
    redeclare([&] {
        if (value_) value_->free();
        value_ = fresh.release();
    });
    return this;
}

DeclVar* DeclVar::changeNumDims(std::int16_t n) {
    if (!value_) return this;
    n = allowedNumDims(value_->evaltype(), n, 1);
    if (n == value_->numDims()) return this;
    if (value_->isRecord()) changed(Change::cleared);
    redeclare([&] { shapeAs(value_, n); });
    return this;
}

DeclVar* DeclVar::changeNumCoordDims(std::int32_t n) {
    // Counts outside 2 to 10 become 2, so both 1 and 12 give 2, and a value change is then
    // announced even if the field count stayed the same. The count is kept for a later change to
    // Coord.
    const bool fellBack = n < 2 || n > 10;
    coordDims_ = fellBack ? 2 : static_cast<std::int16_t>(n);
    if (value_ && value_->evaltype() == EVAL_COORD && value_->numExplicitFields() != coordDims_)
        redeclare([&] { value_->numExplicitFields(coordDims_); });
    if (fellBack) changed(Change::value);
    return this;
}

NPortDevice* DeclVar::context(NPortDevice* newContext) {
    // A global variable stays declared when its object moves from one context to another, and goes
    // only when the object is left with none.
    if (declared_ && context() && context() != newContext && (scope_ != globalScope || !newContext)) {
        const Store store = storeFor(scope_);
        // Must precede the base call, because storeFor finds the old holder through context().
        undeclare();
        if (!isRunning()) store.uncompile();
    }
    NPortDevice::context(newContext);
    // A global that stayed declared through the move must not be declared twice.
    if (declared_ || !newContext) return this;
    if (scope_ == libraryScope && !dynamic_cast<UserFunc*>(newContext)) {
        scope_ = contextScope;
        caution("Can only use 'Local to Library' Scoping when inside a UserFunction");
    }
    declareRenamingOnClash();
    return this;
}

Object* DeclVar::declareVar() {
    // Catches up for an object placed in a function that had no library yet: its declaration was
    // passed over then and is made here.
    if (scope_ == libraryScope && !declared_ && context()) declareRenamingOnClash();
    return this;
}

Object* DeclVar::undeclareVar() {
    if (scope_ != libraryScope || !declared_) return this;
    // The library is looked up first, since it is still needed for uncompiling after the removal.
    const Store store = storeFor(scope_);
    undeclare();
    if (!isRunning()) store.uncompile();
    return this;
}

NPortDevice* DeclVar::preRun() {
    WithRunLock<NPortDevice>::preRun();
    if (!declared_) raiseNamed(this, NamedError::declVarNotDeclared);
    return this;
}

void DeclVar::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    if (!value_) return;
    const auto at = static_cast<std::int16_t>(level);
    // What is saved is the template, not the contents the variable has at the time. The type word
    // comes first because the reader must make the container before it can read its blocks.
    writer->atPutName(at, "value")->putValue(value_->typeStr())->newLine();
    value_->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void DeclVar::getComponentFrom(const char* key, Stream* reader) {
    const std::string k = key;
    if (k == "value") {
        const char* word = reader->nextArg();
        const std::string type = word ? word : "";
        Owned<Container> value(Container::ofTypeStr(type.c_str()));
        if (!value) return cautionWithStr("unknown datatype %s", type.c_str());
        value->getFrom(reader);
        // The name in force replaces the one read with the value, so name_ and the template agree.
        value->name(name_.c_str());
        // Keeps the field count for a later change of type away from Coord and back.
        if (value->evaltype() == EVAL_COORD) coordDims_ = value->numExplicitFields();
        if (value_) value_->free();
        value_ = value.release();
    } else if (k == "noname") {
        named(DeclGlobs::nextUndeclaredName("global").c_str());
    } else {
        NPortDevice::getComponentFrom(key, reader);
    }
}

void DeclVar::findUsing(FindEngine* finder) {
    // Searches the text that saving the data would write; without a value there is nothing to
    // search.
    if (Container* value = dataContainer())
        finder->searchWritten([value](Stream* out) { value->saveDataToLevel(out, 1); });
}

}  // namespace qel
