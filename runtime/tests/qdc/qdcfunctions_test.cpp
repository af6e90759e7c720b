/*
 * Drives the container functions with handles built on the spot, then looks straight into the
 * handle and its descriptor: holder counts, byte counts, data pointers, sizes and mappings.
 * Handles usually go through own, so teardown frees them; tests about lifetime free theirs by
 * hand. Expected failures run inside failureOf, which gets the answer the record build must
 * return, and are matched by error number and part of the message. After many changes qdcCheck
 * confirms that the descriptor and the data still agree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "runtime/objectrecord.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcenum.h"
#include "runtime/qdcprint.h"
#include "runtime/qdcrecord.h"
#include "runtime/sctext.h"
#include "runtime/tests/qdc/qdcexpect.h"
#include "runtime/tests/qdc/qdcfixture.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Functions : public QdcTest {};

TEST_F(Functions, CreatesEveryScalarKindWithItsDescriptor) {
    const double four[4] = {1, 2, 3, 4};
    struct Case {
        QDC* qdc;
        int kind;
        int32_t bytes;
        bool inHandle;
    } cases[] = {
        {qdcCreateShortScalar(-3), QEL_SHORT, 2, true},      {qdcCreateLongScalar(7), QEL_LONG, 4, true},
        {qdcCreateFloatScalar(1.5f), QEL_FLOAT, 4, true},    {qdcCreateDoubleScalar(2.5), QEL_DOUBLE, 8, true},
        {qdcCreateComplexScalar(1, 2), QEL_COMPLEX, 16, true}, {qdcCreatePComplexScalar(1, 2), QEL_PCOMPLEX, 16, true},
        {qdcCreateStringScalar("t"), QEL_STRING, 8, true},   {qdcCreate2DCoordScalar(1, 2), QEL_COORD, 16, true},
        {qdcCreate3DCoordScalar(1, 2, 3), QEL_COORD, 24, false}, {qdcCreateCoordScalar(4, four), QEL_COORD, 32, false},
        {qdcCreateEnumScalar(3), QEL_ENUM, 2, true},         {qdcCreateNil(), QEL_NIL, 0, false},
        {qdcCreateNoPing(), QEL_NOPING, 0, false},           {qdcCreateObjectScalar(), QEL_OBJECT, 8, false},
        {qdcCreateLibraryScalar(), QEL_LIBRARY, 8, false},
    };
    for (const Case& c : cases) {
        own(c.qdc);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(qdcType(c.qdc), c.kind);
        EXPECT_EQ(c.qdc->vs->numBytesRequired, c.bytes);
        EXPECT_EQ(c.qdc->refCount, 1);
        // Apart from Object and Library, the scalars here of 2 to 16 bytes live in the handle
        // itself, so data points at its own value member. A 3D coord needs 24 bytes and gets a
        // separate block.
        EXPECT_EQ(c.qdc->data == &c.qdc->value, c.inHandle);
        // Only the 24 and 32 byte coords count a block. Nil and NoPing need no bytes, and from
        // QEL_OBJECT upwards 0 is expected although an Object's descriptor asks for 8.
        EXPECT_EQ(c.qdc->bytesMalloced, c.inHandle || c.bytes == 0 || c.kind >= QEL_OBJECT ? 0 : c.bytes);
        EXPECT_EQ(qdcCheck(c.qdc), 0);
    }
    // These checks pick rows by position, so a row inserted above them changes which value they
    // look at.
    EXPECT_EQ(cases[0].qdc->value.int16, -3);
    EXPECT_EQ(static_cast<double*>(qdcGetValue(cases[9].qdc))[3], 4);
    // A new enum descriptor has room for 8 pairs before one is added.
    EXPECT_EQ(cases[10].qdc->vs->capacity, 8);
    EXPECT_EQ(cases[11].qdc->data, nullptr);
    EXPECT_NE(cases[13].qdc->data, nullptr);
}

TEST_F(Functions, SharedScalarDescriptorsAreNeverFreed) {
    QDC* first = own(qdcCreateLongScalar(1));
    VS* shared = first->vs;
    // Taken while first is alive, so its reference is part of the count.
    const int32_t holders = shared->refCount;
    for (int i = 0; i < 1000; ++i) {
        QDC* made = qdcCreateLongScalar(i);
        QDC* copy = qdcCopy(made);
        // The new scalar and its copy each hold the one descriptor, hence plus two. Both frees
        // must give their reference back, or the count would drift over the 1000 rounds.
        EXPECT_EQ(shared->refCount, holders + 2);
        qdcFree(made);
        qdcFree(copy);
    }
    EXPECT_EQ(shared->refCount, holders);
    QDC* again = own(qdcCreateLongScalar(2));
    EXPECT_EQ(again->vs, shared);
}

TEST_F(Functions, FreeingDropsOneHolderUntilTheLast) {
    // Not passed to own, because the test itself drops the last reference.
    QDC* q = qdcCreateStringScalar("kept");
    q->refCount = 3;
    // The answer is null although two holders remain, so it does not tell whether the value is
    // gone.
    EXPECT_EQ(qdcFree(q), nullptr);
    EXPECT_EQ(q->refCount, 2);
    EXPECT_EQ(qdcRetain(q), q);
    EXPECT_EQ(q->refCount, 3);
    qdcFree(q);
    qdcFree(q);
    // The count went from 3 to 1 with the two frees above, so the text must still be readable; the
    // next free ends it.
    EXPECT_STREQ(qdcGetStringScalarValue(q), "kept");
    qdcFree(q);
    EXPECT_EQ(qdcFree(nullptr), nullptr);
}

TEST_F(Functions, CopiesAreIndependent) {
    const char* words[] = {"a", "b", "c"};
    QDC* texts = qdcCreateString1DArray(3, words);
    QDC* copy = own(qdcCopy(texts));
    EXPECT_NE(qdcGetString1DArray(copy, nullptr)[0], qdcGetString1DArray(texts, nullptr)[0]);
    // The source goes first, so a copy that merely pointed at its texts would be reading freed
    // memory below.
    qdcFree(texts);
    // Qualified because the local variable texts hides the fixture's reader of the same name.
    EXPECT_THAT(QdcTest::texts(copy), ElementsAre("a", "b", "c"));

    QDC* point = own(qdcCreate3DCoordScalar(1, 2, 3));
    QDC* pointCopy = own(qdcCopy(point));
    // Overwriting the source shows whether the copy shares its block; its third field must stay 3.
    qdcSet3DCoordScalar(point, 0, 0, 0);
    double xyz[3];
    qdcGet3DCoordScalarValue(pointCopy, xyz);
    EXPECT_EQ(xyz[2], 3);
    EXPECT_EQ(pointCopy->bytesMalloced, 24);

    QDC* wave = own(qdcCreateWaveform(3, 0, 1, QDC_LINEAR, nullptr));
    QDC* waveCopy = own(qdcCopy(wave));
    // The array of mappings is owned by one descriptor, so a copied waveform needs its own or both
    // would free the same one.
    EXPECT_NE(waveCopy->vs->mappings, wave->vs->mappings);
    EXPECT_EQ(waveCopy->vs->mappings[0].upperLimit, 1);
    EXPECT_EQ(qdcCheck(waveCopy), 0);
}

// The record belongs to the layer that installed the hooks; the core only asks it.
TEST_F(Functions, ObjectRecordsComeFromTheInstalledHooks) {
    QDC* object = own(qdcCreateObjectScalar());
    const auto* record = static_cast<const TestObjectRecord*>(object->data);
    ASSERT_NE(record, nullptr);
    // The hook allocates with sc_calloc, so an object that was not copied starts with a null
    // source.
    EXPECT_EQ(record->copiedFrom, nullptr);
    QDC* copy = own(qdcCopy(object));
    const auto* copied = static_cast<const TestObjectRecord*>(copy->data);
    EXPECT_NE(copied, record);
    // The copy hook stores the source's data pointer, which proves that it was called with the new
    // handle first and the source second.
    EXPECT_EQ(copied->copiedFrom, record);
    EXPECT_EQ(qdcCheck(copy), 0);

    QDC* library = own(qdcCreateLibraryScalar());
    // A Library's data is carried over as a bare address, so copy and source hold the same one.
    // The fixture's address serves as a marker, and freeing either handle must leave it alone.
    library->data = this;
    EXPECT_EQ(own(qdcCopy(library))->data, this);
}

TEST_F(Functions, WithoutHooksNoObjectIsMade) {
    // Lasts for this test only, since teardown reinstalls the hooks saved at setup.
    installObjectRecordHooks(nullptr);
    EXPECT_THAT(failureOf<QDC*>(nullptr, [] { return qdcCreateObjectScalar(); }),
                Fails(999, "Object values need the ActiveX layer"));
}

TEST_F(Functions, NilAndNoPingCannotBeCopied) {
    for (QDC* q : {own(qdcCreateNil()), own(qdcCreateNoPing())})
        EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCopy(q); }), Fails(999, "Dunno what type this is"));
    // A null handle is not a failure here: the answer is null and nothing is raised.
    EXPECT_EQ(qdcCopy(nullptr), nullptr);
}

TEST_F(Functions, ScalarAccessorsRefuseOtherKinds) {
    QDC* real = own(qdcCreateDoubleScalar(1));
    QDC* longs = own(qdcCreateLong1DArray(2, nullptr));
    QDC* coord2 = own(qdcCreate2DCoordScalar(1, 2));
    QDC* coord3 = own(qdcCreate3DCoordScalar(1, 2, 3));
    // Left without values on purpose: each call in the table must be refused on its kind or field
    // count before it reads or writes them.
    double out[3];
    int32_t value;
    int16_t fields;
    struct Case {
        const char* what;
        // Each closure names the answer of the record build: the error number for functions that
        // return a status, null for pointers, 0 for the number of fields. qdcGetEnumOrdinal also
        // answers 630, so its result alone cannot tell an ordinal from a failure.
        std::function<QdcFailure()> call;
        int code;
        const char* text;
    } cases[] = {
        {"set long on a real", [&] { return failureOf(630, [&] { return qdcSetLongScalar(real, 1); }); }, 630,
         "QDC is not of type QEL_LONG"},
        {"set long on an array", [&] { return failureOf(630, [&] { return qdcSetLongScalar(longs, 1); }); }, 630,
         "QDC is not of type QEL_LONG"},
        {"get long of nil", [&] { return failureOf(630, [&] { return qdcGetLongScalarValue(nullptr, &value); }); }, 630,
         "QDC is not of type QEL_LONG"},
        {"get double of a coord", [&] { return failureOf(630, [&] { return qdcGetDoubleScalarValue(coord2, out); }); },
         630, "QDC is not of type QEL_DOUBLE"},
        {"text of a real", [&] { return failureOf<char*>(nullptr, [&] { return qdcGetStringScalarValue(real); }); }, 630,
         "QDC is not of type QEL_STRING"},
        {"complex of a real", [&] { return failureOf(630, [&] { return qdcSetComplexScalar(real, 1, 2); }); }, 630,
         "QDC is not of type QEL_COMPLEX"},
        {"pcomplex of a real", [&] { return failureOf(630, [&] { return qdcGetPComplexScalarValue(real, out); }); }, 630,
         "QDC is not of type QEL_PCOMPLEX"},
        {"2D of a 3D coord", [&] { return failureOf(630, [&] { return qdcSet2DCoordScalar(coord3, 1, 2); }); }, 630,
         "QDC is not a 2D coord"},
        {"3D of a 2D coord", [&] { return failureOf(630, [&] { return qdcGet3DCoordScalarValue(coord2, out); }); }, 630,
         "QDC is not a 3D coord"},
        {"3D of a real", [&] { return failureOf(630, [&] { return qdcSet3DCoordScalar(real, 1, 2, 3); }); }, 630,
         "QDC is not of type QEL_COORD"},
        {"wrong field count", [&] { return failureOf(630, [&] { return qdcSetCoordScalar(coord3, 2, out); }); }, 630,
         "QDC contains wrong number of fields"},
        {"coord values of a real",
         [&] { return failureOf<double*>(nullptr, [&] { return qdcGetCoordScalarValue(real, &fields); }); }, 630,
         "QDC is not of type QEL_COORD"},
        {"ordinal of a real", [&] { return failureOf(630, [&] { return qdcGetEnumOrdinal(real); }); }, 630,
         "QDC is not of type QEL_ENUM"},
        {"enum text of a real", [&] { return failureOf<char*>(nullptr, [&] { return qdcGetEnumString(real); }); }, 630,
         "QDC is not of type QEL_ENUM"},
        {"coord fields of a real", [&] { return failureOf<int16_t>(0, [&] { return qdcNumCoordDims(real); }); }, 630,
         "QDC argument not a coord"},
    };
    for (const Case& c : cases) EXPECT_THAT(c.call(), Fails(c.code, c.text)) << c.what;
}

TEST_F(Functions, ScalarAccessorsStoreAndRead) {
    QDC* text = own(qdcCreateStringScalar(nullptr));
    // A null text stays null and is not turned into an empty one.
    EXPECT_EQ(qdcGetStringScalarValue(text), nullptr);
    EXPECT_EQ(qdcSetStringScalar(text, "new"), 0);
    // Hands the handle its own stored pointer, so the setter must not release the old text before
    // it has dealt with the new one.
    EXPECT_EQ(qdcSetStringScalar(text, qdcGetStringScalarValue(text)), 0);
    EXPECT_STREQ(qdcGetStringScalarValue(text), "new");

    QDC* pc = own(qdcCreatePComplexScalar(1, 2));
    double pair[2];
    EXPECT_EQ(qdcSetPComplexScalar(pc, 3, 4), 0);
    EXPECT_EQ(qdcGetPComplexScalarValue(pc, pair), 0);
    EXPECT_EQ(pair[1], 4);

    QDC* coord = own(qdcCreateCoordScalar(5, nullptr));
    const double five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(qdcSetCoordScalar(coord, 5, five), 0);
    int16_t fields = 0;
    EXPECT_EQ(qdcGetCoordScalarValue(coord, &fields)[4], 5);
    EXPECT_EQ(fields, 5);
}

// The rows with two possible complaints fix the order. A 2D coord scalar read as a 3D array is
// refused for its fields and not for being a scalar, while a scalar of the right kind and field
// count is refused for its shape.
TEST_F(Functions, ArrayReadersTestKindThenFieldsThenShape) {
    QDC* longScalar = own(qdcCreateLongScalar(1));
    QDC* reals = own(qdcCreateDouble1DArray(2, nullptr));
    QDC* coords3 = own(qdcCreate3DCoord1DArray(2, nullptr));
    QDC* coord2 = own(qdcCreate2DCoordScalar(1, 2));
    QDC* wave = own(qdcCreateWaveform(2, 0, 1, QDC_LINEAR, nullptr));
    int32_t n;
    struct Case {
        // Returning void pointers lets one table hold readers of different element types; the
        // expected record build answer is then null for all of them.
        std::function<void*()> read;
        const char* text;
    } cases[] = {
        {[&] { return qdcGetLong1DArray(longScalar, &n); }, "QDC is a scalar, not an Array"},
        {[&] { return qdcGetLong1DArray(reals, &n); }, "QDC is not of type QEL_LONG"},
        {[&] { return qdcGet2DCoord1DArray(coords3, &n); }, "QDC is not a 2D coord"},
        {[&] { return qdcGet3DCoord1DArray(coord2, &n); }, "QDC is not a 3D coord"},
        {[&] { return qdcGetCoord1DArray(coord2, &n, nullptr); }, "QDC is a scalar, not an Array"},
        {[&] { return qdcGetDouble1DArray(wave, &n); }, "QDC is not of type QEL_DOUBLE"},
        {[&] { return qdcGetString1DArray(reals, &n); }, "QDC is not of type QEL_STRING"},
        {[&] { return qdcGetComplex1DArray(nullptr, &n); }, "QDC is not of type QEL_COMPLEX"},
        {[&] { return qdcGetWaveform(reals, &n, nullptr, nullptr, nullptr); }, "QDC is not of type QEL_WAVEFORM"},
        {[&] { return qdcGetSpectrum(wave, &n, nullptr, nullptr, nullptr); }, "QDC is not of type QEL_SPECTRUM"},
    };
    for (const Case& c : cases) EXPECT_THAT(failureOf<void*>(nullptr, c.read), Fails(630, c.text)) << c.text;
}

TEST_F(Functions, OneDimensionalArraysHoldTheirElements) {
    // Null initial values mean zeroed elements, not an error.
    QDC* zeros = own(qdcCreateLong1DArray(3, nullptr));
    EXPECT_THAT(longs(zeros), ElementsAre(0, 0, 0));
    const double pairs[4] = {1, 2, 3, 4};
    int32_t n = 0;
    // Pairs lie flat, so element i takes the doubles 2i and 2i + 1, and index 3 is the second part
    // of element 1.
    EXPECT_EQ(qdcGetPComplex1DArray(own(qdcCreatePComplex1DArray(2, pairs)), &n)[3], 4);
    EXPECT_EQ(n, 2);
    // Index 2 is the first field of the second point.
    EXPECT_EQ(qdcGet2DCoord1DArray(own(qdcCreate2DCoord1DArray(2, pairs)), &n)[2], 3);
    int16_t fields = 0;
    const double six[6] = {1, 2, 3, 4, 5, 6};
    QDC* coords = own(qdcCreateCoord1DArray(2, 3, six));
    // Two points of three fields make six doubles in a row; index 5 is the last field of the last
    // point.
    EXPECT_EQ(qdcGetCoord1DArray(coords, &n, &fields)[5], 6);
    EXPECT_EQ(fields, 3);
    EXPECT_EQ(qdcCheck(coords), 0);
    const char* words[] = {"x", nullptr};
    EXPECT_THAT(texts(own(qdcCreateString1DArray(2, words))), ElementsAre("x", "<nil>"));
    // Zero elements is a valid size and still gives an array.
    EXPECT_EQ(qdcCurNumElements(own(qdcCreateDouble1DArray(0, nullptr))), 0);

    const int32_t six32[6] = {1, 2, 3, 4, 5, 6};
    QDC* matrix = own(qdcCreateLong1DArray(6, six32));
    const int32_t twoByThree[2] = {2, 3};
    // The elements are laid out again as 2 by 3. As 2 * 3 equals the six already held, none is
    // lost and their order stays.
    qdcSetNumDims(matrix, 2);
    qdcSetDimSizes(matrix, twoByThree);
    EXPECT_THAT(longs(matrix), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(Functions, ShapesAndDimensionSizes) {
    QDC* four = own(qdcCreateDouble1DArray(0, nullptr));
    // The shape counts dimensions, not elements: with no sizes set, an empty array still answers
    // 4.
    qdcSetNumDims(four, 4);
    EXPECT_EQ(qdcShape(four), 4);
    EXPECT_EQ(qdcShape(own(qdcCreateWaveform(2, 0, 1, QDC_LINEAR, nullptr))), 1);
    EXPECT_EQ(qdcShape(own(qdcCreateDoubleScalar(1))), 0);
    QDC* matrix = own(qdcCreateDouble1DArray(0, nullptr));
    const int32_t threeByFour[2] = {3, 4};
    qdcSetNumDims(matrix, 2);
    qdcSetDimSizes(matrix, threeByFour);
    const int32_t* sizes = qdcGetDimSizes(matrix);
    // The list can be read for ten entries, the largest number of dimensions, with zeros after
    // those in use.
    EXPECT_THAT(std::vector<int32_t>(sizes, sizes + 10), ElementsAre(3, 4, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(qdcShape(matrix), 2);
    // A scalar has no sizes, and asking for them answers null without an error.
    EXPECT_EQ(qdcGetDimSizes(own(qdcCreateLongScalar(1))), nullptr);
    EXPECT_EQ(qdcCheck(matrix), 0);
}

TEST_F(Functions, AScalarBecomesAnArrayKeepingItsValueAsElementZero) {
    QDC* q = own(qdcCreateLongScalar(9));
    VS* scalar = q->vs;
    EXPECT_EQ(qdcSetNumDims(q, 1), 0);
    EXPECT_EQ(q->vs->kind, QEL_ARRAY);
    // The scalar's descriptor moves into the array as its element descriptor and is not copied,
    // hence the same address.
    EXPECT_EQ(q->vs->element, scalar);
    // No size is known yet, so the count is 0 while the 9 is still kept; it turns up as element 0
    // once sizes are set.
    EXPECT_EQ(qdcCurNumElements(q), 0);
    const int32_t five = 5;
    EXPECT_EQ(qdcSetDimSizes(q, &five), 0);
    EXPECT_THAT(longs(q), ElementsAre(9, 0, 0, 0, 0));
    EXPECT_EQ(qdcCheck(q), 0);

    QDC* text = own(qdcCreateStringScalar("first"));
    qdcSetNumDims(text, 1);
    const int32_t three = 3;
    qdcSetDimSizes(text, &three);
    EXPECT_THAT(texts(text), ElementsAre("first", "<nil>", "<nil>"));
    // The array owns its texts, so the new one has to come from the sc allocator. The slot was
    // null, so nothing is overwritten.
    qdcGetString1DArray(text, nullptr)[2] = sc_strdup("third");
    // Back to a scalar, only element 0 is kept; the text just put into the last slot has to be
    // released on the way.
    EXPECT_EQ(qdcSetNumDims(text, 0), 0);
    EXPECT_STREQ(qdcGetStringScalarValue(text), "first");
    EXPECT_EQ(qdcCheck(text), 0);
}

TEST_F(Functions, AnEmptyArrayStillOwnsTheValueItHadAsAScalar) {
    // Freed, given up or made element 0 again: the leak checker sees any text lost.
    QDC* freed = qdcCreateStringScalar("pending");
    // Without a size the array has no elements, yet it holds the text, so the free that follows
    // must find it even though the count is 0.
    qdcSetNumDims(freed, 1);
    qdcFree(freed);

    QDC* a = own(qdcCreateLongScalar(1));
    QDC* field = own(qdcCreateStringScalar("in a record"));
    QDC* values[] = {a, field};
    const char* names[] = {"a", "t"};
    // The record takes copies: a and field stay with the test and are freed at teardown on their
    // own.
    QDC* record = own(qdcCreateRecord(2, values, names));
    qdcSetNumDims(record, 1);
    // An explicit size of 0 leaves no element to receive the waiting record, so the text in its
    // field has to be released and not just dropped.
    const int32_t none = 0;
    EXPECT_EQ(qdcSetDimSizes(record, &none), 0);
    EXPECT_EQ(qdcCheck(record), 0);

    QDC* back = own(qdcCreateStringScalar("back"));
    qdcSetNumDims(back, 1);
    qdcSetNumDims(back, 0);
    EXPECT_STREQ(qdcGetStringScalarValue(back), "back");
}

TEST_F(Functions, ChangingTheNumberOfDimensionsKeepsTheElements) {
    const int32_t six[6] = {1, 2, 3, 4, 5, 6};
    QDC* q = own(qdcCreateLong1DArray(6, six));
    // The sizes chosen for three dimensions must still multiply to 6, or the element count and the
    // consistency check would fail.
    EXPECT_EQ(qdcSetNumDims(q, 3), 0);
    EXPECT_EQ(qdcCurNumElements(q), 6);
    EXPECT_EQ(qdcCheck(q), 0);
    EXPECT_EQ(qdcSetNumDims(q, 2), 0);
    EXPECT_EQ(qdcCheck(q), 0);
    const int32_t threeByTwo[2] = {3, 2};
    qdcSetDimSizes(q, threeByTwo);
    EXPECT_THAT(longs(q), ElementsAre(1, 2, 3, 4, 5, 6));
    // The last dimension varies fastest: with sizes 3 and 2, one step in the first dimension
    // passes 2 elements.
    EXPECT_EQ(q->vs->dimOffsets[0], 2);
    // A negative count is taken as 0, which makes the array a scalar holding element 0.
    EXPECT_EQ(qdcSetNumDims(q, -4), 0);
    EXPECT_EQ(qdcShape(q), 0);
    int32_t first = 0;
    EXPECT_EQ(qdcGetLongScalarValue(q, &first), 0);
    EXPECT_EQ(first, 1);
    // One long remains of the six, and it stays in a counted block, unlike a long created as a
    // scalar, which lives in the handle and counts 0.
    EXPECT_EQ(q->bytesMalloced, 4);
}

TEST_F(Functions, DimensionCountsThatCannotBeHeld) {
    QDC* real = own(qdcCreateDoubleScalar(1));
    // The limit itself is 10, so 11 is the first count refused for a real.
    EXPECT_THAT(failureOf(433, [&] { return qdcSetNumDims(real, 11); }),
                Fails(433, "Too many array dimensions given (maximum = 10)"));
    // These kinds allow no dimensions in qdcSetNumDims, so even a single one is too many and the
    // message names a maximum of 0.
    for (QDC* q : {own(qdcCreateObjectScalar()), own(qdcCreateNil()), own(qdcCreateLibraryScalar())})
        EXPECT_THAT(failureOf(433, [&] { return qdcSetNumDims(q, 1); }), Fails(433, "(maximum = 0)"));
    EXPECT_THAT(failureOf(630, [&] { return qdcSetNumDims(nullptr, 1); }), Fails(630, "QDC is nil"));
}

TEST_F(Functions, DimensionSizes) {
    QDC* q = own(qdcCreateDouble1DArray(12, nullptr));
    const int32_t fourByThree[2] = {4, 3};
    qdcSetNumDims(q, 2);
    qdcSetDimSizes(q, fourByThree);
    const int32_t bad[2] = {2, -1};
    // Sizes are stored one after another until the bad one. From 4 by 3, the 2 is taken and the -1
    // refused, which leaves 2 by 3 with 6 elements. The failed call has therefore changed the
    // array, but the descriptor must still be consistent.
    EXPECT_THAT(failureOf(404, [&] { return qdcSetDimSizes(q, bad); }), Fails(404, "Numeric value must be positive"));
    EXPECT_EQ(qdcGetDimSizes(q)[0], 2);
    EXPECT_EQ(qdcGetDimSizes(q)[1], 3);
    EXPECT_EQ(qdcCurNumElements(q), 6);
    EXPECT_EQ(qdcCheck(q), 0);

    QDC* scalar = own(qdcCreateDoubleScalar(1));
    // Sizes need dimensions first; a scalar is refused and not turned into an array.
    EXPECT_THAT(failureOf(999, [&] { return qdcSetDimSizes(scalar, fourByThree); }),
                Fails(999, "num dims not yet defined"));
}

TEST_F(Functions, SizesPastTheLimitEmptyTheArray) {
    const char* words[] = {"a", "b"};
    QDC* q = own(qdcCreateString1DArray(2, words));
    qdcSetNumDims(q, 2);
    // The product is 2,500,000,000, more than an int32 can hold.
    const int32_t huge[2] = {50000, 50000};
    EXPECT_THAT(failureOf(403, [&] { return qdcSetDimSizes(q, huge); }),
                Fails(403, "Int32 value is out of range for number of bytes to allocate. "));
    // The old contents do not survive this failure: sizes, count and block are all reset, and the
    // array can still be checked and freed.
    EXPECT_EQ(qdcGetDimSizes(q)[0], 0);
    EXPECT_EQ(qdcCurNumElements(q), 0);
    EXPECT_EQ(q->bytesMalloced, 0);
    EXPECT_EQ(q->data, nullptr);
    EXPECT_EQ(qdcCheck(q), 0);

    QDC* reals = own(qdcCreateDouble1DArray(1, nullptr));
    qdcSetNumDims(reals, 2);
    // Reals report a limit counted in elements: 2147483647 / 8, rounded down, is 268435455.
    EXPECT_THAT(failureOf(403, [&] { return qdcSetDimSizes(reals, huge); }), Fails(403, "limited to 268435455"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateWaveform(300000000, 0, 1, 1, nullptr); }),
                Fails(403, "limited to 268435455"));
    // A negative count is reported as a sign error, not as one past the limit.
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateLong1DArray(-1, nullptr); }), Fails(404, "positive"));
}

TEST_F(Functions, Mappings) {
    QDC* q = own(qdcCreateDouble1DArray(4, nullptr));
    // An array without a mapping gets the range 1 to 10 for a log scale, since a logarithm cannot
    // start at 0.
    EXPECT_EQ(qdcAtDimPutMapping(q, 1, QDC_LOG), 0);
    EXPECT_EQ(q->vs->mappings[0].lowerLimit, 1.0);
    EXPECT_EQ(q->vs->mappings[0].upperLimit, 10.0);
    QDC* linear = own(qdcCreateDouble1DArray(4, nullptr));
    // Setting a limit on an unmapped array creates the mapping, linear unless chosen otherwise.
    EXPECT_EQ(qdcAtDimPutLowerLimit(linear, 1, -2), 0);
    EXPECT_EQ(linear->vs->mappings[0].type, QDC_LINEAR);
    EXPECT_EQ(qdcAtDimPutUpperLimit(linear, 1, 2), 0);
    // The switch to log replaces the lower limit of -2, which has no logarithm, with 1 and keeps
    // the upper limit of 2.
    EXPECT_EQ(qdcAtDimPutMapping(linear, 1, QDC_LOG), 0);
    EXPECT_EQ(linear->vs->mappings[0].lowerLimit, 1.0);
    EXPECT_EQ(linear->vs->mappings[0].upperLimit, 2.0);

    EXPECT_EQ(qdcMakeMappingsSame(linear, q), 0);
    EXPECT_EQ(linear->vs->mappings[0].upperLimit, 10.0);
    EXPECT_EQ(qdcUnMap(q), 0);
    EXPECT_EQ(q->vs->mappings, nullptr);
    // Making mappings the same also works downwards: q has none now, so linear loses its own.
    EXPECT_EQ(qdcMakeMappingsSame(linear, q), 0);
    EXPECT_EQ(linear->vs->mappings, nullptr);
    EXPECT_EQ(qdcMakeMappingsSame(linear, nullptr), 0);
    // Removing mappings from a value that cannot have one is no error.
    EXPECT_EQ(qdcUnMap(own(qdcCreateDoubleScalar(1))), 0);

    QDC* scalar = own(qdcCreateDoubleScalar(1));
    QDC* matrix = own(qdcCreateDouble1DArray(4, nullptr));
    qdcSetNumDims(matrix, 2);
    EXPECT_THAT(failureOf(999, [&] { return qdcAtDimPutRange(scalar, 1, 0, 1); }),
                Fails(999, "array dims not yet defined"));
    // Dimensions are counted from 1, so for this array of one dimension both 2 and 0 fall outside.
    EXPECT_THAT(failureOf(431, [&] { return qdcAtDimPutMapping(q, 2, QDC_LINEAR); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf(431, [&] { return qdcAtDimPutLowerLimit(q, 0, 1); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf(415, [&] { return qdcMakeMappingsSame(matrix, q); }), Fails(415, "same number of dimensions"));
}

TEST_F(Functions, MappingChangesCopyASharedDescriptorFirst) {
    QDC* q = own(qdcCreateDouble1DArray(4, nullptr));
    VS* shared = q->vs;
    ++shared->refCount;  // a second holder
    EXPECT_EQ(qdcAtDimPutRange(q, 1, 0, 5), 0);
    // The change may not be seen by the other holder. q moves to its own copy and gives up its
    // reference, so the old descriptor goes from 2 holders to 1 and stays unmapped.
    EXPECT_NE(q->vs, shared);
    EXPECT_EQ(shared->mappings, nullptr);
    EXPECT_EQ(shared->refCount, 1);
    // Gives back the reference added by hand, now the last one.
    qdcReleaseDesc(shared);
}

TEST_F(Functions, CoordFieldCounts) {
    QDC* point = own(qdcCreate2DCoordScalar(1, 2));
    VS* shared = point->vs;
    EXPECT_EQ(qdcCoordSetNumCoordDims(point, 3), 0);
    // The handle gets another descriptor instead of an edit in place, so other holders of the 2D
    // one would not see their values change size.
    EXPECT_NE(point->vs, shared);
    double xyz[3];
    EXPECT_EQ(qdcGet3DCoordScalarValue(point, xyz), 0);
    EXPECT_EQ(xyz[0], 1);
    EXPECT_EQ(xyz[1], 2);
    EXPECT_EQ(xyz[2], 0);
    // Three doubles no longer fit into the 16 bytes of the handle, so the value has moved to a
    // block of 3 * 8 bytes.
    EXPECT_EQ(point->bytesMalloced, 24);
    EXPECT_EQ(qdcCheck(point), 0);
    // Asking for the number of fields already present succeeds, as does dropping the third field.
    EXPECT_EQ(qdcCoordSetNumCoordDims(point, 3), 0);
    EXPECT_EQ(qdcCoordSetNumCoordDims(point, 2), 0);
    EXPECT_EQ(qdcCheck(point), 0);

    QDC* coords = own(qdcCreate2DCoord1DArray(4, nullptr));
    EXPECT_EQ(qdcCoordSetNumCoordDims(coords, 4), 0);
    // 4 points of 4 fields of 8 bytes each.
    EXPECT_EQ(coords->vs->numBytesRequired, 128);
    EXPECT_EQ(qdcCheck(coords), 0);

    EXPECT_THAT(failureOf(401, [&] { return qdcCoordSetNumCoordDims(point, 11); }),
                Fails(401, "Value 11 out of bounds (valid range = [2..10])"));
    EXPECT_THAT(failureOf(630, [&] { return qdcCoordSetNumCoordDims(own(qdcCreateDoubleScalar(0)), 3); }),
                Fails(630, "QDC argument not a coord"));
    // The range of 2 to 10 fields holds at creation too, not only when the count is changed.
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateCoordScalar(1, nullptr); }),
                Fails(401, "Value 1 out of bounds"));
}

TEST_F(Functions, EnumerationPairs) {
    QDC* e = own(qdcCreateEnumScalar(2));
    // The ordinals are 0, 10, 20 and so on, so that an ordinal cannot be mistaken for an index.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(qdcEnumAddEnumPair(e, ("p" + std::to_string(i)).c_str(), 10 * i), 0);
    EXPECT_EQ(e->vs->curNumPairs, 9);
    // The ninth pair no longer fits into the first 8 places, and the room doubles to 16.
    EXPECT_EQ(e->vs->capacity, 16);
    // A null text is passed over without an error, so the next pair still lands at index 9.
    EXPECT_EQ(qdcEnumAddEnumPair(e, nullptr, 5), 0);
    EXPECT_EQ(qdcEnumAddStr(e, "p9"), 0);
    // A text added without an ordinal takes its index as one, here 9, and not the next step after
    // 80.
    EXPECT_EQ(e->vs->ordinals[9], 9);

    // Selects by ordinal, not by index: 30 belongs to index 3.
    EXPECT_EQ(qdcSetEnumScalar(e, 30), 0);
    EXPECT_EQ(qdcGetEnumOrdinal(e), 30);
    EXPECT_STREQ(qdcGetEnumString(e), "p3");
    EXPECT_EQ(qdcEnumIndexOfStr(e, "p3"), 3);
    // The search minds upper and lower case, and answers -1 without an error when nothing matches.
    EXPECT_EQ(qdcEnumIndexOfStr(e, "P3"), -1);

    // Deleting a text that is not there succeeds and changes nothing.
    EXPECT_EQ(qdcEnumDeleteEnumPairWithStr(e, "absent"), 0);
    EXPECT_EQ(e->vs->curNumPairs, 10);
    EXPECT_EQ(qdcEnumDeleteEnumPairWithStr(e, "p0"), 0);
    EXPECT_EQ(qdcEnumDeleteEnumPairWithOrdinal(e, 10), 0);
    EXPECT_EQ(e->vs->curNumPairs, 8);
    // The pairs behind a deleted one move down. With p0 and p1 gone, index 3, which meant p3, now
    // means p5.
    EXPECT_STREQ(e->vs->strings[0], "p2");
    // The selected index stays where it was.
    EXPECT_STREQ(qdcGetEnumString(e), "p5");
    // Eight pairs are left, so 7 is the last index; once it is deleted the same index is out of
    // range below.
    EXPECT_EQ(qdcEnumDeletePairAt(e, 7), 0);
    EXPECT_EQ(qdcCheck(e), 0);

    EXPECT_THAT(failureOf(405, [&] { return qdcSetEnumScalar(e, 12345); }), Fails(405, "Ordinal value was not found"));
    EXPECT_THAT(failureOf(401, [&] { return qdcEnumDeletePairAt(e, 7); }), Fails(401, "out of range"));
    EXPECT_THAT(failureOf(630, [&] { return qdcEnumAddEnumPair(own(qdcCreateLongScalar(1)), "x", 1); }),
                Fails(630, "QDC is not of type QEL_ENUM"));

    QDC* empty = own(qdcCreateEnumScalar(0));
    // An enum without pairs has no pair at its selected index; reading it gives 0 and null instead
    // of a failure.
    EXPECT_EQ(qdcGetEnumOrdinal(empty), 0);
    EXPECT_EQ(qdcGetEnumString(empty), nullptr);
}

TEST_F(Functions, WaveformsAndSpectraCarryTheirMapping) {
    const double samples[3] = {1, 2, 3};
    QDC* w = own(qdcCreateWaveform(3, 0, 0.5, QDC_LINEAR, samples));
    int32_t n, type;
    double lower, upper;
    EXPECT_EQ(qdcGetWaveform(w, &n, &lower, &upper, &type)[2], 3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(upper, 0.5);
    EXPECT_EQ(w->bytesMalloced, 24);
    EXPECT_EQ(qdcCheck(w), 0);
    // A waveform cannot go below one dimension, whereas an ordinary array may become a scalar.
    EXPECT_EQ(qdcMinNumDims(w->vs), 1);
    // No samples are needed: an empty spectrum still carries its range and mapping type.
    QDC* s = own(qdcCreateSpectrum(0, 0, 1, QDC_LOG, nullptr));
    qdcGetSpectrum(s, &n, &lower, &upper, &type);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(type, QDC_LOG);
}

TEST_F(Functions, Printing) {
    const double xyz[3] = {1, 2.5, 3};
    QDC* e = own(qdcCreateEnumScalar(0));
    qdcEnumAddEnumPair(e, "on", 7);
    QDC* a = own(qdcCreateShortScalar(5));
    QDC* t = own(qdcCreateStringScalar("hi"));
    QDC* values[] = {a, t};
    const char* names[] = {"n", "t"};
    const int32_t twelve[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Case {
        QDC* qdc;
        const char* printed;
    } cases[] = {
        {a, "  value = 5\n"},
        {own(qdcCreateDoubleScalar(2.5)), "  value = 2.5\n"},
        {own(qdcCreateComplexScalar(1, -2)), "  value = (1, -2)\n"},
        {own(qdcCreatePComplexScalar(1, 0.5)), "  value = (1, @0.5)\n"},
        {own(qdcCreateCoordScalar(3, xyz)), "  value = (1, 2.5, 3)\n"},
        {e, "  value = 0, string = 'on', ordinal value = 7\n"},
        {own(qdcCreateRecord(2, values, names)),
         "  \n  Field 'n' at offset = 0 value = 5\n  Field 't' at offset = 8 value = 'hi'\n"},
        {own(qdcCreateLong1DArray(12, twelve)), "  value[9] = 9\n"},
        {own(qdcCreateStringScalar(nullptr)), "  value = ''\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        qdcPrint(c.qdc);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The description of the descriptor is printed as well, so only the part with the value is
        // compared.
        EXPECT_THAT(out, HasSubstr(c.printed));
    }
    ::testing::internal::CaptureStdout();
    // Row 7 is the array of twelve longs; 12 * 4 gives the 48 bytes expected in its heading.
    qdcPrint(cases[7].qdc);
    const std::string array = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(array, ::testing::StartsWith("QEL_ARRAY, qelType enum = 13, numBytesRequired = 48, refCount = 1\n"
                                             "  QEL_LONG, qelType enum = 2, numBytesRequired = 4"));
    EXPECT_THAT(array, HasSubstr("  numDims = 1, curNumElements = 12\n  dimSizes[0] = 12, dimOffsets[0] = 1\n"));
    // Printing stops after ten elements: index 9 appears in the table above, index 10 must not.
    EXPECT_EQ(array.find("value[10]"), std::string::npos);
    ::testing::internal::CaptureStdout();
    qdcPrint(nullptr);
    qdcPrintDesc(nullptr, 0);
    // The two calls together print a single line, so one of them stays silent on null.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "nil VS\n");
}

}  // namespace
}  // namespace qel
