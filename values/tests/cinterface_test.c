/* The environment's own C interface of the data-container core (records,
   conformance, element access) and of the array element functions, used from C. */

#include "runtime/qdc.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcenum.h"
#include "runtime/qdcerrorstate.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcprint.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/tests/craise.h"
#include "values/conutils.h"

/* Builds containers through the C functions, checks what they answer, and then provokes errors to
   check their codes. Each group frees the containers it checked, and main runs the groups in turn
   and makes the exit status from the count of failures. The functions handed to raises take no
   arguments, so the matrix one of them needs reaches it through a static variable that errors sets
   up first. */
static void records(void) {
    QDC* values[3] = {qdcCreateLongScalar(1), qdcCreateStringScalar("two"), qdcCreateDoubleScalar(3)};
    const char* names[3] = {"one", "two", "three"};
    QDC* r = qdcCreateRecord(3, values, names);
    CHECK(qdcNumFields(r) == 3 && qdcFieldIndex(r->vs, "TWO") == 1 && qdcFieldOffset(r->vs, "three") == 16);

    QDC* four = qdcCreateShortScalar(4);
    /* Inserted at place 1, the new field pushes "two" from 1 to 2: one, four, two, three. */
    CHECK(qdcAddFieldAt(r, four, "four", 1) == 0 && qdcFieldIndex(r->vs, "two") == 2);
    CHECK(qdcDeleteField(r, "one") == 0 && qdcNumFields(r) == 3);
    const char* picked[2] = {"three", "two"};
    /* The selection takes the order of the names given, not that of the record, so field 1 is
       "two". */
    QDC* s = qdcSelectFields(r, picked, 2);
    QDC* text = qdcGetField(s, 1);
    CHECK(strcmp(qdcGetStringScalarValue(text), "two") == 0);
    /* Two fields against three cannot conform. */
    CHECK(qdcRecordsConform(s->vs, r->vs, QDC_SAME_DIMS) == 0);
    CHECK(qdcCheck(r) == 0 && qdcCheck(s) == 0);

    /* Three values make one element with three fields, not three elements. */
    QDC* array = qdcCreateRecordArray(3, values, names);
    CHECK(qdcCurNumElements(array) == 1 && qdcType(array) == QEL_RECORD && qdcShape(array) == 1);
    qdcFree(array);
    qdcFree(text);
    qdcFree(s);
    qdcFree(four);
    qdcFree(r);
    /* The records were built from copies, so the values are still the caller's to free. */
    for (int i = 0; i < 3; ++i) qdcFree(values[i]);
}

static void conformanceAndElements(void) {
    QDC* m = qdcCreateLong1DArray(12, NULL);
    const int32_t threeByFour[2] = {3, 4};
    qdcSetNumDims(m, 2);
    qdcSetDimSizes(m, threeByFour);
    const int32_t at[2] = {1, 2};
    /* Row 1, column 2 with four columns to a row: 1 * 4 + 2 = 6. */
    const int32_t i = qdcLinearIndex(m, at);
    const int32_t seven = 7;
    CHECK(i == 6 && qdcSetElement(m, &seven, i) == 0 && *(int32_t*)qdcElementAddress(m, 6) == 7);
    QDC* other = qdcCopy(m);
    CHECK(qdcConforms(m->vs, other->vs, QDC_SAME_KIND) && qdcDimSize(m->vs, 2) == 4);
    qdcFree(other);
    qdcFree(m);
}

static void arrayElementFunctions(void) {
    QDC* q = qdcCreateLong1DArray(0, NULL);
    for (int32_t v = 1; v <= 5; ++v) CHECK(conAppendScalarValue(q, &v) == 0);
    /* The shift by 2 gives 0 0 1 2 3, and the rotation by -2 brings that to 1 2 3 0 0. */
    CHECK(conShift(q, 2) == 0 && conRotate(q, -2) == 0);
    const int32_t* v = qdcGetLong1DArray(q, NULL);
    CHECK(v[0] == 1 && v[2] == 3 && v[3] == 0 && v[4] == 0);
    const int32_t nine = 9;
    /* From 1 2 3 0 0: inserting gives 9 1 2 3 0 0, removing place 5 gives 9 1 2 3 0, and dropping
       the first leaves 1 2 3 0. */
    CHECK(conInsertScalarValue(q, &nine, 0) == 0 && conRemoveValueAt(q, 5) == 0 && conDeleteFirstValues(q, 1) == 0);
    /* Fetched again, because an insertion may have moved the elements. */
    v = qdcGetLong1DArray(q, NULL);
    CHECK(qdcCurNumElements(q) == 4 && v[0] == 1 && v[3] == 0);

    const int32_t twoByTwo[2] = {2, 2};
    qdcSetNumDims(q, 2);
    qdcSetDimSizes(q, twoByTwo);
    /* Rows 1 2 and 3 0 become 1 3 and 2 0, so the first column read below is 1, 2. */
    CHECK(conTranspose2D(q) == 0);
    SubArraySpec spec = {2, {SUBSCRIPT_ALL, SUBSCRIPT_INDEX}, {0, 0}, {1, 0}};
    int32_t column[2] = {0, 0};
    /* The answer points just past the last element written. */
    CHECK(conCopySubArrayOut(&spec, q->data, column, 0, q) == column + 2 && column[0] == 1 && column[1] == 2);
    qdcFree(q);
}

static QDC* matrix;
static void indexOutside(void) {
    /* Rows run from 0 to 2, so 3 is the first one outside. */
    const int32_t at[2] = {3, 0};
    qdcLinearIndex(matrix, at);
}
static void shiftTooFar(void) {
    QDC* q = qdcCreateLong1DArray(2, NULL);
    conShift(q, 3);
}
static void repeatedName(void) {
    QDC* one = qdcCreateLongScalar(1);
    QDC* values[2] = {one, one};
    /* Field names are compared without regard to case, so these two collide. */
    const char* names[2] = {"x", "X"};
    qdcCreateRecord(2, values, names);
}

static void errors(void) {
    matrix = qdcCreateLong1DArray(12, NULL);
    const int32_t threeByFour[2] = {3, 4};
    qdcSetNumDims(matrix, 2);
    qdcSetDimSizes(matrix, threeByFour);
    CHECK(raises(indexOutside, 431));
    CHECK(raises(shiftTooFar, 431));
    CHECK(raises(repeatedName, 626));
    qdcFree(matrix);
}

int main(void) {
    records();
    conformanceAndElements();
    arrayElementFunctions();
    errors();
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
