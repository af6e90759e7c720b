/*
 * Builds user function libraries from test program files and attaches them to the fixture's open
 * program, handing back the library for further changes.
 */
#include "editor/tests/workspacetesting.h"

#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"

namespace qel {

QEL_DEFINE_CLASS(AnsweringDriver, nullptr);

ExtUFLib* WorkspaceFixture::importLibrary(const char* name, const char* file) {
    auto* library = ExtUFLib::new_();
    library->importFromFile(program(file).c_str());
    library->name(name);
    frame->rootContext()->addLibrary(library, Library::importedUserFunctions);
    return library;
}

ExtUFLib* WorkspaceFixture::importRefsLibrary() {
    ExtUFLib* refs = importLibrary("Refs", "varrefs.qel");
    // Averaged gets a name and nothing else, and joins the library after importLibrary has already
    // added that to the program.
    UserFunc* averaged = UserFunc::new_();
    averaged->name("Averaged");
    refs->add(averaged);
    return refs;
}

}  // namespace qel
