/* The record of compiled functions as user C code sees it, through the exports of the
   shared library: built by hand, read into data containers, packed back and handed to a
   built-in function. */

#include <stddef.h>
#include <stdlib.h>

#include "runtime/qdc.h"
#include "runtime/tests/craise.h"
#include "values/qeldata.h"

/* Builds a 2 x 3 matrix of 1 to 6 from malloc'd parts, the common input of the tests below. They
   convert such records to containers and back, checking shapes, values and pointers: a conversion
   copies, so record and container are freed separately. Two further functions break the matrix on
   purpose and are run through raises, which expects code 999. The exit status is 1 if any check
   failed. */
static qeldata* realMatrix(void) {
    qeldata* r = qeldataAlloc();
    r->type = QELDATA_REAL;
    r->numDims = 2;
    r->dimSizes = malloc(2 * sizeof(int32_t));
    r->dimSizes[0] = 2;
    r->dimSizes[1] = 3;
    double* v = malloc(6 * sizeof(double));
    for (int i = 0; i < 6; ++i) v[i] = i + 1;
    r->value = v;
    return r;
}

static void layout(void) {
    /* These numbers fix the layout for 8-byte pointers. The two 16-bit counts lie at 32 and 34,
       padding follows up to the pointer at 40, and value at 48 ends the record at 56. */
    CHECK(sizeof(qeldata) == 56 && offsetof(qeldata, dimSizes) == 8 && offsetof(qeldata, mapped) == 16);
    CHECK(offsetof(qeldata, mappings) == 24 && offsetof(qeldata, numExplicitFields) == 32);
    CHECK(offsetof(qeldata, numEnumStrings) == 34 && offsetof(qeldata, enumStrings) == 40);
    CHECK(offsetof(qeldata, value) == 48 && sizeof(QeldataMapping) == 24 && offsetof(QeldataMapping, type) == 16);
    CHECK(qeldataTypeToEvaltype(QELDATA_TEXT) == 1 && qeldataTypeOfEvaltype(21) == QELDATA_REAL);
    /* A code without a counterpart gives 0 in either direction. */
    CHECK(qeldataTypeToEvaltype(10) == 0 && qeldataTypeOfEvaltype(14) == 0);
}

static void roundTrip(void) {
    qeldata* r = realMatrix();
    QDC* q = qeldataToQDC(r);
    CHECK(q && qdcGetNumDims(q) == 2 && qdcCurNumElements(q) == 6 && qdcGetDimSizes(q)[1] == 3);
    /* Element 5 is the last one, 6. The differing pointers show that the container has its own
       copy. */
    CHECK(q && ((double*)qdcGetValue(q))[5] == 6 && qdcGetValue(q) != r->value);

    qeldata* back = qeldataFromQDC(q);
    CHECK(back && back->type == QELDATA_REAL && back->numDims == 2 && back->dimSizes[0] == 2);
    CHECK(back && back->value != qdcGetValue(q) && ((double*)back->value)[3] == 4);

    qeldata* args[1] = {r};
    qeldata* total = applyFunctionToQeldata(args, 1, "sum");
    /* 1 + 2 + ... + 6 is 21, returned as a scalar, that is with 0 dimensions. */
    CHECK(total && total->type == QELDATA_REAL && total->numDims == 0 && *(double*)total->value == 21);
    /* An unknown function name is answered with NULL. */
    CHECK(applyFunctionToQeldata(args, 1, "noSuchFunction") == NULL);

    int32_t seven = 7;
    /* Records on the stack may point at local variables. They are never passed to qeldataFree,
       which is for allocated ones. */
    qeldata scalar = {QELDATA_INT32, 0, NULL, 0, NULL, 0, 0, NULL, &seven};
    QDC* s = qeldataToQDC(&scalar);
    int32_t got = 0;
    CHECK(s && qdcGetLongScalarValue(s, &got) == 0 && got == 7);
    /* The same record with type 0 is not converted and gives NULL. */
    qeldata untyped = {0, 0, NULL, 0, NULL, 0, 0, NULL, &seven};
    CHECK(qeldataToQDC(&untyped) == NULL);

    qdcFree(s);
    qeldataFree(total);
    qeldataFree(back);
    qdcFree(q);
    qeldataFree(r);
    /* Freeing NULL is allowed. */
    qeldataFree(NULL);
}

/* Texts of user code stay the user's: the value keeps copies. */
static void texts(void) {
    const char* words[2] = {"alpha", "beta"};
    int32_t two = 2;
    qeldata array = {QELDATA_TEXT, 1, &two, 0, NULL, 0, 0, NULL, (void*)words};
    QDC* q = qeldataToQDC(&array);
    char** kept = q ? (char**)qdcGetValue(q) : NULL;
    CHECK(kept && strcmp(kept[1], "beta") == 0 && kept[1] != words[1]);
    qdcFree(q);

    /* For a scalar text, value is the string itself; in the array above it points to an array of
       strings. */
    qeldata scalar = {QELDATA_TEXT, 0, NULL, 0, NULL, 0, 0, NULL, (void*)"gamma"};
    QDC* s = qeldataToQDC(&scalar);
    CHECK(s && strcmp(qdcGetStringScalarValue(s), "gamma") == 0);
    qeldata* packed = qeldataFromQDC(s);
    CHECK(packed && packed->type == QELDATA_TEXT && strcmp((const char*)packed->value, "gamma") == 0);
    qeldataFree(packed);
    qdcFree(s);
}

static void choices(void) {
    const char* words[2] = {"low", "high"};
    /* An enum value is a 16-bit index into its strings, counted from 0, so 1 means "high". The
       strings travel with it both ways and are copied too. */
    int16_t chosen = 1;
    qeldata e = {QELDATA_ENUM, 0, NULL, 0, NULL, 0, 2, (char**)words, &chosen};
    QDC* q = qeldataToQDC(&e);
    CHECK(q && qdcType(q) == QEL_ENUM && *(int16_t*)qdcGetValue(q) == 1);
    qeldata* back = qeldataFromQDC(q);
    CHECK(back && back->numEnumStrings == 2 && strcmp(back->enumStrings[1], "high") == 0);
    CHECK(back && back->enumStrings[1] != words[1] && *(int16_t*)back->value == 1);
    qeldataFree(back);
    qdcFree(q);
}

static void elevenDimensions(void) {
    qeldata* r = realMatrix();
    /* Only the count is changed. dimSizes still has two entries, so the refusal has to come before
       the sizes are read. */
    r->numDims = 11;
    qeldataToQDC(r);
}

static void noValue(void) {
    qeldata* r = realMatrix();
    free(r->value);
    /* The shape still promises 6 elements but there is no data, which must raise instead of being
       read. */
    r->value = NULL;
    qeldataToQDC(r);
}

int main(void) {
    layout();
    roundTrip();
    texts();
    choices();
    CHECK(raises(elevenDimensions, 999));
    CHECK(raises(noValue, 999));
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
