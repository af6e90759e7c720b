/*
 * Passes four calls from compiled functions on to targets that the environment supplies. A setter
 * stores a target in a static pointer, and the matching forwarder looks there on each call, so a
 * target can be replaced at any time.
 */
#include "srvcs/qelsrvcs.h"

#include <stddef.h>

/* Static pointers start as null, which is what the forwarders test for. */
static QelErrorFunc errorFunc;
static QelFreeFunc freeFunc;
static QelMallocFunc mallocFunc;
static QelReallocFunc reallocFunc;

QelErrorFunc setErrorFuncPtr(QelErrorFunc f) { return errorFunc = f; }
QelFreeFunc setFreeFuncPtr(QelFreeFunc f) { return freeFunc = f; }
QelMallocFunc setMallocFuncPtr(QelMallocFunc f) { return mallocFunc = f; }
QelReallocFunc setReallocFuncPtr(QelReallocFunc f) { return reallocFunc = f; }

/* A forwarder called before its setter refuses quietly rather than jump to null. */
int32_t qelFreeMem(void* block) { return freeFunc ? freeFunc(block) : 0; }
void* qelMallocMem(int32_t size) { return mallocFunc ? mallocFunc(size) : NULL; }
int32_t qelRaiseError(int32_t code, const char* text) { return errorFunc ? errorFunc(code, text) : 0; }
void* qelReallocMem(void* block, int32_t size) { return reallocFunc ? reallocFunc(block, size) : NULL; }
