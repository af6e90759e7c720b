/* The exported data-container interface as a compiled user function sees it: a C
   program linked with libqelrun50.so alone, reading the records by their layout. */

#include <stddef.h>

#include "runtime/qdc.h"
#include "runtime/tests/craise.h"

/* User programs read these records by fixed offsets, so a moved field must stop the build here. In
   QDC the pointers sit at 16 and 24, and the two four-byte counters at 32 and 36 close the record
   at 40 bytes. */
_Static_assert(sizeof(QDC) == 40 && offsetof(QDC, data) == 16 && offsetof(QDC, vs) == 24, "QDC layout");
_Static_assert(offsetof(QDC, bytesMalloced) == 32 && offsetof(QDC, refCount) == 36, "QDC layout");
_Static_assert(sizeof(VS) == 64 && offsetof(VS, numDims) == 16 && offsetof(VS, curNumElements) == 24, "VS layout");
_Static_assert(offsetof(VS, dimSizes) == 32 && offsetof(VS, mappings) == 48 && offsetof(VS, element) == 56,
               "VS layout");

static void creatingEveryKind(void) {
    const double xyz[3] = {1, 2, 3};
    const double coord4[4] = {1, 2, 3, 4};
    /* The initializer creates one container per row, and the loop below checks and frees each. The
       NULL text and the NULL-free one must both report QEL_STRING. */
    struct {
        QDC* qdc;
        int kind;
    } made[] = {
        {qdcCreateLongScalar(7), QEL_LONG},
        {qdcCreateDoubleScalar(2.5), QEL_DOUBLE},
        {qdcCreateStringScalar("text"), QEL_STRING},
        {qdcCreateStringScalar(NULL), QEL_STRING},
        {qdcCreateComplexScalar(1, -1), QEL_COMPLEX},
        {qdcCreatePComplexScalar(2, 0.5), QEL_PCOMPLEX},
        {qdcCreate2DCoordScalar(1, 2), QEL_COORD},
        {qdcCreate3DCoordScalar(1, 2, 3), QEL_COORD},
        {qdcCreateCoordScalar(4, coord4), QEL_COORD},
        {qdcCreateEnumScalar(3), QEL_ENUM},
    };
    for (size_t i = 0; i < sizeof made / sizeof made[0]; ++i) {
        CHECK(qdcType(made[i].qdc) == made[i].kind);
        CHECK(qdcShape(made[i].qdc) == 0 && qdcGetNumDims(made[i].qdc) == 0 && qdcCurNumElements(made[i].qdc) == 1);
        /* A scalar counts one element but has no dimension, so its size list is NULL and must not
           be indexed. */
        CHECK(qdcGetDimSizes(made[i].qdc) == NULL);
        CHECK(made[i].qdc->refCount == 1);
        qdcFree(made[i].qdc);
    }

    QDC* q = qdcCreateDoubleScalar(2.5);
    double d = 0;
    CHECK(qdcGetDoubleScalarValue(q, &d) == 0 && d == 2.5);
    /* Reading through qdcGetValue shows that the setter changed the storage that direct readers
       see, not just what the typed getter answers. */
    CHECK(qdcSetDoubleScalar(q, -1) == 0 && *(double*)qdcGetValue(q) == -1);
    qdcFree(q);

    q = qdcCreate3DCoordScalar(1, 2, 3);
    double got[3] = {0};
    CHECK(qdcGet3DCoordScalarValue(q, got) == 0 && got[0] == 1 && got[2] == 3);
    /* Three coordinate fields of eight bytes each make the 24 allocated bytes. */
    CHECK(qdcNumCoordDims(q) == 3 && q->bytesMalloced == 24);
    int16_t fields = 0;
    /* The call stores the field count through its argument, and && orders that store before fields
       is compared. */
    CHECK(qdcGetCoordScalarValue(q, &fields)[1] == 2 && fields == 3);
    CHECK(qdcSetCoordScalar(q, 3, xyz) == 0);
    qdcFree(q);

    q = qdcCreateComplexScalar(0, 0);
    CHECK(qdcSetComplexScalar(q, 3, 4) == 0 && qdcGetComplexScalarValue(q, got) == 0 && got[1] == 4);
    qdcFree(q);
}

static void arraysWaveformsAndSpectra(void) {
    const int32_t longs[3] = {4, 5, 6};
    QDC* a = qdcCreateLong1DArray(3, longs);
    int32_t n = 0;
    const int32_t* data = qdcGetLong1DArray(a, &n);
    CHECK(n == 3 && data[0] == 4 && data[2] == 6);
    CHECK(qdcShape(a) == 1 && qdcType(a) == QEL_LONG && a->vs->kind == QEL_ARRAY);
    qdcFree(a);

    /* With no source data the elements start as zeros, so callers may read them before filling the
       array. */
    a = qdcCreateLong1DArray(3, NULL);
    data = qdcGetLong1DArray(a, &n);
    CHECK(n == 3 && data[0] == 0 && data[1] == 0 && data[2] == 0);
    qdcFree(a);

    const double pairs[4] = {1, 2, 3, 4};
    QDC* c = qdcCreateComplex1DArray(2, pairs);
    /* The count is in complex elements, not doubles: two elements span four doubles, and index 3
       is the second half of the second one. */
    CHECK(qdcGetComplex1DArray(c, &n)[3] == 4 && n == 2);
    qdcFree(c);

    const double coords[6] = {1, 2, 3, 4, 5, 6};
    QDC* coord3 = qdcCreate3DCoord1DArray(2, coords);
    /* Points lie one after another, so field 2 of point 1 is at 1 * 3 + 2 = 5, while n stays 2. */
    CHECK(qdcGet3DCoord1DArray(coord3, &n)[5] == 6 && n == 2 && qdcNumCoordDims(coord3) == 3);
    int16_t fields = 0;
    CHECK(qdcGetCoord1DArray(coord3, &n, &fields) != NULL && fields == 3);
    qdcFree(coord3);

    const double samples[4] = {0.5, 1.5, 2.5, 3.5};
    QDC* w = qdcCreateWaveform(4, 0.0, 1e-3, QDC_LINEAR, samples);
    /* The outputs start at -1 so that the expected 0.0 can only come from the getter having stored
       it. */
    double lower = -1, upper = -1;
    int32_t type = -1;
    const double* values = qdcGetWaveform(w, &n, &lower, &upper, &type);
    CHECK(values[3] == 3.5 && n == 4 && lower == 0.0 && upper == 1e-3 && type == QDC_LINEAR);
    CHECK(qdcType(w) == QEL_WAVEFORM && qdcShape(w) == 1);
    qdcFree(w);

    /* A spectrum of 2 points takes all four doubles of pairs; index 2 is where the second point
       begins. */
    QDC* s = qdcCreateSpectrum(2, 0, 100, QDC_LOG, pairs);
    CHECK(qdcGetSpectrum(s, &n, &lower, &upper, &type)[2] == 3 && n == 2 && type == QDC_LOG);
    CHECK(qdcType(s) == QEL_SPECTRUM);
    qdcFree(s);
}

static void copyFreeAndReferenceCounts(void) {
    QDC* a = qdcCreateDoubleScalar(1);
    QDC* b = qdcCreateDoubleScalar(2);
    /* Scalars share their kind's descriptor. */
    CHECK(a->vs == b->vs);
    /* The scalar descriptor is shared beyond this function's own containers, so its count is
       compared with this baseline and not with a fixed number. */
    const int32_t holders = a->vs->refCount;
    QDC* c = qdcCopy(a);
    CHECK(c != a && c->vs == a->vs && a->vs->refCount == holders + 1);
    CHECK(*(double*)qdcGetValue(c) == 1);

    /* Two extra references are simulated by hand. qdcFree then only lowers the count from 3 to 2
       and the record stays readable; putting it back to 1 lets the next call really release it. */
    a->refCount = 3;
    CHECK(qdcFree(a) == NULL && a->refCount == 2);
    a->refCount = 1;
    qdcFree(a);
    qdcFree(c);
    /* The copy added one holder and freeing a and c removed two, which leaves holders + 1 - 2. */
    CHECK(b->vs->refCount == holders - 1);
    qdcFree(b);
    /* These three calls accept NULL, unlike qdcSetNumDims, which raises 630 for it in the error
       cases below. */
    CHECK(qdcFree(NULL) == NULL && qdcCopy(NULL) == NULL && qdcType(NULL) == 0);
}

static void copyOnWrite(void) {
    QDC* a = qdcCreateDouble1DArray(2, NULL);
    QDC* b = qdcCopy(a);
    /* Arrays get descriptors of their own; their scalar element descriptor is shared. */
    CHECK(a->vs != b->vs && a->vs->element == b->vs->element);
    qdcFree(a);
    qdcFree(b);

    QDC* coords = qdcCreate2DCoord1DArray(2, NULL);
    QDC* point = qdcCreate2DCoordScalar(1, 2);
    VS* shared = point->vs;
    /* The array and the separate point must start on the same element descriptor, or the next step
       would not show whether a change leaks from one to the other. */
    CHECK(coords->vs->element == shared);
    /* Changing the shared element descriptor takes a private copy first. */
    CHECK(qdcCoordSetNumCoordDims(coords, 3) == 0);
    CHECK(coords->vs->element != shared && shared->numCoordDims == 2 && qdcNumCoordDims(point) == 2);
    /* Two points of three doubles need 2 * 3 * 8 = 48 bytes. The allocation may be larger than
       needed, hence the >=. */
    CHECK(qdcNumCoordDims(coords) == 3 && coords->vs->numBytesRequired == 48 && coords->bytesMalloced >= 48);
    qdcFree(coords);
    qdcFree(point);

    QDC* x = qdcCreateDoubleScalar(1);
    QDC* y = qdcCreateDoubleScalar(2);
    shared = x->vs;
    /* Turning x into an array gives it a descriptor of its own with the old scalar one as its
       element. y keeps the shared descriptor and remains a scalar. */
    CHECK(qdcSetNumDims(x, 1) == 0 && y->vs == shared && x->vs->element == shared);
    qdcFree(x);
    qdcFree(y);
}

static void textsAndTextArrays(void) {
    const char* const words[3] = {"alpha", "beta", NULL};
    QDC* a = qdcCreateString1DArray(3, words);
    QDC* b = qdcCopy(a);
    int32_t n = 0;
    char** original = qdcGetString1DArray(a, &n);
    char** copied = qdcGetString1DArray(b, &n);
    /* Differing pointers show that the copy owns its texts, which is why copied[0] can still be
       read after a is freed. A NULL entry stays NULL and is not turned into an empty text. */
    CHECK(n == 3 && copied[0] != original[0] && strcmp(copied[1], "beta") == 0 && copied[2] == NULL);
    qdcFree(a);
    CHECK(strcmp(copied[0], "alpha") == 0);
    qdcFree(b);

    QDC* t = qdcCreateStringScalar("one");
    /* The new value is the container's own text, so the setter must not release the old text
       before it has copied from it. */
    CHECK(qdcSetStringScalar(t, qdcGetStringScalarValue(t)) == 0 && strcmp(qdcGetStringScalarValue(t), "one") == 0);
    CHECK(qdcSetStringScalar(t, "two") == 0 && strcmp(qdcGetStringScalarValue(t), "two") == 0);
    qdcFree(t);
}

static void dimensionsAndGrowth(void) {
    QDC* q = qdcCreateLongScalar(42);
    /* The number of dimensions has to be raised before sizes are given; qdcSetDimSizes on a scalar
       raises 999. The scalar's value becomes element 0 of the array. */
    CHECK(qdcSetNumDims(q, 1) == 0);
    const int32_t five[1] = {5};
    CHECK(qdcSetDimSizes(q, five) == 0);
    int32_t n = 0;
    const int32_t* v = qdcGetLong1DArray(q, &n);
    CHECK(n == 5 && v[0] == 42 && v[1] == 0 && v[4] == 0);

    /* Growing one element at a time keeps the elements and zero-fills the new one. */
    for (int32_t size = 6; size <= 200; ++size) {
        qdcSetDimSizes(q, &size);
        ((int32_t*)qdcGetValue(q))[size - 1] = size;
    }
    /* Growing may move the data, so the pointer fetched before the loop is stale and is fetched
       again. Each step stored its size in the last slot, so index 5 holds 6 and index 199 holds
       200. */
    v = qdcGetLong1DArray(q, &n);
    CHECK(n == 200 && v[0] == 42 && v[4] == 0 && v[5] == 6 && v[199] == 200);

    /* Reshaping keeps the elements in row-major order. */
    const int32_t matrix[2] = {10, 20};
    /* 10 * 20 is again 200 elements, so the reshape neither drops nor adds any. */
    CHECK(qdcSetNumDims(q, 2) == 0 && qdcSetDimSizes(q, matrix) == 0);
    const int32_t* sizes = qdcGetDimSizes(q);
    /* The size list extends past the dimensions in use, and the unused entries read as zero. */
    CHECK(sizes[0] == 10 && sizes[1] == 20 && sizes[2] == 0 && sizes[9] == 0);
    /* dimOffsets holds how many elements one step along a dimension skips: 20 for a row, 1 for a
       column. Element [1][19] is therefore at 1 * 20 + 19 = 39, which the loop above filled with
       40. */
    CHECK(qdcShape(q) == 2 && q->vs->dimOffsets[0] == 20 && q->vs->dimOffsets[1] == 1);
    /* The one-dimensional getter also accepts a matrix and answers the total element count. */
    v = qdcGetLong1DArray(q, &n);
    CHECK(n == 200 && v[0] == 42 && v[1 * 20 + 19] == 40);

    /* Back to a scalar: element 0 remains. */
    CHECK(qdcSetNumDims(q, 0) == 0);
    int32_t value = 0;
    CHECK(qdcGetLongScalarValue(q, &value) == 0 && value == 42 && qdcShape(q) == 0);
    qdcFree(q);

    QDC* four = qdcCreateDouble1DArray(16, NULL);
    CHECK(qdcSetNumDims(four, 4) == 0 && qdcShape(four) == 4 && qdcGetNumDims(four) == 4);
    qdcFree(four);
}

static void mappings(void) {
    QDC* a = qdcCreateDouble1DArray(4, NULL);
    CHECK(a->vs->mappings == NULL);
    /* Dimensions are numbered from 1 in the calls but stored from index 0. Naming only a
       logarithmic type fills in the limits 1 and 10. */
    CHECK(qdcAtDimPutMapping(a, 1, QDC_LOG) == 0);
    CHECK(a->vs->mappings[0].lowerLimit == 1.0 && a->vs->mappings[0].upperLimit == 10.0);
    QDC* b = qdcCreateDouble1DArray(4, NULL);
    /* Setting a limit on an unmapped dimension creates its mapping, with linear as the type. */
    CHECK(qdcAtDimPutLowerLimit(b, 1, 0.5) == 0 && b->vs->mappings[0].type == QDC_LINEAR);
    CHECK(qdcAtDimPutRange(b, 1, 2, 3) == 0 && qdcAtDimPutUpperLimit(b, 1, 4) == 0);
    /* The whole mapping is replaced: b's type turns logarithmic and its upper limit goes from 4 to
       10. */
    CHECK(qdcMakeMappingsSame(b, a) == 0 && b->vs->mappings[0].type == QDC_LOG && b->vs->mappings[0].upperLimit == 10);
    CHECK(qdcUnMap(a) == 0 && a->vs->mappings == NULL);
    /* Copying from an array without mappings removes the target's own. */
    CHECK(qdcMakeMappingsSame(b, a) == 0 && b->vs->mappings == NULL);
    qdcFree(a);
    qdcFree(b);
}

static void enumerations(void) {
    QDC* e = qdcCreateEnumScalar(2);
    for (int i = 0; i < 12; ++i) {
        char text[16];
        snprintf(text, sizeof text, "e%d", i);
        CHECK(qdcEnumAddEnumPair(e, text, 100 + i) == 0);
    }
    CHECK(e->vs->curNumPairs == 12 && e->vs->capacity >= 12);
    /* Ordinals are the values given with the pairs, not positions. 105 was added with "e5", and an
       ordinal without a pair raises 405. */
    CHECK(qdcSetEnumScalar(e, 105) == 0 && qdcGetEnumOrdinal(e) == 105 && strcmp(qdcGetEnumString(e), "e5") == 0);
    /* Names match by case, so "E1" finds nothing. That still answers 0 and leaves all 12 pairs. */
    CHECK(qdcEnumDeleteEnumPairWithStr(e, "E1") == 0 && e->vs->curNumPairs == 12);
    CHECK(qdcEnumDeleteEnumPairWithStr(e, "e1") == 0 && e->vs->curNumPairs == 11);
    /* The remaining pairs close up in order: with e1 and e0 gone, e2 moves to index 0 and 10 pairs
       are left. */
    CHECK(qdcEnumDeleteEnumPairWithOrdinal(e, 100) == 0 && strcmp(e->vs->strings[0], "e2") == 0);
    /* A NULL name adds no pair and is not an error. */
    CHECK(qdcEnumAddEnumPair(e, NULL, 1) == 0 && e->vs->curNumPairs == 10);
    qdcFree(e);
}

static void printing(void) {
    FILE* capture = tmpfile();
    fflush(stdout);
    /* Descriptor 1 itself is redirected, so output from the library is caught too. The flush
       before it sends text already buffered to the real output and keeps it out of the capture. */
    const int saved = dup(1);
    dup2(fileno(capture), 1);
    QDC* q = qdcCreateLongScalar(5);
    qdcPrint(q);
    qdcFree(q);
    const char* const words[2] = {"a", "b"};
    q = qdcCreateString1DArray(2, words);
    qdcPrint(q);
    qdcFree(q);
    qdcPrint(NULL);
    /* Text still buffered has to be flushed while descriptor 1 points at the capture file; after
       the next line it would go to the real output. */
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    char text[1024] = "";
    /* The duplicated descriptor shares its file position with capture, which now stands after the
       printed text. */
    rewind(capture);
    text[fread(text, 1, sizeof text - 1, capture)] = '\0';
    fclose(capture);
    /* Comparing with text itself requires the match at the very start, so nothing may be printed
       ahead of it. */
    CHECK(strstr(text, "QEL_LONG, qelType enum = 2, numBytesRequired = 4, refCount = ") == text);
    CHECK(strstr(text, "\n  value = 5\n") != NULL);
    CHECK(strstr(text, "value[1] = 'b'\n") != NULL);
}

/* Calls that must raise, each in a child process. */
static QDC* realScalar;
/* The raising calls take no arguments, so their containers live at file level. errors() fills them
   before the first case runs. */
static QDC* longScalar;
static QDC* longArray;
static QDC* matrix;
static QDC* enumScalar;

static void setLongOnReal(void) { qdcSetLongScalar(realScalar, 1); }
static void longArrayOfScalar(void) { qdcGetLong1DArray(longScalar, NULL); }
static void longArrayOfReals(void) { qdcGetLong1DArray(realScalar, NULL); }
static void negativeSize(void) {
    const int32_t sizes[2] = {2, -1};
    qdcSetDimSizes(matrix, sizes);
}
static void sizesOfScalar(void) {
    const int32_t sizes[1] = {3};
    qdcSetDimSizes(longScalar, sizes);
}
/* 50000 * 50000 is 2,500,000,000 elements, already beyond a 32-bit signed count before multiplying
   by the element size. */
static void tooManyBytes(void) {
    const int32_t sizes[2] = {50000, 50000};
    qdcSetDimSizes(matrix, sizes);
}
static void mappingOfDimension3(void) { qdcAtDimPutMapping(matrix, 3, QDC_LINEAR); }
static void mappingOfScalar(void) { qdcAtDimPutLowerLimit(longScalar, 1, 0); }
static void mappingsOfOtherShape(void) { qdcMakeMappingsSame(matrix, longArray); }
static void elevenCoordFields(void) {
    QDC* c = qdcCreate2DCoordScalar(0, 0);
    qdcCoordSetNumCoordDims(c, 11);
}
static void unknownOrdinal(void) { qdcSetEnumScalar(enumScalar, 99); }
static void nilHandle(void) { qdcSetNumDims(NULL, 1); }
static void coordOfLong(void) { qdcNumCoordDims(longScalar); }
static void pairOfReal(void) { qdcEnumAddEnumPair(realScalar, "x", 1); }
/* The samples are doubles, yet a waveform is a kind of its own and the double array getter refuses
   it. */
static void waveformAsReals(void) {
    QDC* w = qdcCreateWaveform(2, 0, 1, QDC_LINEAR, NULL);
    qdcGetDouble1DArray(w, NULL);
}

static void errors(void) {
    realScalar = qdcCreateDoubleScalar(1);
    longScalar = qdcCreateLongScalar(1);
    longArray = qdcCreateLong1DArray(3, NULL);
    /* Six elements are made first so that the 2 by 3 shape below fits them exactly. */
    matrix = qdcCreateLong1DArray(6, NULL);
    const int32_t twoByThree[2] = {2, 3};
    qdcSetNumDims(matrix, 2);
    qdcSetDimSizes(matrix, twoByThree);
    enumScalar = qdcCreateEnumScalar(0);
    qdcEnumAddEnumPair(enumScalar, "on", 1);

    /* Code 630 covers a wrong kind, a wrong shape and a NULL handle alike; the other codes tell
       size, mapping and enumeration errors apart. */
    const struct {
        RaisingCall call;
        int code;
    } cases[] = {
        {setLongOnReal, 630},      {longArrayOfScalar, 630}, {longArrayOfReals, 630},     {negativeSize, 404},
        {sizesOfScalar, 999},      {tooManyBytes, 403},      {mappingOfDimension3, 431},  {mappingOfScalar, 999},
        {mappingsOfOtherShape, 415}, {elevenCoordFields, 401}, {unknownOrdinal, 405},     {nilHandle, 630},
        {coordOfLong, 630},        {pairOfReal, 630},        {waveformAsReals, 630},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (!raises(cases[i].call, cases[i].code)) {
            /* All cases share one check, so the index is what identifies the failing row. */
            fprintf(stderr, "case %zu\n", i);
            ++failures;
        }
    }
    /* The parent's containers are untouched by what the children did. */
    CHECK(qdcGetDimSizes(matrix)[1] == 3 && qdcCurNumElements(matrix) == 6);
    qdcFree(realScalar);
    qdcFree(longScalar);
    qdcFree(longArray);
    qdcFree(matrix);
    qdcFree(enumScalar);
}

static void sharedHeap(void) {
    char* block = qelMalloc(32);
    CHECK(block != NULL && qelMalloc(0) == NULL);
    block = qelRealloc(block, 64);
    /* Writing all 64 bytes makes a memory checker notice if the block did not really grow. */
    memset(block, 1, 64);
    qelFree(block);
    qelFree(NULL);
}

int main(void) {
    creatingEveryKind();
    arraysWaveformsAndSpectra();
    copyFreeAndReferenceCounts();
    copyOnWrite();
    textsAndTextArrays();
    dimensionsAndGrowth();
    mappings();
    enumerations();
    printing();
    errors();
    sharedHeap();
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    /* The status is 1 and not the count, because an exit status keeps only eight bits and 256
       failures would read as success. */
    return failures ? 1 : 0;
}
