#include "model/userfunc.h"

#include <string>

#include "model/modelsession.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "values/declsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(UserFunc, nullptr);

Object* UserFunc::free() {
    if (callers_) callers_->free();
    callers_ = nullptr;
    return Context::free();
}

UserFunc* UserFunc::isHidden(bool flag) {
    hidden_ = flag;
    return this;
}

UserFunc* UserFunc::library(Library* owner) {
    // The library's variables are on the function's names' path.
    if (owner != library_) DeclSymTab::namesMoved();
    library_ = owner;
    return this;
}

NPortDevice* UserFunc::name(const char* text) {
    const std::string old(name() ? name() : "");
    Context::name(text);
    auto* program = dynamic_cast<RootContext*>(context());
    NameSpace* names = program ? program->nameSpace() : nullptr;
    Object* row = names ? names->removeSymbolNameType(old.c_str(), NS_USER_FUNCTION) : nullptr;
    // Another function of the old name keeps its row.
    if (row) names->addNameValueType(row == this ? name() : old.c_str(), row, NS_USER_FUNCTION);
    return this;
}

UserFunc* UserFunc::bind(NPortDevice* caller) {
    if (!callers_) callers_ = Collection::new_();
    callers_->addIfAbsent(caller);
    return this;
}

UserFunc* UserFunc::unbind(NPortDevice* caller) {
    if (!callers_ || !callers_->remove(caller)) errorNumberWithStr(999, "removing something not bound");
    return this;
}

void UserFunc::uncompileCallers() {
    const ModelSession& session = modelSession();
    if (session.exiting || session.loadingProgram || !callers_) return;
    // A copy: a caller's uncompile may bind or unbind.
    Owned<Collection> list(static_cast<Collection*>(callers_->copy()));
    for (int i = 0; i < list->size(); ++i) static_cast<NPortDevice*>(list->at(i))->uncompile();
}

}  // namespace qel
