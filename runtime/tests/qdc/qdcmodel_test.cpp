/*
 * Works on the descriptors beneath the handles: how they are shared, copied, released and laid
 * out, where they hold texts, and what qdcCheck says when one is damaged. Tests often set
 * descriptor fields by hand and then call the function that derives or checks the rest, so exact
 * offsets, strides and byte counts matter here. Descriptors fetched directly carry a reference
 * that the test must release or hand over, while handles go through own and are freed at teardown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcenum.h"
#include "runtime/qdchandle.h"
#include "runtime/qdclayout.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/sctext.h"
#include "runtime/tests/qdc/qdcexpect.h"
#include "runtime/tests/qdc/qdcfixture.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Model : public QdcTest {
protected:
    // Frees the values once the record is built, because the record holds copies. Callers can
    // therefore create values in the argument list, but must not pass one that is also owned by
    // the fixture.
    QDC* record(std::vector<QDC*> values, std::vector<const char*> names) {
        QDC* r = own(qdcCreateRecord(static_cast<int16_t>(values.size()), values.data(), names.data()));
        for (QDC* v : values) qdcFree(v);
        return r;
    }
    static std::vector<int32_t> offsets(const QDC* r) {
        std::vector<int32_t> all;
        for (int i = 0; i < r->vs->curNumPairs; ++i) all.push_back(r->vs->fields[i].offset);
        return all;
    }
};

TEST_F(Model, ScalarDescriptorsAreSharedTheRestCopied) {
    VS* real = qdcRealDesc();
    // Counted with the reference that qdcRealDesc has just handed out; both it and the one from
    // copying are released below.
    const int32_t holders = real->refCount;
    VS* same = qdcCopyDesc(real);
    EXPECT_EQ(same, real);
    EXPECT_EQ(real->refCount, holders + 1);
    qdcReleaseDesc(same);
    qdcReleaseDesc(real);

    QDC* e = own(qdcCreateEnumScalar(0));
    qdcEnumAddEnumPair(e, "one", 1);
    VS* enumCopy = qdcCopyDesc(e->vs);
    // Enum texts belong to one descriptor, so the copy has its own and either can be released
    // first.
    EXPECT_NE(enumCopy->strings[0], e->vs->strings[0]);
    EXPECT_STREQ(enumCopy->strings[0], "one");
    EXPECT_EQ(enumCopy->capacity, 8);
    qdcReleaseDesc(enumCopy);

    QDC* r = record({qdcCreateStringScalar("t"), qdcCreate3DCoordScalar(1, 2, 3)}, {"text", "point"});
    VS* recordCopy = qdcCopyDesc(r->vs);
    EXPECT_NE(recordCopy->fields[0].name, r->vs->fields[0].name);
    EXPECT_EQ(recordCopy->fields[0].vs, r->vs->fields[0].vs);  // Text: shared
    EXPECT_NE(recordCopy->fields[1].vs, r->vs->fields[1].vs);  // Coord: its own
    // The text before it is a pointer of 8 bytes, so the point starts at 8, in the copy as in the
    // source.
    EXPECT_EQ(recordCopy->fields[1].offset, 8);
    qdcReleaseDesc(recordCopy);

    QDC* a = own(qdcCreateDouble1DArray(3, nullptr));
    qdcAtDimPutRange(a, 1, 0, 1);
    VS* arrayCopy = qdcCopyDesc(a->vs);
    EXPECT_NE(arrayCopy->dimSizes, a->vs->dimSizes);
    EXPECT_NE(arrayCopy->mappings, a->vs->mappings);
    EXPECT_EQ(arrayCopy->mappings[0].upperLimit, 1);
    // The array's sizes and mappings are duplicated, but its element is a shared scalar descriptor
    // and is only referenced.
    EXPECT_EQ(arrayCopy->element, a->vs->element);
    qdcReleaseDesc(arrayCopy);

    VS* strange = qdcNewDesc();
    // A kind the copying code does not know must fail instead of giving a half-filled descriptor.
    strange->kind = 42;
    EXPECT_THAT(failureOf<VS*>(nullptr, [&] { return qdcCopyDesc(strange); }), Fails(999, "unknown type"));
    qdcReleaseDesc(strange);
}

TEST_F(Model, ReleasingTooOftenIsRefused) {
    VS* desc = qdcCoordDesc(3);
    // A coord descriptor fetched this way starts with one holder, so this makes 2, the first
    // release leaves 1 and the second ends it.
    ++desc->refCount;
    qdcReleaseDesc(desc);
    EXPECT_EQ(desc->refCount, 1);
    qdcReleaseDesc(desc);
    qdcReleaseDesc(nullptr);

    VS* shared = qdcInt16Desc();
    const int32_t holders = shared->refCount;
    // The count includes a holder besides the test, so releasing it this often must hit the
    // refusal. The closure returns 1 itself because a release gives nothing to compare.
    EXPECT_THAT(failureOf(1, [&] {
                    for (int i = 0; i < holders; ++i) qdcReleaseDesc(shared);
                    return 1;
                }),
                Fails(999, "refCount invalid!"));
    // Restores the count, since this descriptor is shared with other tests and the loop ends at a
    // different point in the raising build.
    shared->refCount = holders;
    EXPECT_EQ(own(qdcCreateShortScalar(1))->vs, shared);
    qdcReleaseDesc(shared);
}

TEST_F(Model, KindsNamesAndDimensionLimits) {
    QDC* floats = own(qdcCreateFloatScalar(1));
    QDC* floatArray = own(qdcCopy(floats));
    qdcSetNumDims(floatArray, 1);
    QDC* coordArray = own(qdcCreate2DCoord1DArray(1, nullptr));
    QDC* shorts = own(qdcCreateShortScalar(1));
    qdcSetNumDims(shorts, 1);
    struct Case {
        QDC* qdc;
        const char* name;
        int16_t most;
        int kind;
    } cases[] = {
        {floats, "Float", 10, QEL_FLOAT},
        {floatArray, "Float", 0, QEL_FLOAT},
        {shorts, "Int16", 10, QEL_SHORT},
        {coordArray, "Coord", 1, QEL_COORD},
        {own(qdcCreateEnumScalar(0)), "Enum", 0, QEL_ENUM},
        {record({qdcCreateLongScalar(1)}, {"a"}), "Record", 1, QEL_RECORD},
        {own(qdcCreateWaveform(1, 0, 1, 1, nullptr)), "Waveform", 1, QEL_WAVEFORM},
        {own(qdcCreateSpectrum(1, 0, 1, 1, nullptr)), "Spectrum", 1, QEL_SPECTRUM},
        {own(qdcCreateObjectScalar()), "Object", 10, QEL_OBJECT},
        {own(qdcCreateLibraryScalar()), "Library", 10, QEL_LIBRARY},
    };
    for (const Case& c : cases) {
        // Ordinary arrays answer with the name and kind of their element, so the array of shorts
        // is still Int16.
        EXPECT_STREQ(qdcTypeName(c.qdc->vs), c.name);
        // Object and Library answer 10 here, yet qdcSetNumDims refuses them with a maximum of 0,
        // so this number alone does not decide.
        EXPECT_EQ(qdcMaxNumDims(c.qdc->vs), c.most) << c.name;
        EXPECT_EQ(qdcDescKind(c.qdc->vs), c.kind) << c.name;
    }
    for (QDC* q : {own(qdcCreateNil()), own(qdcCreateNoPing())})
        EXPECT_THAT(failureOf<const char*>(nullptr, [&] { return qdcTypeName(q->vs); }), Fails(999, "unknown data type"));
    // A float asks for 8 byte alignment although it is 4 bytes wide; this is what puts it at 8
    // after a short in the record layout.
    EXPECT_TRUE(qdcNeedsAlign8(floats->vs));
    EXPECT_FALSE(qdcNeedsAlign8(shorts->vs));
    EXPECT_TRUE(qdcIsNumeric(coordArray->vs));
    EXPECT_FALSE(qdcIsNumeric(own(qdcCreateStringScalar(""))->vs));
}

TEST_F(Model, RecordLayout) {
    struct Case {
        std::function<std::vector<QDC*>()> values;
        // A long only needs a multiple of 4, so it follows a short at 4, whereas a float goes to 8
        // and an enum may follow it at 12.
        std::vector<int32_t> offsets;
        // The total is rounded up to a multiple of 8. A short, three longs and a short end at 16 +
        // 2 = 18, which gives 24.
        int32_t size;
    } cases[] = {
        {[] { return std::vector<QDC*>{qdcCreateShortScalar(1), qdcCreateDoubleScalar(2), qdcCreateStringScalar("c")}; },
         {0, 8, 16}, 24},
        {[] { return std::vector<QDC*>{qdcCreateShortScalar(1), qdcCreateShortScalar(2)}; }, {0, 2}, 8},
        {[] { return std::vector<QDC*>{qdcCreateShortScalar(1), qdcCreateLongScalar(2)}; }, {0, 4}, 8},
        // Text fields are pointers: aligned to 8 on this platform.
        {[] { return std::vector<QDC*>{qdcCreateLongScalar(1), qdcCreateStringScalar("t")}; }, {0, 8}, 16},
        {[] { return std::vector<QDC*>{qdcCreateShortScalar(1), qdcCreateFloatScalar(2), qdcCreateEnumScalar(0)}; },
         {0, 8, 12}, 16},
        {[] { return std::vector<QDC*>{qdcCreateShortScalar(1), qdcCreateLong1DArray(3, nullptr),
                                       qdcCreateShortScalar(1)}; },
         {0, 4, 16}, 24},
    };
    for (const Case& c : cases) {
        const std::vector<QDC*> values = c.values();
        std::vector<const char*> names = {"a", "b", "c"};
        QDC* r = record(values, std::vector<const char*>(names.begin(), names.begin() + values.size()));
        EXPECT_EQ(offsets(r), c.offsets);
        EXPECT_EQ(r->vs->numBytesRequired, c.size);
        EXPECT_EQ(qdcCheck(r), 0);
    }
    QDC* inner = record({qdcCreateShortScalar(1)}, {"x"});
    // The copy is needed because record frees its values, while inner stays with the fixture.
    QDC* outer = record({qdcCreateShortScalar(1), qdcCopy(inner)}, {"a", "inner"});
    EXPECT_EQ(offsets(outer), (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(outer->vs->numBytesRequired, 16);
}

TEST_F(Model, ArrayLayout) {
    QDC* q = own(qdcCreateLong1DArray(0, nullptr));
    qdcSetNumDims(q, 3);
    const int32_t sizes[3] = {2, 3, 4};
    qdcSetDimSizes(q, sizes);
    // Each stride is the product of the sizes after it: 3 * 4, then 4, then 1. With 24 longs the
    // array takes 96 bytes.
    EXPECT_THAT(std::vector<int32_t>(q->vs->dimOffsets, q->vs->dimOffsets + 3), ElementsAre(12, 4, 1));
    EXPECT_EQ(q->vs->numBytesRequired, 96);

    VS* reals = qdcNewArrayDesc(QEL_ARRAY, 2, qdcRealDesc());
    reals->dimSizes[0] = 50000;
    reals->dimSizes[1] = 50000;
    EXPECT_FALSE(qdcComputeLayout(reals));
    // The failed layout clears the sizes, so the descriptor is left as an empty array and not with
    // numbers that do not match.
    EXPECT_EQ(reals->dimSizes[0], 0);
    EXPECT_EQ(reals->curNumElements, 0);
    // A zero size does not hide strides past the limit.
    reals->dimSizes[0] = 0;
    reals->dimSizes[1] = 2147483647;
    EXPECT_FALSE(qdcComputeLayout(reals));
    qdcReleaseDesc(reals);

    VS* texts = qdcNewArrayDesc(QEL_ARRAY, 1, qdcTextDesc());
    texts->dimSizes[0] = 4;
    EXPECT_TRUE(qdcComputeLayout(texts));
    // The flag follows from the element: texts are pointers to further memory, so freeing has to
    // visit them.
    EXPECT_EQ(texts->hasIndirect, 1);
    EXPECT_EQ(texts->numBytesRequired, 32);
    qdcReleaseDesc(texts);
}

TEST_F(Model, FreeingAValueHeldInItsHandleFreesItsTexts) {
    // Two texts fit in the handle itself; the sanitizer build reports them if they leak.
    VS* pair = qdcNewArrayDesc(QEL_ARRAY, 1, qdcTextDesc());
    pair->dimSizes[0] = 2;
    ASSERT_TRUE(qdcComputeLayout(pair));
    // Gives up the owner returned by qdcNewValue, so the test has to free the handle itself.
    QDC* q = qdcNewValue(pair).release();
    ASSERT_TRUE(qdcIsInline(q));
    qdcStoreText(q->data, sc_strdup("left"));
    // The second pointer lies 8 bytes in. Both fill the 16 bytes of the handle, so there is no
    // block whose size could tell that texts must be freed.
    qdcStoreText(qdcBytes(q->data) + 8, sc_strdup("right"));
    EXPECT_EQ(qdcFree(q), nullptr);
}

TEST_F(Model, GrowingTheBlockKeepsTheValueAndZeroFills) {
    QDC* q = own(qdcCreateComplexScalar(1, 2));
    qdcSetNumDims(q, 1);
    EXPECT_NE(qdcResizeData(q, 0, 8), nullptr);
    // Only 8 bytes were asked for, but the complex value still waiting in the array needs 16, and
    // both its parts must survive.
    EXPECT_EQ(q->bytesMalloced, 16);
    EXPECT_EQ(static_cast<double*>(q->data)[1], 2);
    EXPECT_NE(qdcResizeData(q, 16, 64), nullptr);
    EXPECT_EQ(static_cast<double*>(q->data)[0], 1);
    // Growing from 16 to 64 bytes makes room for eight doubles; those after the kept pair must
    // read as 0.
    EXPECT_EQ(static_cast<double*>(q->data)[7], 0);
}

TEST_F(Model, TextGroupsOfNestedValues) {
    QDC* names = own(qdcCreateString1DArray(2, std::vector<const char*>{"a", "b"}.data()));
    QDC* values[] = {own(qdcCreateLong1DArray(2, nullptr)), names};
    const char* fieldNames[] = {"n", "name"};
    // Each input array supplies one field of both records: a long at 0 and a text at 8, so a
    // record takes 16 bytes.
    QDC* records = own(qdcCreateRecordArray(2, values, fieldNames));
    EXPECT_EQ(records->vs->element->numBytesRequired, 16);
    // The texts lie at 8 and at 16 + 8 = 24 with a long between them, so they form two groups.
    // Neighbouring texts, as in names, form one.
    EXPECT_EQ(qdcTextGroups(records->vs), 2);
    ::testing::internal::CaptureStdout();
    // Takes no argument: it prints the groups found by the latest qdcTextGroups call, so the order
    // of the calls matters.
    qdcPrintTextGroups();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Group 0: 1 element at offset: 8\nGroup 1: 1 element at offset: 24\n");
    EXPECT_EQ(qdcTextGroups(names->vs), 1);
    ::testing::internal::CaptureStdout();
    qdcPrintTextGroups();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Group 0: 2 elements starting at offset: 0\n");
    EXPECT_TRUE(qdcHasTextGroups(records->vs));
    EXPECT_FALSE(qdcHasTextGroups(values[0]->vs));
    qdcFreeTextGroups();
    // The groups are worked out again after they were freed.
    EXPECT_EQ(qdcTextGroups(names->vs), 1);

    QDC* sized = own(qdcCreateString1DArray(2, std::vector<const char*>{"a", "twenty characters..."}.data()));
    EXPECT_EQ(qdcTextBytes(sized->vs, sized->data), 16 + 32);
}

TEST_F(Model, FreeingElementTexts) {
    QDC* q = own(qdcCreateString1DArray(4, std::vector<const char*>{"a", "b", "c", "d"}.data()));
    // The last two arguments are the first and the last element, both included: 1 and 2 clear b
    // and c. The later call with 3 and 2 is an empty range and leaves d alone.
    qdcFreeElementTexts(q->vs, q->data, 1, 2);
    EXPECT_THAT(texts(q), ElementsAre("a", "<nil>", "<nil>", "d"));
    qdcFreeElementTexts(q->vs, q->data, 3, 2);
    EXPECT_THAT(texts(q), ElementsAre("a", "<nil>", "<nil>", "d"));
    const int32_t two = 2;
    qdcSetDimSizes(q, &two);
    EXPECT_EQ(qdcLoadText(static_cast<char*>(q->data) + 8), nullptr);
    // Shrinking to two elements keeps the block of 32 bytes. The slot at 24, where d was, must
    // therefore be null, or a later growth would bring back a freed text.
    EXPECT_EQ(q->bytesMalloced, 32);
    EXPECT_EQ(qdcLoadText(static_cast<char*>(q->data) + 24), nullptr);
}

TEST_F(Model, ConsistencyCheckFindings) {
    struct Case {
        const char* finding;
        // Each builder damages one thing in a valid container. It runs outside failureOf, so
        // building must not fail itself, and teardown must still be able to free the result.
        std::function<QDC*()> broken;
    } cases[] = {
        {"Waveform mapping does not start at 0.0", [&] { return own(qdcCreateWaveform(2, 0.5, 1, 1, nullptr)); }},
        {"hasIndirect flag is not set, it should be",
         [&] {
             QDC* q = own(qdcCreateString1DArray(1, nullptr));
             // The only text is null, so nothing is lost when the array is freed with its flag
             // cleared.
             q->vs->hasIndirect = 0;
             return q;
         }},
        {"hasIndirect flag is set, it should not be",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(1, nullptr));
             q->vs->hasIndirect = 1;
             return q;
         }},
        {"coord numCoordDims invalid",
         [&] {
             QDC* q = own(qdcCreate3DCoordScalar(0, 0, 0));
             q->vs->numCoordDims = 11;
             return q;
         }},
        {"enum curNumPairs invalid",
         [&] {
             QDC* q = own(qdcCreateEnumScalar(0));
             q->vs->curNumPairs = -1;
             return q;
         }},
        {"name for field number '1' is invalid",
         [&] {
             QDC* q = record({qdcCreateLongScalar(1), qdcCreateLongScalar(2)}, {"a", "b"});
             q->vs->fields[1].name[0] = '\0';
             return q;
         }},
        {"offset for field: b is invalid",
         [&] {
             QDC* q = record({qdcCreateLongScalar(1), qdcCreateLongScalar(2)}, {"a", "b"});
             q->vs->fields[1].offset = 2;
             return q;
         }},
        {"numBytesRequired = 4, not a multiple of 8",
         [&] {
             QDC* q = record({qdcCreateLongScalar(1), qdcCreateLongScalar(2)}, {"a", "b"});
             q->vs->numBytesRequired = 4;
             return q;
         }},
        {"dimSizes and curNumElements not in sync",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             q->vs->curNumElements = 3;
             return q;
         }},
        {"dimOffset invalid",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             // In an array of one dimension neighbouring elements are one apart, so the stride
             // must be 1.
             q->vs->dimOffsets[0] = 2;
             return q;
         }},
        {"numBytesRequired and numElem*elemSize not in sync",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             // Four longs need 16 bytes, so 12 disagrees with the element count.
             q->vs->numBytesRequired = 12;
             return q;
         }},
        {"unknown mapping type",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             // The setter stores an unknown type without complaint; only the check reports it.
             qdcAtDimPutMapping(q, 1, 3);
             return q;
         }},
        {"mapping start value looks bad",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             qdcAtDimPutRange(q, 1, std::nan(""), 1);
             return q;
         }},
        {"mapping end value looks bad",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(4, nullptr));
             // The value is not zero but far too small for a real range end, which the check
             // treats as a damaged number.
             qdcAtDimPutRange(q, 1, 0, 1e-101);
             return q;
         }},
        {"bytes malloced (16) != bytes req (32)",
         [&] {
             QDC* q = own(qdcCreateLong1DArray(8, nullptr));
             q->bytesMalloced = 16;
             return q;
         }},
    };
    for (const Case& c : cases) {
        QDC* q = c.broken();
        EXPECT_THAT(failureOf(999, [&] { return qdcCheck(q); }), Fails(999, c.finding));
    }
}

TEST_F(Model, AllocatedSize) {
    QDC* real = own(qdcCreateDoubleScalar(1));
    EXPECT_EQ(qdcAllocatedSize(real), 56);
    EXPECT_EQ(qdcAllocatedSize(own(qdcCreateStringScalar("abc"))), 16 + 40);
    EXPECT_EQ(qdcAllocatedSize(own(qdcCreateObjectScalar())), 60);
    QDC* words = own(qdcCreateString1DArray(2, std::vector<const char*>{"a", "b"}.data()));
    EXPECT_EQ(qdcAllocatedSize(words), 24 + 2 * 16);
    EXPECT_EQ(qdcAllocatedSize(own(qdcCreateLong1DArray(0, nullptr))), 40);
    real->refCount = 2;
    // A value with several holders counts as 0.
    EXPECT_EQ(qdcAllocatedSize(real), 0);
    // Teardown frees this handle once, so a count left at 2 would keep it alive.
    real->refCount = 1;
}

}  // namespace
}  // namespace qel
