#ifndef QEL_RUNTIME_QDC_H
#define QEL_RUNTIME_QDC_H

/*
 * Data containers: the public C interface of qelrun50 for compiled user functions.
 *
 * Every value is a reference-counted handle (QDC) over its data and a type
 * descriptor (VS). Compiled code reads the records below directly, so their layout
 * is fixed. Offsets and sizes on x86-64 (LP64); pointer-sized fields are 8 bytes
 * here and were 4 bytes on the 32-bit platform, whose offsets are given in brackets:
 *
 *   QDC, 40 bytes [32]:
 *     0   value          16 bytes: a scalar's value when it lives in the handle
 *     16  data           pointer [16]: the value (handle's value area, heap block,
 *                        ComObjRec of an Object, library object, or null)
 *     24  vs             pointer [20]: the descriptor; the handle holds one reference
 *     32  bytesMalloced  int32 [24]: size of the heap block at data, 0 when none
 *     36  refCount       int32 [28]: holders of the handle
 *
 *   VS, 64 bytes [40]:
 *     0   kind           int32 (qelType)
 *     4   hasIndirect    byte: values hold text pointers
 *     8   refCount       int32
 *     12  numBytesRequired int32: bytes of one value (of all elements for arrays)
 *     16  numDims | numCoordDims | capacity   int16
 *     18  curNumPairs    int16: pairs of an Enum, fields of a Record
 *     24  curNumElements int32 | strings | fields   pointer-sized union [20]
 *     32  dimSizes | ordinals   pointer [24]
 *     40  dimOffsets     pointer [28]: row-major stride of each dimension in elements
 *     48  mappings       pointer [32]: one QdcMapping per dimension, or null
 *     56  element        pointer [36]: descriptor of one element of an array
 *
 *   QdcField, 24 bytes [12]: 0 name, 8 vs [4], 16 offset int32 [8].
 *   QdcMapping, 24 bytes [24]: 0 lowerLimit, 8 upperLimit, 16 type int32.
 *
 * Text, Object and Library values are one pointer: 8 bytes [4]. Inside records a
 * field is aligned to 8 when it holds doubles (Float included), records or pointers
 * (Text, Object, Library) [pointers: 4], to 4 when it holds Int32, else not at all;
 * a record's size is a multiple of 8.
 *
 * Errors: inside the environment a failing function raises its numbered error and
 * does not return; with no guarded block open the process ends with
 * "Program aborted with escapecode: N.".
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum qelType {
    QEL_SHORT = 1,
    QEL_LONG = 2,
    QEL_FLOAT = 3,
    QEL_DOUBLE = 4,
    QEL_COMPLEX = 5,
    QEL_PCOMPLEX = 6,
    QEL_STRING = 7,
    QEL_NIL = 8,
    QEL_NOPING = 9,
    QEL_COORD = 10,
    QEL_ENUM = 11,
    QEL_RECORD = 12,
    QEL_ARRAY = 13,
    QEL_WAVEFORM = 14,
    QEL_SPECTRUM = 15,
    QEL_OBJECT = 16,
    QEL_LIBRARY = 17
} qelType;

/* Mapping types of a dimension. */
enum { QDC_NOT_MAPPED = 0, QDC_LINEAR = 1, QDC_LOG = 2 };

/* Most dimensions of an array. */
enum { QDC_MAX_DIMS = 10 };

typedef struct QdcMapping {
    double lowerLimit;
    double upperLimit;
    int32_t type;
} QdcMapping;

typedef struct VS VS;

typedef struct QdcField {
    char* name;
    VS* vs;
    int32_t offset;
} QdcField;

struct VS {
    int32_t kind; /* a qelType */
    unsigned char hasIndirect;
    int32_t refCount;
    int32_t numBytesRequired;
    union {
        int16_t numDims;
        int16_t numCoordDims;
        int16_t capacity;
    };
    int16_t curNumPairs;
    union {
        int32_t curNumElements;
        char** strings;
        QdcField* fields;
    };
    union {
        int32_t* dimSizes;
        int32_t* ordinals;
    };
    int32_t* dimOffsets;
    QdcMapping* mappings;
    VS* element;
};

typedef struct QDC {
    union {
        unsigned char bytes[16];
        int16_t int16;
        int32_t int32;
        float real32;
        double real64;
        double pair[2];
        char* text;
    } value;
    void* data;
    VS* vs;
    int32_t bytesMalloced;
    int32_t refCount;
} QDC;

/* Queries. A null handle answers as nil: 0 or null. */
int32_t qdcType(const QDC* qdc);
int32_t qdcShape(const QDC* qdc);
int16_t qdcGetNumDims(const QDC* qdc);
int32_t qdcCurNumElements(const QDC* qdc);
int32_t* qdcGetDimSizes(const QDC* qdc); /* static table of 10, overwritten by the next call */
int16_t qdcNumCoordDims(const QDC* qdc);
void* qdcGetValue(const QDC* qdc);

/* Copying and freeing. */
QDC* qdcCopy(const QDC* qdc);
QDC* qdcFree(QDC* qdc);

/* Scalars. */
QDC* qdcCreateLongScalar(int32_t v);
QDC* qdcCreateDoubleScalar(double v);
QDC* qdcCreateStringScalar(const char* text);
QDC* qdcCreateComplexScalar(double real, double imaginary);
QDC* qdcCreatePComplexScalar(double magnitude, double phase);
QDC* qdcCreate2DCoordScalar(double x, double y);
QDC* qdcCreate3DCoordScalar(double x, double y, double z);
QDC* qdcCreateCoordScalar(int16_t numFields, const double* values);
QDC* qdcCreateEnumScalar(int16_t capacity);

/* One-dimensional arrays; values may be null (zeros). */
QDC* qdcCreateLong1DArray(int32_t n, const int32_t* values);
QDC* qdcCreateDouble1DArray(int32_t n, const double* values);
QDC* qdcCreateString1DArray(int32_t n, const char* const* texts);
QDC* qdcCreateComplex1DArray(int32_t n, const double* pairs);
QDC* qdcCreatePComplex1DArray(int32_t n, const double* pairs);
QDC* qdcCreate2DCoord1DArray(int32_t n, const double* values);
QDC* qdcCreate3DCoord1DArray(int32_t n, const double* values);
QDC* qdcCreateCoord1DArray(int32_t n, int16_t numFields, const double* values);

/* Waveform (Real) and Spectrum (PComplex) with the mapping of their one dimension. */
QDC* qdcCreateWaveform(int32_t n, double lower, double upper, int32_t mappingType, const double* values);
QDC* qdcCreateSpectrum(int32_t n, double lower, double upper, int32_t mappingType, const double* pairs);
double* qdcGetWaveform(const QDC* qdc, int32_t* n, double* lower, double* upper, int32_t* mappingType);
double* qdcGetSpectrum(const QDC* qdc, int32_t* n, double* lower, double* upper, int32_t* mappingType);

/* Setting and reading scalars: 0 on success. */
int32_t qdcSetLongScalar(QDC* qdc, int32_t v);
int32_t qdcGetLongScalarValue(const QDC* qdc, int32_t* out);
int32_t qdcSetDoubleScalar(QDC* qdc, double v);
int32_t qdcGetDoubleScalarValue(const QDC* qdc, double* out);
int32_t qdcSetStringScalar(QDC* qdc, const char* text);
char* qdcGetStringScalarValue(const QDC* qdc);
int32_t qdcSetComplexScalar(QDC* qdc, double real, double imaginary);
int32_t qdcGetComplexScalarValue(const QDC* qdc, double* out);
int32_t qdcSetPComplexScalar(QDC* qdc, double magnitude, double phase);
int32_t qdcGetPComplexScalarValue(const QDC* qdc, double* out);
int32_t qdcSet2DCoordScalar(QDC* qdc, double x, double y);
int32_t qdcGet2DCoordScalarValue(const QDC* qdc, double* out);
int32_t qdcSet3DCoordScalar(QDC* qdc, double x, double y, double z);
int32_t qdcGet3DCoordScalarValue(const QDC* qdc, double* out);
int32_t qdcSetCoordScalar(QDC* qdc, int16_t numFields, const double* values);
double* qdcGetCoordScalarValue(const QDC* qdc, int16_t* numFields);
int32_t qdcSetEnumScalar(QDC* qdc, int32_t ordinal);
int32_t qdcGetEnumOrdinal(const QDC* qdc);
char* qdcGetEnumString(const QDC* qdc);

/* Reading arrays: the elements in row-major order; *n receives their number. */
int32_t* qdcGetLong1DArray(const QDC* qdc, int32_t* n);
double* qdcGetDouble1DArray(const QDC* qdc, int32_t* n);
char** qdcGetString1DArray(const QDC* qdc, int32_t* n);
double* qdcGetComplex1DArray(const QDC* qdc, int32_t* n);
double* qdcGetPComplex1DArray(const QDC* qdc, int32_t* n);
double* qdcGet2DCoord1DArray(const QDC* qdc, int32_t* n);
double* qdcGet3DCoord1DArray(const QDC* qdc, int32_t* n);
double* qdcGetCoord1DArray(const QDC* qdc, int32_t* n, int16_t* numFields);

/* Dimensions. */
int32_t qdcSetNumDims(QDC* qdc, int16_t numDims);
int32_t qdcSetDimSizes(QDC* qdc, const int32_t* sizes);

/* Mappings; dimensions count from 1. */
int32_t qdcAtDimPutMapping(QDC* qdc, int32_t dim, int32_t type);
int32_t qdcAtDimPutLowerLimit(QDC* qdc, int32_t dim, double v);
int32_t qdcAtDimPutUpperLimit(QDC* qdc, int32_t dim, double v);
int32_t qdcAtDimPutRange(QDC* qdc, int32_t dim, double lower, double upper);
int32_t qdcMakeMappingsSame(QDC* dst, const QDC* src);
int32_t qdcUnMap(QDC* qdc);

/* Coord fields. */
int32_t qdcCoordSetNumCoordDims(QDC* qdc, int16_t numFields);

/* Enumeration pairs. */
int32_t qdcEnumAddEnumPair(QDC* qdc, const char* text, int32_t ordinal);
int32_t qdcEnumDeleteEnumPairWithStr(QDC* qdc, const char* text);
int32_t qdcEnumDeleteEnumPairWithOrdinal(QDC* qdc, int32_t ordinal);

/* Prints the descriptor and the value to the standard output. */
void qdcPrint(const QDC* qdc);

/* The environment's heap, so that blocks handed across come from one allocator. */
void* qelMalloc(size_t size);
void* qelRealloc(void* block, size_t size);
void qelFree(void* block);

#ifdef __cplusplus
}
#endif

#endif
