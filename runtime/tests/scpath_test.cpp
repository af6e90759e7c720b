/*
 * Checks the path functions against three known directories: install, home and start, which the
 * fixture sets up before each test. Most tests walk a table of inputs and expected texts.
 * Functions that answer a new text go through take, which copies and frees it, and those whose
 * answer is not the caller's to free go through view. Both turn nil into nullopt, so a missing
 * result never passes for an empty one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/testsupport/scopeddirs.h"

namespace qel {
namespace {

// A new text as a string, freed; nullopt for nil.
std::optional<std::string> take(char* text) {
    if (!text) return std::nullopt;
    std::string s = text;
    // The copy has to exist before the block is given back.
    sc_free(text);
    return s;
}

std::optional<std::string> view(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

class Paths : public ::testing::Test {
protected:
    // In order: install, home and start directory. The expected texts below are built from these
    // three.
    ScopedDirs dirs{"/opt/qel", "/home/u", "/work/start"};
};

// A ".." removes the folder before it, and those with nothing left to remove stay in front: in
// "a/../../x" the first cancels "a" and the second remains, giving "../x". A final "." or ".."
// with no separator after it is kept. Two leading separators survive, three become one.
TEST_F(Paths, NormPathCollapsesSeparatorsAndInnerDots) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a//b/./c/../d", "/a/b/d"},
        {"../x", "../x"},
        {"//server/share/x", "//server/share/x"},
        {"///a", "/a"},
        {"a/./b", "a/b"},
        {"./a", "./a"},
        {"././a", "./a"},
        {"a/.", "a/."},
        {"a/..", "a/.."},
        {"a/b/../../c", "c"},
        {"./../x", "../x"},
        {"../../x", "../../x"},
        {"a/../../x", "../x"},
        {"a/b//", "a/b/"},
        {"a/b/../", "a/"},
        {"a/../", "."},
        {"/", "/"},
        {"//", "//"},
        {"", ""},
        {"a\\b\\..", "a\\b\\.."},
        {"~/x/../y", "/home/u/y"},
        {"~installDir/lib/./x", "/opt/qel/lib/x"},
        {"~installDir", "/opt/qel"},
        {"~installDirX/../y", "y"},
        {"x/~/y", "x/~/y"},
        {"x/../~/y", "./~/y"},  // a folder named "~", not the home folder
        {"x/../~", "./~"},
        {"x/../~installDir/lib", "./~installDir/lib"},
        {"x/y/../../~installDir", "./~installDir"},
    };
    // The input is added to the message so that a failing row can be told from the others.
    for (const auto& c : cases) EXPECT_EQ(take(sc_normpath(c.in)), c.out) << c.in;
    EXPECT_EQ(take(sc_normpath(nullptr)), std::nullopt);
}

// Only a text whose prefix was replaced is normalized as well; "a//./b" comes back untouched, and
// so does a bare "~".
TEST_F(Paths, ExpandPathReplacesOnlyTheTwoPrefixes) {
    EXPECT_EQ(take(sc_expandpath("~/a//b")), "/home/u/a/b");
    EXPECT_EQ(take(sc_expandpath("~installDir/examples/../lib")), "/opt/qel/lib");
    EXPECT_EQ(take(sc_expandpath("a//./b")), "a//./b");
    EXPECT_EQ(take(sc_expandpath("~")), "~");
    EXPECT_EQ(take(sc_expandpath(nullptr)), std::nullopt);
    // Root directories already end in a separator. Adding another would give "//x", and
    // normalizing would not mend that, since a leading pair is kept.
    ScopedDirs root{"/", "/", "/"};
    EXPECT_EQ(take(sc_expandpath("~/x")), "/x");
    EXPECT_EQ(take(sc_expandpath("~installDir/lib")), "/lib");
}

// Empty and nil both mean the start directory. Unlike in sc_expandpath, a bare "~" is the home
// directory here, while "~notes" is an ordinary name below the start directory.
TEST_F(Paths, AbsPathResolvesAgainstStartHomeAndInstallDirectories) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "/work/start"},
        {"x", "/work/start/x"},
        {"./x/", "/work/start/x/"},
        {"../x", "/work/x"},
        {"/a/./../b", "/b"},
        {"~installDir/lib/x", "/opt/qel/lib/x"},
        {"~/notes", "/home/u/notes"},
        {"~", "/home/u"},
        {"~notes", "/work/start/~notes"},
        {"//host/share", "//host/share"},
    };
    for (const auto& c : cases) EXPECT_EQ(take(sc_abspath(c.in)), c.out) << c.in;
    EXPECT_EQ(take(sc_abspath(nullptr)), "/work/start");

    ScopedDirs root{"/", "/", "/"};
    EXPECT_EQ(take(sc_abspath("x")), "/x");
    EXPECT_EQ(take(sc_installpath("x", installLib)), "/lib/x");
}

TEST_F(Paths, SamePathComparesAbsoluteFormsIgnoringCase) {
    EXPECT_TRUE(sc_samepath("/work/start/a", "a"));
    EXPECT_TRUE(sc_samepath("/a/./b", "/a/c/../b"));
    EXPECT_TRUE(sc_samepath("~/f", "/home/u/f"));
    EXPECT_TRUE(sc_samepath("/a/B", "/a/b"));
    EXPECT_TRUE(sc_samepath("/WORK/Start/a", "A"));
    EXPECT_FALSE(sc_samepath("/a/b", "/a/bb"));
    // The two letters differ only in case, but they lie outside ASCII and so count as different.
    EXPECT_FALSE(sc_samepath("/a/\xc3\xa9", "/a/\xc3\x89"));
}

// A separator or a dot at the very first position does not count: "/x" has no directory part and
// ".profile" no extension. The extension begins after the last dot of the whole text.
TEST_F(Paths, PartsOfAPath) {
    const struct {
        const char* path;
        std::optional<std::string> lastsep, basename, extension, dirname;
    } cases[] = {
        {"/a/b.c", "/b.c", "b.c", "c", "/a/"},
        {"/x", std::nullopt, "/x", std::nullopt, std::nullopt},
        {".profile", std::nullopt, ".profile", std::nullopt, std::nullopt},
        {"a.b.c", std::nullopt, "a.b.c", "c", std::nullopt},
        {"dir.v/file", "/file", "file", "v/file", "dir.v/"},
        {"a.", std::nullopt, "a.", "", std::nullopt},
        {"x", std::nullopt, "x", std::nullopt, std::nullopt},
        {"a\\b.c", std::nullopt, "a\\b.c", "c", std::nullopt},
        {"dir/", "/", "", std::nullopt, "dir/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view(sc_lastsep(c.path)), c.lastsep) << c.path;
        EXPECT_EQ(sc_haspathsep(c.path), c.lastsep.has_value()) << c.path;
        EXPECT_EQ(view(sc_basename(c.path)), c.basename) << c.path;
        EXPECT_EQ(view(sc_extension(c.path)), c.extension) << c.path;
        // The directory is a new text and has to be freed, unlike the three results above it.
        EXPECT_EQ(take(sc_dirname(c.path)), c.dirname) << c.path;
    }
    EXPECT_EQ(sc_lastsep(nullptr), nullptr);
    EXPECT_EQ(sc_extension(""), nullptr);
    EXPECT_EQ(sc_dirname(nullptr), nullptr);
}

// The name comes first and the folder second. An empty or nil name leaves the folder as it is,
// without a separator added.
TEST_F(Paths, JoinPathAddsASeparatorOnlyWhenMissing) {
    EXPECT_EQ(take(sc_joinpath("f", "/x/")), "/x/f");
    EXPECT_EQ(take(sc_joinpath("f", "/x")), "/x/f");
    EXPECT_EQ(take(sc_joinpath("f", "")), "f");
    EXPECT_EQ(take(sc_joinpath("", "/x")), "/x");
    EXPECT_EQ(take(sc_joinpath(nullptr, "/x")), "/x");
    EXPECT_EQ(take(sc_joinpath(nullptr, nullptr)), std::nullopt);
}

// Only the first character decides; "~/a" is not expanded before the test.
TEST_F(Paths, AbsolutePathsStartWithASeparator) {
    EXPECT_TRUE(sc_isabspath("/a"));
    EXPECT_FALSE(sc_isabspath("a/b"));
    EXPECT_FALSE(sc_isabspath("C:/a"));
    EXPECT_FALSE(sc_isabspath("~/a"));
    EXPECT_FALSE(sc_isabspath(nullptr));
}

TEST_F(Paths, InstallSubfolders) {
    EXPECT_EQ(take(sc_installpath("x.bmp", installBitmaps)), "/opt/qel/bitmaps/x.bmp");
    // Without a name the answer is the folder itself, ending in its separator.
    EXPECT_EQ(take(sc_installpath(nullptr, installExamples)), "/opt/qel/examples/");
    EXPECT_EQ(take(sc_installpath("d.cid", installDriverHelp)), "/opt/qel/xoids/help/d.cid");
    EXPECT_EQ(take(sc_installpath("x", installRoot)), "/opt/qel/x");
    // A number that stands for no folder gives nil here and false in sc_isininstalldir.
    EXPECT_EQ(take(sc_installpath("x", 6)), std::nullopt);
    EXPECT_EQ(take(sc_installpath("x", -1)), std::nullopt);

    EXPECT_TRUE(sc_isininstalldir("~installDir/bitmaps/a.bmp", installBitmaps));
    EXPECT_TRUE(sc_isininstalldir("/opt/qel/lib/../bitmaps/a.bmp", installBitmaps));
    // The folder is matched up to and including its separator, so neither a longer name such as
    // "bitmapsX" nor the bare folder counts as inside.
    EXPECT_FALSE(sc_isininstalldir("/opt/qel/bitmapsX/a.bmp", installBitmaps));
    EXPECT_TRUE(sc_isininstalldir("/opt/QEL/Bitmaps/a.bmp", installBitmaps));
    EXPECT_FALSE(sc_isininstalldir("/opt/qel/bitmaps", installBitmaps));
    EXPECT_FALSE(sc_isininstalldir("/opt/qel/x", 9));

    EXPECT_EQ(take(sc_installrelpath("/opt/qel/xoids/help/h.txt", installDriverHelp)), "h.txt");
    EXPECT_EQ(take(sc_installrelpath("/opt/qel/xoids/sub/d.cid", installDrivers)), "sub/d.cid");
    EXPECT_EQ(take(sc_installrelpath("/elsewhere/d.cid", installDrivers)), std::nullopt);
    // The folder matches in any case, but the remainder keeps the spelling it was given.
    EXPECT_EQ(take(sc_installrelpath("/opt/QEL/bitmaps/Sub/A.bmp", installBitmaps)), "Sub/A.bmp");

    EXPECT_TRUE(sc_isexamplepath("/opt/qel/examples/a.qel"));
    // The example folder itself counts too, even without a separator at its end.
    EXPECT_TRUE(sc_isexamplepath("/opt/qel/dataacq"));
    EXPECT_FALSE(sc_isexamplepath("/opt/qel/examples2/a.qel"));
    EXPECT_TRUE(sc_isexamplepath("/opt/qel/DataAcq/a.qel"));
    EXPECT_FALSE(sc_isexamplepath("/opt/qel/lib/a.qel"));
    // The install directory now ends in a separator and is also the start directory, so the
    // relative path below resolves into its examples folder.
    ScopedDirs inside{"/opt/qel/", "/home/u", "/opt/qel"};
    EXPECT_TRUE(sc_isexamplepath("examples/a.qel"));
}

}  // namespace
}  // namespace qel
