#ifndef QEL_RUNTIME_QDCCONFORM_H
#define QEL_RUNTIME_QDCCONFORM_H

/*
 * Conformance of descriptors, bringing a container to another's shape, element
 * access by index, and reading the mappings of dimensions.
 */

#include <stdbool.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Conformance levels. */
enum {
    QDC_SAME_DIMS = 1,     /* number of dimensions and subtype */
    QDC_SAME_SIZES = 2,    /* and dimension sizes */
    QDC_SAME_MAPPINGS = 3, /* and mappings */
    QDC_SAME_KIND = 4      /* and kind */
};

bool qdcSameSubtype(const VS* vs1, const VS* vs2);
bool qdcConforms(const VS* vs1, const VS* vs2, int16_t level);
bool qdcSameMappings(const VS* vs1, const VS* vs2);
bool qdcIsMapped(const VS* vs);
int32_t qdcConformTo(QDC* qdc, const QDC* model);

/* Size of dimension n (from 1); a scalar answers 1 for n = 0. */
int32_t qdcDimSize(const VS* vs, int16_t n);
/* Element index from one index per dimension; 0 for a scalar. */
int32_t qdcLinearIndex(const QDC* qdc, const int32_t* indices);
void* qdcElementAddress(const QDC* qdc, int32_t i);
/* Stores a copy of one element value (texts duplicated) as element i. */
int32_t qdcSetElement(QDC* qdc, const void* value, int32_t i);

/* The mapping of dimension n (from 1); the table is made on first use. */
QdcMapping* qdcMappingAt(QDC* qdc, int16_t n);
int32_t qdcMappingTypeAtDim(const QDC* qdc, int16_t n);
double qdcLowerLimitAtDim(const QDC* qdc, int16_t n);
double qdcUpperLimitAtDim(const QDC* qdc, int16_t n);
/* Static (lower, upper), valid until the next call. */
double* qdcRangeAtDim(const QDC* qdc, int16_t n);
/* Exchanges the mappings of the two dimensions of a matrix. */
int32_t qdcTransposeMappings(QDC* qdc);

#ifdef __cplusplus
}
#endif

#endif
