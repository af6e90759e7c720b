#ifndef QEL_VALUES_QELDATA_H
#define QEL_VALUES_QELDATA_H

/*
 * qeldata: the record in which a compiled user function receives a value and hands
 * one back, readable from C without the environment's classes.
 *
 * The record keeps the field order and the widths of the non-pointer fields of the
 * 32-bit interface; pointer fields are pointer-sized, so on x86-64 (LP64) the offsets
 * are (32-bit offsets in brackets):
 *
 *   qeldata, 56 bytes [28]:
 *     0   type               int16: a QeldataType, 0 for a value without one
 *     2   numDims            int16: 0 for a scalar
 *     8   dimSizes           pointer [4]: int32[numDims], null for a scalar
 *     16  mapped             int8 [8]: 1 when every dimension is mapped
 *     24  mappings           pointer [12]: numDims QeldataMapping entries, or null
 *     32  numExplicitFields  int16 [16]: fields of a Coord element, else 0
 *     34  numEnumStrings     int16 [18]: texts of an Enum, else 0
 *     40  enumStrings        pointer [20]: the Enum's texts in pair order
 *     48  value              pointer [24]: the elements in row-major order, or the one
 *                            scalar value; a Text scalar's text pointer itself
 *   QeldataMapping, 24 bytes [24]: 0 from, 8 to, 16 type int8 (1 linear, 2 log).
 *
 * Padding is zero. Blocks come from the C heap (malloc). A record made with copying
 * owns every block it points to, the texts of a Text array included, and goes back
 * with qeldataFree; a record that shares a value's data is never freed that way.
 * Reading a record into a value copies what the value keeps, texts included.
 */

#include <stdint.h>

#include "runtime/qdc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum QeldataType {
    QELDATA_INT32 = 1,
    QELDATA_REAL = 2,
    QELDATA_COORD = 3,
    QELDATA_COMPLEX = 4,
    QELDATA_PCOMPLEX = 5,
    QELDATA_WAVEFORM = 6,
    QELDATA_SPECTRUM = 7,
    QELDATA_ENUM = 8,
    QELDATA_TEXT = 9
} QeldataType;

typedef struct QeldataMapping {
    double from;
    double to;
    int8_t type;
    int8_t padding[7];
} QeldataMapping;

typedef struct qeldata {
    int16_t type;
    int16_t numDims;
    int32_t* dimSizes;
    int8_t mapped;
    QeldataMapping* mappings;
    int16_t numExplicitFields;
    int16_t numEnumStrings;
    char** enumStrings;
    void* value;
} qeldata;

/* A new zero-filled record. */
qeldata* qeldataAlloc(void);
/* Frees the record and every block it owns; null does nothing. */
void qeldataFree(qeldata* record);
/* QeldataType to evaluation type and back; a code without a counterpart gives 0. */
int16_t qeldataTypeToEvaltype(int16_t type);
int16_t qeldataTypeOfEvaltype(int16_t evaltype);
/* A record packed with copying from a data container (left as it is); null for a
   handle without a value class. */
qeldata* qeldataFromQDC(const QDC* qdc);
/* A new data container read from a record (left as it is); null for a record of no
   type. The caller frees it with qdcFree. */
QDC* qeldataToQDC(const qeldata* record);
/* Applies the built-in function of that name (any case) to the value of the first
   record and answers the result packed with copying; null for an unknown name. */
qeldata* applyFunctionToQeldata(qeldata* const* records, int count, const char* name);

#ifdef __cplusplus
}
#endif

#endif
