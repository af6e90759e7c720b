#ifndef QEL_SRVCS_QELSRVCS_H
#define QEL_SRVCS_QELSRVCS_H

/*
 * The services a compiled function calls back into the environment through: memory the
 * environment can free later, and raising an error that stops the running program.
 * libQELSRVCS.so only forwards; the environment fills the four targets at start-up.
 * qelRaiseError does not return while a program runs: it unwinds out of the compiled
 * function into the call that ran it.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*QelErrorFunc)(int32_t code, const char* text);
typedef void* (*QelMallocFunc)(int32_t size);
typedef int32_t (*QelFreeFunc)(void* block);
typedef void* (*QelReallocFunc)(void* block, int32_t size);

#define QELSRVCS_EXPORT __attribute__((visibility("default")))

QELSRVCS_EXPORT QelErrorFunc setErrorFuncPtr(QelErrorFunc f);
QELSRVCS_EXPORT QelFreeFunc setFreeFuncPtr(QelFreeFunc f);
QELSRVCS_EXPORT QelMallocFunc setMallocFuncPtr(QelMallocFunc f);
QELSRVCS_EXPORT QelReallocFunc setReallocFuncPtr(QelReallocFunc f);

/* Each answers what its target answers; before its setter ran, 0 or null. */
QELSRVCS_EXPORT int32_t qelFreeMem(void* block);
QELSRVCS_EXPORT void* qelMallocMem(int32_t size);
QELSRVCS_EXPORT int32_t qelRaiseError(int32_t code, const char* text);
QELSRVCS_EXPORT void* qelReallocMem(void* block, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
