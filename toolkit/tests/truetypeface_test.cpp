/*
 * Checks the lookup from a requested face name to a font file: trueTypeFaceFor gives a family,
 * style flags and a path, and metricCompatibleFamily gives the bare substitute name or null. The
 * path checks go to the real file system, so the tests need fonts installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolkit/truetypeface.h"

namespace qel {
namespace {

// Lower-case "arial" must match too, and the requested bold and italic flags must come back
// unchanged.
TEST(TrueTypeFace, TheDefaultFacesResolveToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        bool bold, italic;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", false, false, "Liberation Sans"},
        {"Courier New", true, false, "Liberation Mono"},
        {"Times New Roman", false, true, "Liberation Serif"},
        {"arial", true, true, "Liberation Sans"},
        {"Liberation Mono", false, false, "Liberation Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const TrueTypeFace f = trueTypeFaceFor(c.face, c.bold, c.italic);
        EXPECT_EQ(f.family, c.family);
        EXPECT_EQ(f.bold, c.bold);
        EXPECT_EQ(f.italic, c.italic);
        EXPECT_TRUE(std::filesystem::exists(f.file)) << f.file;
        EXPECT_EQ(std::filesystem::path(f.file).extension(), ".ttf");
    }
}

TEST(TrueTypeFace, AnUnknownFaceStillFindsAnInstalledFace) {
    for (const char* face : {"GUNK", "", "ＭＳ 明朝"}) {
        SCOPED_TRACE(face);
        const TrueTypeFace f = trueTypeFaceFor(face, false, false);
        // No particular family is pinned here, just a non-empty name with an existing file.
        EXPECT_FALSE(f.family.empty());
        EXPECT_TRUE(std::filesystem::exists(f.file)) << f.file;
    }
    EXPECT_EQ(trueTypeFaceFor(nullptr, false, false).file.empty(), false);
}

TEST(TrueTypeFace, OnlyTheThreeFamiliesHaveStandIns) {
    EXPECT_STREQ(metricCompatibleFamily("COURIER NEW"), "Liberation Mono");
    // The whole name must match: "Courier" is not taken for "Courier New".
    EXPECT_EQ(metricCompatibleFamily("Courier"), nullptr);
    EXPECT_EQ(metricCompatibleFamily(nullptr), nullptr);
}

}  // namespace
}  // namespace qel
