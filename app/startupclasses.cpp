/*
 * Finds a class record by exact, case-sensitive name: two names are compared here, and IPFiler's
 * lookup answers for the rest.
 */
#include "app/startupclasses.h"

#include <string_view>

#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"

namespace qel {

ClassRecord* startupClassNamed(const char* name) {
    // name must not be null, since the view measures its length here.
    const std::string_view n = name;
    if (n == "RootContext") return RootContext::classRecord();
    if (n == "UserFunc") return UserFunc::classRecord();
    return IPFiler::runtimeClassNamed(name);
}

}  // namespace qel
