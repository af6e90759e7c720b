#include "app/workspace.h"

#include <gtest/gtest.h>

#include "values/compatmode.h"

namespace qel {
namespace {

// The value classes decide by the mode the main window sets.
TEST(Workspace, SetsTheModeTheValuesRead) {
    Workspace* workspace = Workspace::new_();
    EXPECT_EQ(workspace->compatMode(), COMPAT_50);
    const struct {
        std::int16_t mode;
        bool is3x, is4x, is50;
    } cases[] = {{COMPAT_3X, true, false, false}, {COMPAT_4X, false, true, false}, {COMPAT_50, false, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(workspace->compatMode(c.mode), workspace);
        EXPECT_EQ(currentCompatMode(), c.mode);
        EXPECT_EQ(workspace->compatMode(), c.mode);
        EXPECT_EQ(is3xCompatMode(), c.is3x) << c.mode;
        EXPECT_EQ(is4xCompatMode(), c.is4x) << c.mode;
        EXPECT_EQ(is50CompatMode(), c.is50) << c.mode;
        EXPECT_EQ(workspace->is50CompatMode(), c.is50) << c.mode;
    }
    workspace->free();
}

}  // namespace
}  // namespace qel
