#ifndef QEL_RUNTIME_QDCPRINT_H
#define QEL_RUNTIME_QDCPRINT_H

/* Prints a descriptor to the standard output, each line indented. */

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

void qdcPrintDesc(const VS* vs, int indent);

#ifdef __cplusplus
}
#endif

#endif
