/*
 * Checks that profile settings live in the per-user registry, filed under the file's bare name and
 * section, by writing through one interface and reading through both.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

TEST(Profile, ValuesReadBackByFileNameSectionAndKey) {
    // The folder comes before the variable that points into it, so the user's real settings stay
    // untouched.
    TempFolder config;
    ScopedEnv home{"XDG_CONFIG_HOME", config.path().c_str()};
    EXPECT_FALSE(profileReadText("/opt/qel/q.ini", "qel", "Maximized"));
    ASSERT_TRUE(profileWriteText("/opt/qel/q.ini", "qel", "Maximized", "1"));
    ASSERT_TRUE(profileWriteText("/opt/qel/q.ini", "other", "Maximized", "0"));
    ASSERT_TRUE(profileWriteText("/opt/qel/other.ini", "qel", "Maximized", "0"));
    // Another folder holding a file of the same name reaches the same settings.
    EXPECT_EQ(profileReadText("/usr/lib/qel/q.ini", "qel", "maximized"), "1");
    EXPECT_EQ(profileReadText("q.ini", "other", "Maximized"), "0");
    // Pins the stored layout, which existing registry files depend on.
    EXPECT_EQ(registryReadText(RegistryRoot::currentUser, "Profiles\\q.ini\\qel", "Maximized"), "1");
}

}  // namespace
}  // namespace qel
