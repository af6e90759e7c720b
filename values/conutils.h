#ifndef QEL_VALUES_CONUTILS_H
#define QEL_VALUES_CONUTILS_H

/*
 * Moving elements inside the data block of a container: shifting, rotating,
 * transposing, appending, inserting, removing and copying sub-arrays. The callers
 * have checked alternates, subscripts and types; these change the block and the
 * element counts. Element copies give Text elements their own copy of the text
 * (freeing the one they held) and Records deep copies.
 */

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Subscript kinds. */
enum { SUBSCRIPT_INDEX = 0, SUBSCRIPT_RANGE = 1, SUBSCRIPT_ALL = 2 };

/* The subscripts of one bracket; for kind "all" first and last are filled in. */
typedef struct SubArraySpec {
    int16_t numDims;
    int32_t kind[QDC_MAX_DIMS];
    int32_t first[QDC_MAX_DIMS];
    int32_t last[QDC_MAX_DIMS];
} SubArraySpec;

/* Path step kinds. */
enum { PATH_SUBSCRIPTS = 0, PATH_FIELD = 1 };

/* One step of an assignment path into a record. */
typedef struct AccessPathElement {
    int32_t kind;
    union {
        SubArraySpec spec;
        char* fieldName;
    };
} AccessPathElement;

int32_t conCopyShape(QDC* dst, const QDC* src);
int32_t conShift(QDC* qdc, int32_t n);
int32_t conRotate(QDC* qdc, int32_t n);
int32_t conTranspose2D(QDC* qdc);
int32_t conDeleteFirstValues(QDC* qdc, int32_t n);
int32_t conAppendScalarValue(QDC* qdc, const void* element);
int32_t conInsertScalarValue(QDC* qdc, const void* element, int32_t index);
int32_t conRemoveValueAt(QDC* qdc, int32_t index);
/* Removes the elements at n strictly increasing indices, all inside the array, moving
   each kept element once. */
int32_t conRemoveValuesAt(QDC* qdc, const int32_t* indices, int32_t n);

/* Copies the selected elements of src, in row-major order, to consecutive elements
   at dst; answers the address after the last one written (null for a bad kind). */
void* conCopySubArrayOut(const SubArraySpec* spec, const void* src, void* dst, int16_t dim, const QDC* source);
/* Copies consecutive elements at src into the selected elements of dst; answers the
   address after the last one read. */
const void* conCopySubArrayIn(const SubArraySpec* spec, const void* src, void* dst, int16_t dim, const QDC* target);
/* Copies consecutive values at src into the place the path selects in dst, laid out
   by vs; answers the address after the last one read. */
const void* conCopySubArrayRecordIn(const AccessPathElement* path, int16_t count, const void* src, void* dst,
                                    int16_t position, int16_t dim, const VS* vs);

#ifdef __cplusplus
}
#endif

#endif
