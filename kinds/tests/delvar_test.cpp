/*
 * Runs one program per case with its delete object reset, and tells from the class that raised the
 * error whether the delete worked. An error from FromGlob means the delete went through and the
 * later Get failed; one from DelGlob means the delete itself found no such name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/delglob.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class DeleteVariable : public KindRunTest {};

// Set g, delete it, get it: the Get finds nothing.
TEST_P(DeleteVariable, ADeletedGlobalIsGone) {
    struct Case {
        const char* why;
        const char* name;
        bool all;
        const char* raiser;  // the class of the object that found the name missing
    };
    const Case cases[] = {
        {"by name", "g", false, "FromGlob"},
        {"all of them", "g", true, "FromGlob"},
        {"a name nothing holds", "nope", false, "DelGlob"},
    };
    for (const Case& c : cases) {
        dropPrograms();
        RootContext* program = load("delvar.qel");
        ASSERT_NE(program, nullptr);
        static_cast<DelGlob*>(program->deviceAt(2))->globalNameStr(c.name);
        static_cast<DelGlob*>(program->deviceAt(2))->delAllGlobals(c.all);
        // All three cases end in the same error 603, so this line alone cannot tell them apart.
        EXPECT_EQ(run(program), Log{"-> error 603"}) << c.why;
        EXPECT_STREQ(errorState.errorSourceClassName, c.raiser) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DeleteVariable, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
