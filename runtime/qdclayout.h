#ifndef QEL_RUNTIME_QDCLAYOUT_H
#define QEL_RUNTIME_QDCLAYOUT_H

/*
 * Layouts: the row-major strides and sizes of arrays, the data block that follows
 * new dimension sizes, and the field offsets of records.
 */

#include <stdbool.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Strides, element count and bytes of an array descriptor from its sizes; false (and
   every size 0) when the count or the bytes would reach 2147483647. */
bool qdcComputeLayout(VS* vs);
/* Lays out the container again after its dimension sizes changed and fits its block. */
int32_t qdcApplyDimSizes(QDC* qdc);
/* Grows the data block to newSize (at least 16) bytes, the new bytes zero; a value
   living in the handle becomes the block's first element. Null when out of memory. */
void* qdcResizeData(QDC* qdc, int32_t oldSize, int32_t newSize);
/* Field offsets, record size and text flag of a Record or an array of Records. */
int32_t qdcLayoutRecord(VS* vs);
/* Where a field of that descriptor may start: 1, 4 or 8. */
int32_t qdcFieldAlignment(const VS* vs);

#ifdef __cplusplus
}
#endif

#endif
