/*
 * Checks the value class that holds a library: how it is created, printed, copied and validated,
 * and which operations it refuses. The fixture owns one library object and the values only point
 * at it, so several of them can refer to it and go away first. Where a raise is expected, its code
 * and message are read from the returned record and the error state is cleared on the spot or in
 * TearDown.
 */
#include "values/libcont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/valuetesting.h"

namespace qel {

// What a library is to a value: an object with a name.
class NamedLibrary : public Object {
    QEL_CLASS(NamedLibrary, Object)
public:
    const char* name() const override { return "meters"; }
};
QEL_DEFINE_CLASS(NamedLibrary, nullptr);

namespace {

using ::testing::HasSubstr;

class LibContTest : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    // A member of the fixture, so it is destroyed after the locals of the test body and outlives
    // the values that point at it.
    Owned<NamedLibrary> lib{NamedLibrary::new_()};
};

TEST_F(LibContTest, TheLibraryTypeHasItsValueClass) {
    Value made(Container::ofType(EVAL_LIBRARY));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isLibCont());
    EXPECT_STREQ(made->typeStr(), "Library");
    // The second way to a value: wrapping a data container must choose the same class that the
    // type code gives. A fresh library scalar holds no library yet, and library() answers null for
    // it instead of raising.
    Value wrapped(wrap(qdcCreateLibraryScalar()));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->class_(), LibCont::classRecord());
    EXPECT_EQ(static_cast<LibCont*>(wrapped.get())->library(), nullptr);
}

TEST_F(LibContTest, PrintsTheLibraryNameAtIndexZeroOnly) {
    Owned<LibCont> v(LibCont::new_());
    // With no library set there is no name to print, so formatting raises 999 even without an
    // index.
    const Raised none = raised([&] { v->formatValueAtUsingWidth(nullptr, nullptr, 0); });
    EXPECT_EQ(none.code, 999);
    EXPECT_THAT(none.message, HasSubstr("Cannot format string with no library"));
    errClear();

    v->library(lib.get());
    // The value counts as one element: index 0 prints the name, index 1 raises 430.
    const std::int32_t zero[] = {0};
    const std::int32_t one[] = {1};
    EXPECT_STREQ(v->formatValueAtUsingWidth(zero, nullptr, 0), "meters");
    EXPECT_STREQ(v->str(), "meters");
    // The width is the length of the name, 6 for "meters".
    EXPECT_EQ(v->formattedWidthUsing(nullptr), 6);
    EXPECT_EQ(raisedCode([&] { v->formatValueAtUsingWidth(one, nullptr, 0); }), 430);
    // This is the value's own reset, called through the arrow, not the one of Owned. It leaves the
    // library in place.
    v->reset();
    EXPECT_EQ(v->library(), lib.get());
}

TEST_F(LibContTest, CopiesReferToTheSameLibraryAndFreeNone) {
    Owned<LibCont> v(LibCont::new_());
    v->library(lib.get());
    Owned<LibCont> twin(static_cast<LibCont*>(v->copy()));
    EXPECT_EQ(twin->library(), lib.get());
    // Both values go before the library does. If either freed it, the name() call below would read
    // freed memory and the fixture would free it again.
    twin.reset();
    v.reset();
    EXPECT_STREQ(lib->name(), "meters");  // still there: the sanitizers see a freed one
}

TEST_F(LibContTest, LibrariesAreNeitherComparedNorComputedWith) {
    Owned<LibCont> v(LibCont::new_());
    Owned<LibCont> w(LibCont::new_());
    // Each message is the part after the common prefix and is compared whole, so the rows with
    // just "Library" also show that the operator is not named there.
    const struct {
        const char* what;
        std::function<void()> op;
        std::string message;
    } cases[] = {
        {"isZero", [&] { v->isZero(); }, "Library for operation isZero"},
        {"isNonZero", [&] { v->isNonZero(); }, "Library for operation isNonZero"},
        {"==", [&] { v->isEqualTo(w.get()); }, "Library for operation =="},
        {"~=", [&] { v->almostEqualTo(w.get()); }, "Library for operation ~="},
        {"<", [&] { v->isLessThan(w.get()); }, "Library"},
        {">", [&] { v->isGreaterThan(w.get()); }, "Library"},
        {"<=", [&] { v->isLessThanOrEqual(w.get()); }, "Library"},
        {">=", [&] { v->isGreaterThanOrEqual(w.get()); }, "Library"},
        {"+", [&] { v->executeWithResult(ExprOp::ADD, w.get(), nullptr); }, "Library"},
        {"abs", [&] { v->applyArgsCount(FuncCode::ABS, nullptr, -1); }, "Library"},
    };
    for (const auto& c : cases) {
        const Raised r = raised(c.op);
        EXPECT_EQ(r.code, 440) << c.what;
        EXPECT_EQ(r.message, "Invalid operation for data type " + c.message) << c.what;
        errClear();
    }
    // Null elements will do, because the refusal does not depend on their contents. It is a 999,
    // unlike the 440 of the operators.
    const Raised order = raised([&] { v->compareNumExplicitFields(nullptr, nullptr, 1); });
    EXPECT_EQ(order.code, 999);
    EXPECT_THAT(order.message, HasSubstr("compare on Library?"));
}

TEST_F(LibContTest, CheckRefusesAnotherKindOfData) {
    // Created without data and then given a double scalar, so that class and data disagree. A
    // value from new_() has matching data, and code 0 means nothing was raised.
    Owned<LibCont> v(LibCont::newNoInit());
    v->qdp(qdcCreateDoubleScalar(1));
    const Raised r = raised([&] { v->checkQD(); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("bad type/qdp combo"));
    errClear();
    Owned<LibCont> good(LibCont::new_());
    EXPECT_EQ(raisedCode([&] { good->checkQD(); }), 0);
}

}  // namespace
}  // namespace qel
