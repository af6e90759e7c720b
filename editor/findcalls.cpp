// FindDlg: a user function's callees, and the callers of a user, compiled or remote
// function, as results, read from the callers each function keeps once the program's
// call graph is bound.

#include <algorithm>
#include <string>
#include <vector>

#include "editor/finddlg.h"
#include "expr/exprnode.h"
#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "model/context.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "values/cstring.h"
#include "values/runsession.h"

namespace qel {

namespace {

// The object a caller (the object itself, a formula node or an expression) belongs to.
NPortDevice* callingObject(Object* caller) {
    for (int depth = 0; caller && depth < 64; ++depth) {
        if (auto* object = dynamic_cast<NPortDevice*>(caller)) return object;
        if (auto* node = dynamic_cast<ExprNode*>(caller))
            caller = node->owningNPort();
        else if (auto* text = dynamic_cast<CString*>(caller))
            caller = text->owningNPort();
        else
            return nullptr;
    }
    return nullptr;
}

bool isInside(const NPortDevice* object, const Context* function) {
    for (const NPortDevice* at = object; at; at = at->context())
        if (at == function) return true;
    return false;
}

void addOnce(std::vector<NPortDevice*>& list, NPortDevice* object) {
    if (object && std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
}

// What a user, compiled or remote function has bound to it, in its order.
std::vector<Object*> callersOf(Object* function) {
    if (auto* compiled = dynamic_cast<DLLFunc*>(function)) return compiled->callers();
    if (auto* remote = dynamic_cast<RPCFunc*>(function)) return remote->callers();
    std::vector<Object*> callers;
    const auto* user = dynamic_cast<UserFunc*>(function);
    for (int i = 0; user && user->callers() && i < user->callers()->size(); ++i) callers.push_back(user->callers()->at(i));
    return callers;
}

// The callers' objects, each once, in the order the function keeps them.
std::vector<NPortDevice*> callingObjects(Object* function) {
    std::vector<NPortDevice*> objects;
    for (Object* caller : callersOf(function)) addOnce(objects, callingObject(caller));
    return objects;
}

// The program's user functions: local, then imported, each in library order.
std::vector<UserFunc*> userFunctionsOf(RootContext* program) {
    std::vector<UserFunc*> functions;
    auto addFrom = [&](const Library* library) {
        for (int i = 0; library && i < library->size(); ++i)
            if (auto* f = dynamic_cast<UserFunc*>(library->at(i))) functions.push_back(f);
    };
    addFrom(program->localFunctions());
    for (const Library* library : program->librariesOfType(Library::importedUserFunctions)) addFrom(library);
    return functions;
}

RootContext* boundProgram() {
    auto* program = dynamic_cast<RootContext*>(processSession().program);
    if (program) program->createCallGraph();
    return program;
}

std::string findcallsQuoted(const Object* function) { return "\"" + std::string(function->name() ? function->name() : "") + "\""; }

}  // namespace

FindDlg* FindDlg::postCallees(Context* function) {
    if (!function) return this;
    std::vector<NPortDevice*> callees;
    if (RootContext* program = boundProgram())
        for (UserFunc* callee : userFunctionsOf(program))
            for (NPortDevice* object : callingObjects(callee))
                if (isInside(object, function)) addOnce(callees, callee);
    initStruct(internal_);
    internal_.scope = function;
    internal_.scopeLevel = 0;
    setSearchScopeStr(internal_);
    return postFindResults(findcallsQuoted(function) + " calls these UserFunctions:", callees);
}

FindDlg* FindDlg::postCallers(Object* function) {
    if (!function) return this;
    boundProgram();
    const std::vector<NPortDevice*> callers = callingObjects(function);
    initStruct(internal_);
    internal_.scope = nullptr;
    internal_.scopeLevel = FindSpec::entireProgram;
    setSearchScopeStr(internal_);
    return postFindResults(findcallsQuoted(function) + " called by:", callers);
}

}  // namespace qel
