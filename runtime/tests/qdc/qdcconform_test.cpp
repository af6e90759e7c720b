/*
 * Checks how QDC values are compared, reshaped after a model and indexed. Comparisons look at the
 * vs part of two values at a chosen level, while calls that change a shape or a mapping take the
 * QDC itself. Dimensions are counted from 1, element indices from 0. In failureOf the first
 * argument goes with the kind of call: the error number for calls that answer a status, and false,
 * zero or null for those that answer a value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcenum.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/tests/qdc/qdcexpect.h"
#include "runtime/tests/qdc/qdcfixture.h"

namespace qel {
namespace {

using ::testing::ElementsAre;

class Conform : public QdcTest {
protected:
    QDC* realArray(int32_t n) { return own(qdcCreateDouble1DArray(n, nullptr)); }
    // Makes a flat array first and then declares it two-dimensional, so the element count already
    // equals rows times columns. The number of dimensions is set before the sizes, because
    // qdcSetDimSizes is given no count of its own.
    QDC* matrix(int32_t rows, int32_t columns) {
        QDC* q = realArray(rows * columns);
        const int32_t sizes[2] = {rows, columns};
        qdcSetNumDims(q, 2);
        qdcSetDimSizes(q, sizes);
        return q;
    }
};

TEST_F(Conform, Levels) {
    QDC* three = realArray(3);
    QDC* four = realArray(4);
    EXPECT_TRUE(qdcConforms(three->vs, four->vs, QDC_SAME_DIMS));
    // Both have one dimension, which satisfies the level before, but 3 elements are not 4.
    EXPECT_FALSE(qdcConforms(three->vs, four->vs, QDC_SAME_SIZES));
    QDC* otherThree = realArray(3);
    qdcAtDimPutRange(otherThree, 1, 0, 1);
    qdcAtDimPutRange(three, 1, 0, 2);
    EXPECT_TRUE(qdcConforms(three->vs, otherThree->vs, QDC_SAME_SIZES));
    EXPECT_FALSE(qdcConforms(three->vs, otherThree->vs, QDC_SAME_MAPPINGS));
    // The waveform brings the same linear range from 0 to 2 that was just given to three, so the
    // two agree up to their mappings and differ only in kind.
    QDC* wave = own(qdcCreateWaveform(3, 0, 2, QDC_LINEAR, nullptr));
    EXPECT_TRUE(qdcConforms(three->vs, wave->vs, QDC_SAME_MAPPINGS));
    EXPECT_FALSE(qdcConforms(three->vs, wave->vs, QDC_SAME_KIND));
    // Three elements on both sides are not enough: one dimension is compared with two.
    EXPECT_FALSE(qdcConforms(three->vs, matrix(3, 1)->vs, QDC_SAME_DIMS));
    EXPECT_FALSE(qdcConforms(three->vs, nullptr, QDC_SAME_DIMS));
    // A value conforms to itself whatever the level, even an unknown one such as 9. With two
    // different values an unknown level raises 999.
    EXPECT_TRUE(qdcConforms(three->vs, three->vs, 9));
    EXPECT_THAT(failureOf(false, [&] { return qdcConforms(three->vs, four->vs, 5); }),
                Fails(999, "do not recognize constraint level "));
}

TEST_F(Conform, Subtypes) {
    QDC* p2 = own(qdcCreate2DCoordScalar(0, 0));
    QDC* p3 = own(qdcCreate3DCoordScalar(0, 0, 0));
    EXPECT_FALSE(qdcSameSubtype(p2->vs, p3->vs));
    // The general creator with 3 coordinates gives the same subtype as the 3D one, so the number
    // of coordinates decides and not the way the value was made.
    EXPECT_TRUE(qdcSameSubtype(p3->vs, own(qdcCreateCoordScalar(3, nullptr))->vs));
    QDC* e1 = own(qdcCreateEnumScalar(0));
    QDC* e2 = own(qdcCreateEnumScalar(0));
    for (QDC* e : {e1, e2}) qdcEnumAddEnumPair(e, "on", 1);
    EXPECT_TRUE(qdcSameSubtype(e1->vs, e2->vs));
    // The added pairs have equal values but names that differ in case, which is enough to make the
    // subtypes differ.
    qdcEnumAddEnumPair(e1, "off", 0);
    qdcEnumAddEnumPair(e2, "OFF", 0);
    EXPECT_FALSE(qdcSameSubtype(e1->vs, e2->vs));
    // A differing subtype already fails the lowest level, before sizes or mappings matter.
    EXPECT_FALSE(qdcConforms(e1->vs, e2->vs, QDC_SAME_DIMS));
}

TEST_F(Conform, Mappings) {
    QDC* a = realArray(2);
    QDC* b = realArray(2);
    EXPECT_TRUE(qdcSameMappings(a->vs, b->vs));
    qdcAtDimPutRange(a, 1, 1, 2);
    // Limits are compared with a tolerance: 1 and 1 + 1e-9 count as equal, 1 and 1.5 do not.
    qdcAtDimPutRange(b, 1, 1 + 1e-9, 2);
    EXPECT_TRUE(qdcSameMappings(a->vs, b->vs));
    qdcAtDimPutRange(b, 1, 1.5, 2);
    EXPECT_FALSE(qdcSameMappings(a->vs, b->vs));
    // A dimension mapped on one side only is not compared.
    qdcAtDimPutRange(b, 1, 0, 0);
    EXPECT_TRUE(qdcSameMappings(a->vs, b->vs));
    EXPECT_TRUE(qdcIsMapped(a->vs));
    // A range from 0 to 0 counts as no mapping, which is how the mapping of b was taken away
    // above.
    EXPECT_FALSE(qdcIsMapped(b->vs));
    qdcAtDimPutRange(b, 1, 1, 2);
    // The ranges now agree again at 1 to 2, so only the mapping type can make the comparison fail.
    qdcAtDimPutMapping(b, 1, QDC_LOG);
    EXPECT_FALSE(qdcSameMappings(a->vs, b->vs));

    EXPECT_EQ(qdcMappingTypeAtDim(realArray(2), 1), 0);
    EXPECT_EQ(qdcLowerLimitAtDim(a, 1), 1);
    EXPECT_EQ(qdcUpperLimitAtDim(a, 1), 2);
    EXPECT_THAT(std::vector<double>(qdcRangeAtDim(a, 1), qdcRangeAtDim(a, 1) + 2), ElementsAre(1, 2));
    // The range of an unmapped dimension can still be read, and its upper limit is 0.
    EXPECT_EQ(qdcRangeAtDim(realArray(1), 1)[1], 0);
    EXPECT_THAT(failureOf(0.0, [&] { return qdcUpperLimitAtDim(a, 2); }), Fails(431, "array index"));
    QDC* scalar = own(qdcCreateDoubleScalar(1));
    // A scalar has no dimensions at all, which is a different error from a dimension number beyond
    // the last one.
    EXPECT_THAT(failureOf<QdcMapping*>(nullptr, [&] { return qdcMappingAt(scalar, 1); }),
                Fails(999, "array dims not yet defined"));
    QDC* m = matrix(2, 2);
    // Asking for a mapping on a matrix that was given none answers a blank one of type 0, and the
    // mappings pointer is set afterwards.
    EXPECT_EQ(qdcMappingAt(m, 2)->type, 0);
    EXPECT_NE(m->vs->mappings, nullptr);
}

TEST_F(Conform, TransposingMappings) {
    QDC* m = matrix(2, 3);
    qdcAtDimPutRange(m, 1, 0, 1);
    qdcAtDimPutRange(m, 2, 10, 100);
    qdcAtDimPutMapping(m, 2, QDC_LOG);
    // Swaps the two mappings whole, type and limits together: the logarithmic 10 to 100 moves to
    // dimension 1, and 0 to 1 moves to dimension 2. The sizes may differ, as 2 and 3 do here, but
    // there have to be two dimensions.
    EXPECT_EQ(qdcTransposeMappings(m), 0);
    EXPECT_EQ(qdcMappingTypeAtDim(m, 1), QDC_LOG);
    EXPECT_EQ(qdcLowerLimitAtDim(m, 1), 10);
    EXPECT_EQ(qdcUpperLimitAtDim(m, 2), 1);
    EXPECT_EQ(qdcMappingTypeAtDim(m, 2), QDC_LINEAR);
    // Having no mappings to swap is a success, not an error.
    EXPECT_EQ(qdcTransposeMappings(matrix(2, 2)), 0);
    EXPECT_THAT(failureOf(420, [&] { return qdcTransposeMappings(realArray(2)); }), Fails(420, "square matrix"));
}

TEST_F(Conform, ConformingToAModel) {
    QDC* model = matrix(2, 3);
    qdcAtDimPutRange(model, 2, 0, 5);
    QDC* q = own(qdcCreateDoubleScalar(7));
    EXPECT_EQ(qdcConformTo(q, model), 0);
    EXPECT_EQ(qdcGetNumDims(q), 2);
    // The scalar grows to 2 * 3 = 6 elements, and its old value 7 stays in the first.
    EXPECT_EQ(qdcCurNumElements(q), 6);
    EXPECT_EQ(reals(q)[0], 7);
    EXPECT_TRUE(qdcConforms(q->vs, model->vs, QDC_SAME_MAPPINGS));
    QDC* unmapped = realArray(4);
    EXPECT_EQ(qdcConformTo(q, unmapped), 0);
    // A model without mappings also removes those that q took from the model before.
    EXPECT_EQ(q->vs->mappings, nullptr);
    EXPECT_EQ(qdcCurNumElements(q), 4);
    EXPECT_EQ(qdcConformTo(q, own(qdcCreateDoubleScalar(0))), 0);
    EXPECT_EQ(qdcGetNumDims(q), 0);
    // A null model is accepted and answers 0.
    EXPECT_EQ(qdcConformTo(q, nullptr), 0);
    EXPECT_EQ(qdcCheck(q), 0);
}

TEST_F(Conform, DimensionSizesAndIndices) {
    QDC* m = matrix(3, 4);
    EXPECT_EQ(qdcDimSize(m->vs, 2), 4);
    // Dimension 0 of a scalar is allowed and has size 1; dimension 1 is an error.
    EXPECT_EQ(qdcDimSize(own(qdcCreateDoubleScalar(0))->vs, 0), 1);
    EXPECT_THAT(failureOf(0, [&] { return qdcDimSize(m->vs, 3); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf(0, [&] { return qdcDimSize(own(qdcCreateDoubleScalar(0))->vs, 1); }),
                Fails(999, "array dims not yet defined"));

    const int32_t inside[2] = {1, 2};
    // The last index runs fastest: row 1, column 2 of a matrix with 4 columns is 1 * 4 + 2 = 6.
    EXPECT_EQ(qdcLinearIndex(m, inside), 6);
    // A scalar has only element 0, so the indices passed along do not count.
    EXPECT_EQ(qdcLinearIndex(own(qdcCreateDoubleScalar(0)), inside), 0);
    const int32_t below[2] = {0, -1};
    const int32_t above[2] = {3, 0};
    EXPECT_THAT(failureOf(0, [&] { return qdcLinearIndex(m, above); }),
                Fails(431, "Value 3 for an array index is out of range 0 2"));
    EXPECT_THAT(failureOf(0, [&] { return qdcLinearIndex(m, below); }),
                Fails(431, "Value -1 for an array index is out of range 0 3"));
    // The calls are repeated under escGuard, whose empty handler ends the raise, so that the info
    // lines can be read before errClear drops them.
    if (!recordMode()) {
        escGuard([&] { qdcLinearIndex(m, above); }, [](int) {});
        EXPECT_THAT(errorInfoLines(), ElementsAre("Array index is greater than upper index bound for dimension"));
        errClear();
        escGuard([&] { qdcLinearIndex(m, below); }, [](int) {});
        EXPECT_THAT(errorInfoLines(), ElementsAre("Array index is less than lower index bound for dimension"));
        errClear();
    }
    // The 3 * 4 matrix has 12 elements, so 11 is the last index and 12 is already refused.
    EXPECT_EQ(static_cast<double*>(qdcElementAddress(m, 11)), static_cast<double*>(m->data) + 11);
    EXPECT_THAT(failureOf<void*>(nullptr, [&] { return qdcElementAddress(m, 12); }), Fails(431, "array index"));
}

TEST_F(Conform, SettingElementsCopiesTheirTexts) {
    QDC* words = own(qdcCreateString1DArray(2, std::vector<const char*>{"a", "b"}.data()));
    const char* replacement = "new";
    // An element of a text array is a pointer, so the call takes the address of the pointer and
    // not the text itself.
    EXPECT_EQ(qdcSetElement(words, &replacement, 1), 0);
    EXPECT_THAT(texts(words), ElementsAre("a", "new"));
    EXPECT_NE(qdcGetString1DArray(words, nullptr)[1], replacement);
    // The source is the very element being set, so its text has to survive until the copy is made;
    // freeing the old text first would lose it.
    EXPECT_EQ(qdcSetElement(words, qdcGetString1DArray(words, nullptr), 0), 0);
    EXPECT_THAT(texts(words), ElementsAre("a", "new"));
    EXPECT_THAT(failureOf(431, [&] { return qdcSetElement(words, &replacement, 2); }), Fails(431, "array index"));
    QDC* scalar = own(qdcCreateStringScalar("old"));
    EXPECT_EQ(qdcSetElement(scalar, &replacement, 0), 0);
    EXPECT_STREQ(qdcGetStringScalarValue(scalar), "new");
}

}  // namespace
}  // namespace qel
