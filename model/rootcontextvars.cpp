// The variables of the program and of its libraries, as a whole.

#include "model/declglobs.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "values/hal.h"

namespace qel {

bool RootContext::hasGlobalVars() const {
    // A secured program reports none at all, whatever its libraries or the global table hold.
    if (isSecured()) return false;
    if (DeclGlobs::hasDeclaredVars() || hasDeclaredVars()) return true;
    if (localFunctions_ && localFunctions_->hasDeclaredVars()) return true;
    for (Library* library : librariesOfType(Library::importedUserFunctions))
        if (auto* functions = dynamic_cast<LocUFLib*>(library); functions && functions->hasDeclaredVars()) return true;
    // Asked last: with no declared variable found above, a single entry in the global table is
    // enough for yes.
    return Hal::globalSymbolTableSize() != 0;
}

std::int32_t RootContext::unSetAllDeclaredVars() {
    Context::unSetAllDeclaredVars();
    if (localFunctions_) localFunctions_->unSetAllDeclaredVars();
    for (Library* library : librariesOfType(Library::importedUserFunctions))
        if (auto* functions = dynamic_cast<LocUFLib*>(library)) functions->unSetAllDeclaredVars();
    // The result is 0 in each case; it carries no count.
    return 0;
}

}  // namespace qel
