#ifndef QEL_RUNTIME_QDCTEXT_H
#define QEL_RUNTIME_QDCTEXT_H

/*
 * Texts inside values: every text is owned by its value. The places of the texts
 * of one value are found by a walk of its descriptor into one static table of
 * groups (offset, count of consecutive text pointers); the table is reset at each
 * walk and is not reentrant.
 */

#include <stdbool.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Walks the descriptor; answers the number of groups. */
int32_t qdcTextGroups(const VS* vs);
/* Copies one value (allocating it when dst is null) with its texts duplicated. */
void* qdcCopyValue(void* dst, const void* src, const VS* vs);
void qdcFreeValueTexts(const VS* vs, void* value);
/* Frees the texts of elements first..last of an array (of the one value of a scalar). */
void qdcFreeElementTexts(const VS* vs, void* data, int32_t first, int32_t last);
int32_t qdcTextBytes(const VS* vs, const void* value);

bool qdcHasTextGroups(const VS* vs);
void qdcPrintTextGroups(void);
void qdcFreeTextGroups(void);

#ifdef __cplusplus
}
#endif

#endif
