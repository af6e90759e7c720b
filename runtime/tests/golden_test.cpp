/*
 * Checks the golden file helper in three parts: the text of a line diff, the comparison of a
 * result with a file on disk, and the rewriting that QEL_WRITE_GOLDEN turns on. Failures that the
 * helper should report are caught with EXPECT_NONFATAL_FAILURE, so they count as passes here.
 */
#include "runtime/testsupport/golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "runtime/testsupport/tempfolder.h"

namespace qel {

TEST(GoldenTest, DiffsNameTheChangedLinesWithTheirNumbersAndALineAround) {
    struct Case {
        const char* want;
        const char* got;
        const char* diff;
    };
    const Case cases[] = {
        {"a\nb\nc\nd\ne\nf\n", "a\nb\nc\nD\ne\nf\n", " 3: c\n-4: d\n+4: D\n 5: e\n"},
        {"a\nb\nc\n", "a\nx\nb\nc\n", " 1: a\n+2: x\n 2: b\n"},
        {"a\nb\nc\nd\ne\nf\ng\n", "A\nb\nc\nd\ne\nf\nG\n", "-1: a\n+1: A\n 2: b\n   ...\n 6: f\n-7: g\n+7: G\n"},
        {"a\nb\n", "a\n", " 1: a\n-2: b\n"},
        {"a\n", "a", "-1: a\n+1: a<no line end>\n"},
        {"", "a\n", "+1: a\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(lineDiff(c.want, c.got), c.diff) << c.want << "|" << c.got;
}

TEST(GoldenTest, AMismatchFailsWithItsDiffAndAMissingFileFailsToo) {
    ScopedEnv compare("QEL_WRITE_GOLDEN", nullptr);
    TempFolder folder;
    const std::string path = folder.write("g.txt", "one\ntwo\n");
    expectGolden(path, "one\ntwo\n");
    EXPECT_NONFATAL_FAILURE(expectGolden(path, "one\nthree\n"), "-2: two\n+2: three\n");
    EXPECT_NONFATAL_FAILURE(expectGolden(folder.file("none.txt"), "x"), "no golden file");
}

TEST(GoldenTest, TheEnvironmentVariableRewritesTheFileInsteadOfComparing) {
    ScopedEnv compare("QEL_WRITE_GOLDEN", nullptr);
    TempFolder folder;
    const std::string path = folder.write("g.txt", "old\n");
    {
        ScopedEnv write("QEL_WRITE_GOLDEN", "1");
        expectGolden(path, "new\n");
        expectGolden(folder.file("made.txt"), "made\n");
    }
    // The inner scope has ended, so the last check below compares again, now against the rewritten
    // text.
    EXPECT_EQ(fileText(path), "new\n");
    EXPECT_EQ(fileText(folder.file("made.txt")), "made\n");
    EXPECT_NONFATAL_FAILURE(expectGolden(path, "old\n"), "-1: new\n+1: old\n");
}

}  // namespace qel
