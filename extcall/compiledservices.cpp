/*
 * Routes the error, malloc, free and realloc calls of compiled functions to the environment's own
 * raiser and allocator by setting four function pointers.
 */
#include "extcall/compiledservices.h"

#include <cstdint>

#include "srvcs/qelsrvcs.h"
#include "runtime/errors.h"
#include "runtime/qdc.h"

namespace qel {

namespace {

std::int32_t raiseForCompiled(std::int32_t code, const char* text) { escRaiseUserError(code, text); }
// Zero or a negative size gives null here, before the cast could turn -1 into a huge size_t.
void* mallocForCompiled(std::int32_t size) { return size > 0 ? qelMalloc(static_cast<std::size_t>(size)) : nullptr; }
std::int32_t freeForCompiled(void* block) {
    qelFree(block);
    return 0;
}
void* reallocForCompiled(void* block, std::int32_t size) {
    return qelRealloc(block, size > 0 ? static_cast<std::size_t>(size) : 0);
}

}  // namespace

void installCompiledFunctionServices() {
    setErrorFuncPtr(raiseForCompiled);
    setMallocFuncPtr(mallocForCompiled);
    setFreeFuncPtr(freeForCompiled);
    setReallocFuncPtr(reallocForCompiled);
}

}  // namespace qel
