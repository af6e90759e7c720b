// The screen driver's tests draw on Qt's off-screen platform, whatever display the
// environment names: the golden pictures are made there, and without a display the
// screen driver would not open.

#include <gtest/gtest.h>

#include <cstdlib>

namespace qel {
namespace {

class OffscreenPlatform : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

const auto* const platform = ::testing::AddGlobalTestEnvironment(new OffscreenPlatform);

}  // namespace
}  // namespace qel
