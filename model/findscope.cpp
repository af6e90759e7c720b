/*
 * Picks, by the request's scope level, which objects are told to search themselves, and hands them
 * all the same engine and conditions. Nothing is returned, because hits go to the engine's
 * listener. The stop question is asked again before each library object, so while the listener
 * keeps answering true, later libraries are passed over too.
 */
#include "model/findscope.h"

#include "model/findengine.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

struct Conditions {
    const FindCondition *c1, *c2, *c3;
};

// A null library searches nothing, so callers may pass a program's local functions without testing
// them.
void searchLibrary(const Library* library, FindEngine& engine, const Conditions& c) {
    for (int i = 0; library && i < library->size() && engine.continueFind(); ++i)
        library->at(i)->findUsing(&engine, c.c1, c.c2, c.c3);
}

// The imported libraries, or only the one named like the scope's library.
void searchImported(RootContext* program, FindEngine& engine, const Library* only, const Conditions& c) {
    for (Library* library : program->librariesOfType(Library::importedUserFunctions)) {
        // Libraries are matched by name, not by address, and a null name is replaced before the
        // compare. With no library given, the test is skipped and each one is searched.
        if (only && sc_stricmp(library->name() ? library->name() : "", only->name() ? only->name() : "") != 0)
            continue;
        searchLibrary(library, engine, c);
    }
}

}  // namespace

void findInScope(RootContext* program, FindEngine& engine, const FindCondition* c1, const FindCondition* c2,
                 const FindCondition* c3) {
    if (!program) return;
    const Conditions c{c1, c2, c3};
    Object* scope = engine.request()->scope;
    switch (engine.request()->scopeLevel) {
        case FindSpec::entireProgram:
            program->findUsing(&engine, c1, c2, c3);
            searchLibrary(program->localFunctions(), engine, c);
            searchImported(program, engine, nullptr, c);
            return;
        case FindSpec::localFunctions:
            searchLibrary(program->localFunctions(), engine, c);
            return;
        case FindSpec::importedLibrary:
            // The cast must succeed before the call: a null library passed on would mean all
            // imported libraries, not none.
            if (auto* library = dynamic_cast<Library*>(scope)) searchImported(program, engine, library, c);
            return;
        case FindSpec::importedFunctions:
            searchImported(program, engine, nullptr, c);
            return;
        default:
            // Levels without a case of their own search the scope object itself; a null scope, or
            // one that is no device, searches nothing.
            if (auto* context = dynamic_cast<NPortDevice*>(scope)) context->findUsing(&engine, c1, c2, c3);
            return;
    }
}

}  // namespace qel
