#ifndef QEL_RUNTIME_QDCCHECK_H
#define QEL_RUNTIME_QDCCHECK_H

/* The consistency check of containers and descriptors, and their heap statistics. */

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raise 999 at the first finding; 0 when all is well. */
int32_t qdcCheck(const QDC* qdc);
int32_t qdcCheckDesc(const VS* vs);
/* Whether a mapping's start or end value is one the check refuses (not a number, or
   beyond 1e100 either way); readers refuse the same values. */
int qdcBadMappingLimit(double v);
/* Heap bytes the container accounts for; 0 when others hold it too. */
int32_t qdcAllocatedSize(const QDC* qdc);

#ifdef __cplusplus
}
#endif

#endif
