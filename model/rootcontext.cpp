/*
 * Sets up and tears down the main program's context and takes user functions into its local
 * library. That library is made by the first addLocalUF; until then the count is 0 and a search by
 * name gives null. A counter numbers the functions that arrive with -1, and its setter walks the
 * library to stay above the numbers in use. The delete-globals flag is kept in the model session,
 * not in the object, and the property list reaches it through the same getter and setter.
 */
#include "model/rootcontext.h"

#include <limits>

#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/namespace.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/scinstall.h"
#include "runtime/typedprops.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(RootContext, nullptr,
                 QEL_METHOD("deleteGlobalsAtPrerun",
                            static_cast<bool (RootContext::*)() const>(&RootContext::deleteGlobalsAtPrerun)),
                 QEL_METHOD("deleteGlobalsAtPrerun:",
                            static_cast<RootContext* (RootContext::*)(bool)>(&RootContext::deleteGlobalsAtPrerun)));

Object* RootContext::initialize() {
    Context::initialize();
    name(defaultName());
    // A new program's panel title and placement differ from the defaults of every
    // context, so that its file carries them. The run-only edition keeps panels where
    // the program put them.
    if (!runOnly) popupMoveable(true);
    popupTitle("Untitled");
    return this;
}

Object* RootContext::free() {
    freeImportedLibraries();
    // Taken out first: a function freed here must not find itself in the library.
    if (LocUFLib* functions = localFunctions_) {
        localFunctions_ = nullptr;
        functions->free();
    }
    return Context::free();
}

// Null also when the session's program is not a RootContext.
RootContext* RootContext::current() { return dynamic_cast<RootContext*>(runSession().program); }

NameSpace* RootContext::createNameSpace() {
    // An existing name space is returned as it is, so addLocalUF can ask for it with every
    // function without entering "Main" and the built-ins again.
    if (nameSpace()) return nameSpace();
    NameSpace* names = Context::createNameSpace();
    names->addNameValueType("Main", this, NS_USER_OBJECT);
    names->addBuiltIns();
    return names;
}

void RootContext::addLocalUF(NPortDevice* function) {
    if (!function) return;
    if (!localFunctions_) {
        localFunctions_ = static_cast<LocUFLib*>(LocUFLib::new_());
        localFunctions_->context(this);
    }
    localFunctions_->add(function);
    function->NPortDevice::context(this);
    if (auto* f = dynamic_cast<UserFunc*>(function)) f->library(localFunctions_);
    // With the counter at 5, a function numbered -1 gets 5 and the counter moves to 6. One that
    // brings its own number keeps it, and the counter stays.
    if (function->IDNumber() == -1) function->IDNumber(nextFuncIDNumber_++);
    createNameSpace()->addUserFunctionIfRootContext(function, this);
}

int RootContext::numLocalFunctions() const { return localFunctions_ ? localFunctions_->size() : 0; }

NPortDevice* RootContext::localFunctionNamed(const char* name) const {
    return localFunctions_ ? localFunctions_->getFunctionNamed(name) : nullptr;
}

RootContext* RootContext::nextFuncIDNumber(std::int32_t id) {
    // Never at or below a function's number, which the next function would be given again.
    for (int i = 0; i < numLocalFunctions(); ++i) {
        const std::int32_t used = localFunctions_->at(i)->IDNumber();
        // With functions 2 and 7 in the library, asking for 3 gives 8 and asking for 10 gives 10.
        // One pass is enough because id only rises. The largest number is passed over, since
        // adding one to it would overflow.
        if (used >= id && used < std::numeric_limits<std::int32_t>::max()) id = used + 1;
    }
    nextFuncIDNumber_ = id;
    return this;
}

RootContext* RootContext::revNumber(std::int32_t revision) {
    revNumber_ = revision;
    return this;
}

RootContext* RootContext::wantCompatMode(std::int16_t mode) {
    wantCompatMode_ = mode;
    return this;
}

bool RootContext::deleteGlobalsAtPrerun() const { return modelSession().deleteGlobalsAtPrerun; }

RootContext* RootContext::deleteGlobalsAtPrerun(bool flag) {
    modelSession().deleteGlobalsAtPrerun = flag;
    return this;
}

PropertyList* RootContext::createPropertyList() {
    // Held by an owner while the property is added, then released to the caller.
    Owned<PropertyList> list(Context::createPropertyList());
    TypedProps<RootContext>(list.get())
        .add<propBoolean, &RootContext::deleteGlobalsAtPrerun, &RootContext::deleteGlobalsAtPrerun, true>(
            "deleteGlobals", "Delete Globals at Prerun", PROP_NOFIND);
    return list.release();
}

}  // namespace qel
