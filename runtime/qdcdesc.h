#ifndef QEL_RUNTIME_QDCDESC_H
#define QEL_RUNTIME_QDCDESC_H

/*
 * Handles and type descriptors of the data-container core: the shared scalar
 * descriptors, copying on write, releasing, and what a descriptor tells of its kind.
 */

#include <stdbool.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

QDC* qdcNewHandle(void);
VS* qdcNewDesc(void);

/* The shared scalar descriptors, one reference added; never freed. */
VS* qdcInt16Desc(void);
VS* qdcInt32Desc(void);
VS* qdcFloatDesc(void);
VS* qdcRealDesc(void);
VS* qdcComplexDesc(void);
VS* qdcPComplexDesc(void);
VS* qdcTextDesc(void);
VS* qdcObjectDesc(void);
VS* qdcNilDesc(void);
VS* qdcNoPingDesc(void);
VS* qdcLibraryDesc(void);
VS* qdcCoord2DDesc(void);
/* Shared for 2 fields, a descriptor of its own for 3 to 10. */
VS* qdcCoordDesc(int16_t numFields);
VS* qdcNewEnumDesc(int16_t capacity);
VS* qdcNewRecordDesc(int16_t capacity);
/* A new array descriptor (kind 13, 14 or 15) of numDims zero sizes; it takes the
   reference to element, also when it fails. */
VS* qdcNewArrayDesc(qelType kind, int16_t numDims, VS* element);

/* A descriptor the caller may change: scalar kinds are shared, the rest copied. */
VS* qdcCopyDesc(const VS* vs);
void qdcReleaseDesc(VS* vs);

int32_t qdcDescKind(const VS* vs);
const char* qdcTypeName(const VS* vs);
int32_t qdcElementSize(const VS* vs);
int32_t qdcDescCurNumElements(const VS* vs);
int32_t qdcCapacity(const QDC* qdc);
int16_t qdcMaxNumDims(const VS* vs);
int16_t qdcMinNumDims(const VS* vs);
/* Array kinds: plain arrays, waveforms and spectra. */
bool qdcIsArrayKind(int32_t kind);
bool qdcIsArrayDesc(const VS* vs);
/* The descriptor of an array's elements; any other descriptor itself. */
const VS* qdcElementDesc(const VS* vs);
bool qdcNeedsAlign8(const VS* vs);
bool qdcIsNumeric(const VS* vs);
bool qdcHoldsText(const VS* vs);

#ifdef __cplusplus
}
#endif

#endif
