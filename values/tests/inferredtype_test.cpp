/*
 * Checks how sets of type and shape pairs are counted, merged and named. A value starts with one
 * reference for its maker, but common ones such as the Int32 scalar are shared, so their counts
 * are compared with one read earlier. combineWith takes over a reference of its receiver and may
 * return another object, so callers must go on with the returned pointer.
 */
#include "values/inferredtype.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/owned.h"
#include "values/container.h"

namespace qel {
namespace {

using TypeShapes = std::vector<std::pair<int, int>>;

TypeShapes typeShapesOf(const InferredType* t) {
    TypeShapes p;
    for (int i = 0; i < t->count(); ++i) p.emplace_back(t->typeAt(i), t->shapeAt(i));
    return p;
}

InferredType* made(TypeShapes pairs) {
    // The caller owns the single reference of the result and must release it or pass it on.
    InferredType* t = InferredType::new_();
    for (auto [type, shape] : pairs) t->typeShape(static_cast<std::int16_t>(type), static_cast<std::int16_t>(shape));
    return t;
}

std::string text(char* owned) {
    // Takes ownership of the string and frees it after the copy; null becomes "(nil)".
    OwnedBlock<char> held(owned);
    return held ? held.get() : "(nil)";
}

TEST(InferredTypes, SharedValuesCountTheirHoldersAndAreNeverReleased) {
    InferredType* a = InferredType::newTypeShape(EVAL_INT32, SHAPE_SCALAR);
    // Already includes the reference held by a, so the next call must make it one more.
    const int before = a->refCount();
    InferredType* b = InferredType::newIntScalar();
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->refCount(), before + 1);
    EXPECT_STREQ(b->strForRefCount(), std::to_string(before + 1).c_str());
    a->free();
    b->free();
    // Both references were given back, leaving before - 1, and this call takes one again.
    EXPECT_EQ(InferredType::newIntScalar()->refCount(), before);
    InferredType::newIntScalar()->free();
    InferredType::newIntScalar()->free();
    EXPECT_TRUE(InferredType::newIntScalar()->isIntScalar());
    InferredType::newIntScalar()->free();
}

TEST(InferredTypes, NewPairsOtherThanTheSharedOnesAreNewValues) {
    InferredTypeRef t(InferredType::newTypeShape(EVAL_REAL, SHAPE_ARRAY_1D));
    EXPECT_EQ(t->refCount(), 1);
    EXPECT_TRUE(t->isRealArray1D());
    InferredTypeRef any(InferredType::newTypeShape(EVAL_ANY, SHAPE_ANY));
    EXPECT_TRUE(any->isAnyAny());
    EXPECT_GT(any->refCount(), 1);
}

TEST(InferredTypes, CombiningASharedValueChangesOnlyTheCombinersCopy) {
    InferredType* held = made({{EVAL_REAL, SHAPE_SCALAR}});
    InferredTypeRef otherPin(held->addRef());
    InferredTypeRef extra(made({{EVAL_INT32, SHAPE_SCALAR}, {EVAL_TEXT, SHAPE_SCALAR}}));
    // The count goes from 1 to 2 with otherPin, and combineWith uses up the reference behind held.
    // The other holder therefore keeps the old pair with a count of 1.
    InferredTypeRef mine(held->combineWith(extra.get()));
    EXPECT_NE(mine.get(), held);
    EXPECT_EQ(typeShapesOf(mine.get()), (TypeShapes{{21, 0}, {15, 0}, {1, 0}}));
    EXPECT_EQ(typeShapesOf(otherPin.get()), (TypeShapes{{21, 0}}));
    EXPECT_EQ(otherPin->refCount(), 1);
}

TEST(InferredTypes, AUnionOfMoreThanFivePairsKnowsNothing) {
    InferredTypeRef five(made({{1, 0}, {14, 0}, {15, 0}, {21, 0}, {31, 0}}));
    InferredTypeRef own(made({{15, 0}}));
    // The pair {15, 0} is already present, so nothing is added and the same object returns.
    InferredType* same = five->combineWith(own.get());
    EXPECT_EQ(same, five.get());
    EXPECT_EQ(five->count(), 5);

    InferredTypeRef sixth(made({{50, 1}}));
    // release gives combineWith the reference it uses up. The sixth distinct pair replaces the
    // whole list with {0, 5}.
    InferredType* any = five.release()->combineWith(sixth.get());
    five.reset(any);
    EXPECT_EQ(typeShapesOf(five.get()), (TypeShapes{{0, 5}}));
}

TEST(InferredTypes, ExactTestsHoldOnlyForASinglePair) {
    InferredTypeRef pair(made({{EVAL_INT32, SHAPE_SCALAR}, {EVAL_REAL, SHAPE_SCALAR}}));
    EXPECT_FALSE(pair->isIntScalar());
    std::int16_t type = -1, shape = -1;
    // Two pairs answer ANY for both parts, even though both shapes are scalar.
    pair->queryUnionShape(type, shape);
    EXPECT_EQ(type, EVAL_ANY);
    EXPECT_EQ(shape, SHAPE_ANY);
    InferredTypeRef any(InferredType::newAnyAny());
    EXPECT_TRUE(pair->typeAndShapeSameAs(any.get()));
    EXPECT_TRUE(pair->couldBeComObj());

    const struct {
        int type, shape;
        bool couldBeComObj;
    } cases[] = {{EVAL_INT32, 2, false}, {EVAL_SPECTRUM, 1, false}, {EVAL_TEXT, 0, true}, {EVAL_OBJECT, 0, true}};
    for (const auto& c : cases) {
        InferredTypeRef t(made({{c.type, c.shape}}));
        EXPECT_EQ(t->couldBeComObj(), c.couldBeComObj) << c.type;
    }
}

TEST(InferredTypes, NamesListTheLastPairLast) {
    InferredTypeRef none(InferredType::new_());
    EXPECT_EQ(none->strForTypes(), nullptr);
    InferredTypeRef two(made({{EVAL_INT32, SHAPE_SCALAR}, {EVAL_REAL, SHAPE_ARRAY_1D}}));
    EXPECT_EQ(text(two->strForTypes()), "Int32, Real");
    InferredTypeRef three(made({{EVAL_INT32, 0}, {EVAL_REAL, 1}, {EVAL_TEXT, 2}}));
    // The pair added last is named last, and those before it appear in reverse order of adding.
    // Shapes follow the same order.
    EXPECT_EQ(text(three->strForTypes()), "Real, Int32, Text");
    EXPECT_EQ(text(three->strForShapes()), "Array 1D, Scalar, Array 2D");
}

}  // namespace
}  // namespace qel
