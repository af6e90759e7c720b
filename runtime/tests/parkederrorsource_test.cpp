/*
 * Checks a scope object that sets the current error source aside for an inner run and settles at
 * its end which source errorState shows. The fixture makes outer the source by raising 923 in its
 * name. Outer comes back unless the inner run is left by a raise in an object's name, and an
 * object freed in the meantime is replaced by null.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/parkederrorsource.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class ParkedSources : public ::testing::Test {
protected:
    void SetUp() override { raisedCode([&] { outer->errorNumber(923); }); }
    void TearDown() override {
        errClear();
        errorState.errorSource = nullptr;
    }
    Owned<StrArray> outer{StrArray::new_()};
    Owned<StrArray> inner{StrArray::new_()};
};

TEST_F(ParkedSources, AnInnerRunStartsWithoutASourceAndHowItEndsDecidesWhichComesOut) {
    struct Case {
        const char* name;
        std::function<void(StrArray*)> innerRun;
        int code;
        bool innerComesOut;
    } cases[] = {
        {"ends well after an error of its own", [](StrArray* in) { raisedCode([&] { in->errorNumber(700); }); }, 0,
         false},
        {"a raise in an object's name leaves", [](StrArray* in) { in->errorNumber(700); }, 700, true},
        {"a raise in no object's name leaves", [](StrArray*) { escRaise(700); }, 700, false},
    };
    for (const Case& c : cases) {
        // Needed for each case, because the one before may have left inner as the source.
        SetUp();
        const int code = raisedCode([&] {
            const ParkedErrorSource parked;
            EXPECT_EQ(errorState.errorSource, nullptr) << c.name;
            c.innerRun(inner.get());
        });
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(errorState.errorSource, c.innerComesOut ? inner.get() : outer.get()) << c.name;
    }
}

TEST_F(ParkedSources, AnObjectFreedWhileParkedIsNeverGivenBack) {
    {
        const ParkedErrorSource first;
        raisedCode([&] { inner->errorNumber(700); });
        {
            const ParkedErrorSource second;
            // Outer is parked in first and inner in second, so both scopes end with a freed
            // object. The source is null after each of them, while the class name outlives the
            // object.
            inner.reset();
            outer.reset();
        }
        EXPECT_EQ(errorState.errorSource, nullptr);
    }
    EXPECT_EQ(errorState.errorSource, nullptr);
    EXPECT_STREQ(errorState.errorSourceClassName, "StrArray");
}

}  // namespace
}  // namespace qel
