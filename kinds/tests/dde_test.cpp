#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/dde.h"
#include "kinds/tests/kindrun.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class DdeObjects : public KindRunTest {};

// The object loads with its application, topic and the time-out its entry gives; with
// no DDE service its run ends before any transaction, naming what it could not reach.
TEST_P(DdeObjects, LoadsAndRefusesToRunWithoutTheService) {
    RootContext* program = load("dde.qel");
    ASSERT_NE(program, nullptr);
    auto* dde = static_cast<DDE*>(program->deviceAt(0));
    EXPECT_STREQ(dde->appName(), "Excel");
    EXPECT_STREQ(dde->topicName(), "Sheet1");
    EXPECT_EQ(dde->timeout(), 5);
    EXPECT_EQ(run(program), (Log{"-> error 830"}));
    EXPECT_NE(std::string(errorState.errorMessageBuffer).find("application 'Excel', topic 'Sheet1'"),
              std::string::npos)
        << errorState.errorMessageBuffer;
    errClear();
}

INSTANTIATE_TEST_SUITE_P(Modes, DdeObjects, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
