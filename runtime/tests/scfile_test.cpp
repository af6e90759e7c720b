/*
 * Checks the runtime's file functions against real files in a temporary folder that also serves as
 * the start directory. Opening and writing report trouble by raising numbered errors, which the
 * tests catch and compare. The probing functions answer false, zero, -1 or null instead, and must
 * leave the disk as it was. Relative names resolve against the configured start directory, not the
 * process's current one, so most tests need no change of directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

class Files : public ::testing::Test {
protected:
    TempFolder folder;
    // Must stay below folder, since members are built in declaration order and this one takes
    // folder's path.
    ScopedDirs dirs{"/opt/qel", "/home/u", folder.path().c_str()};
};

TEST_F(Files, FopenResolvesAgainstTheStartDirectory) {
    folder.write("f.txt", "hello");
    std::FILE* f = sc_fopen("f.txt", "r");
    char buffer[8] = {};
    // Only 5 of the 8 zeroed bytes are filled, so the buffer still ends in a null for the text
    // comparison.
    ASSERT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
    EXPECT_STREQ(buffer, "hello");
    sc_fclose(f);
}

TEST_F(Files, FopenFailuresRaiseTheirNumberNamingThePathAsGiven) {
    std::filesystem::create_directory(folder.file("sub"));
    // A missing parent folder gives the same 700 as a missing file, even when writing. A directory
    // gives 714 in either mode, with the trailing slash kept in the message.
    const struct {
        const char* path;
        const char* mode;
        int code;
        const char* message;
    } cases[] = {
        {"missing.txt", "r", 700, "File 'missing.txt' was not found"},
        {"nofolder/x.txt", "w", 700, "File 'nofolder/x.txt' was not found"},
        {"sub", "r", 714, "File 'sub' is a directory"},
        {"sub/", "w", 714, "File 'sub/' is a directory"},
    };
    for (const auto& c : cases) {
        const Raised r = raised([&] { sc_fopen(c.path, c.mode); });
        EXPECT_EQ(r.code, c.code) << c.path;
        EXPECT_EQ(r.message, c.message) << c.path;
    }
    // Root may read a file whatever its mode, so the permission case is meaningful only for other
    // users.
    if (::geteuid() != 0) {
        const std::string locked = folder.write("locked.txt", "x");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(raisedCode([] { sc_fopen("locked.txt", "r"); }), 702);
    }
}

TEST_F(Files, CloseOfNothingRaises) { EXPECT_EQ(raisedCode([] { sc_fclose(nullptr); }), 727); }

TEST_F(Files, WriteTextFileReplacesTheContentAndReportsFailures) {
    sc_writetextfile("out.txt", "first\nsecond");
    // The second text is shorter than the first, so leftovers would show if the file were not
    // truncated.
    sc_writetextfile("out.txt", "third");
    EXPECT_EQ(fileText(folder.file("out.txt")), "third");
    sc_writetextfile("out.txt", nullptr);
    EXPECT_EQ(fileText(folder.file("out.txt")), "");
    EXPECT_EQ(raisedCode([] { sc_writetextfile("nofolder/out.txt", "x"); }), 700);
    // Every write to this Linux device fails for lack of space, which tests a failure after a
    // successful open. Systems without it skip the step.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(raisedCode([] { sc_writetextfile("/dev/full", "x"); }), 725);
    }
}

TEST_F(Files, ProbesNeitherCreateNorBlock) {
    folder.write("f.txt", "abc");
    std::filesystem::create_directory(folder.file("sub"));
    // Opening a pipe that has no partner at the other end normally blocks, so a probe that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);

    EXPECT_TRUE(sc_canread("f.txt"));
    EXPECT_TRUE(sc_canappend("f.txt"));
    EXPECT_FALSE(sc_canread("new.txt"));
    // A new file can be appended to when its folder exists, but asking must not create it.
    EXPECT_TRUE(sc_canappend("new.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("new.txt")));
    EXPECT_FALSE(sc_canappend("nofolder/new.txt"));
    EXPECT_FALSE(sc_canread("sub"));
    EXPECT_FALSE(sc_canappend("sub"));
    EXPECT_TRUE(sc_canread("pipe"));
    EXPECT_FALSE(sc_canappend("pipe"));
}

TEST_F(Files, SizeTimeExistence) {
    const std::string f = folder.write("f.txt", "12345");
    // The first entry is the access time and the second the modification time; they differ so that
    // a mix-up shows.
    const timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(::utimes(f.c_str(), times), 0);
    EXPECT_EQ(sc_filesize(f.c_str()), 5);
    EXPECT_EQ(sc_filemtime(f.c_str()), 1234567890);
    EXPECT_TRUE(sc_fileexists(f.c_str()));
    const std::string missing = folder.file("missing");
    // An empty file has size 0, so a missing one needs -1 to be told apart.
    EXPECT_EQ(sc_filesize(missing.c_str()), -1);
    EXPECT_EQ(sc_filemtime(missing.c_str()), 0);
    EXPECT_FALSE(sc_fileexists(missing.c_str()));
    EXPECT_FALSE(sc_fileexists(nullptr));
}

TEST_F(Files, IsDirIgnoresATrailingSeparator) {
    const std::string file = folder.write("f.txt", "");
    const std::string trailing = folder.path() + "//";
    EXPECT_TRUE(sc_isdir("/"));
    EXPECT_TRUE(sc_isdir("//"));
    EXPECT_TRUE(sc_isdir(folder.path().c_str()));
    EXPECT_TRUE(sc_isdir(trailing.c_str()));
    EXPECT_FALSE(sc_isdir(file.c_str()));
    // Stripping the slash must not make a regular file pass as a directory.
    EXPECT_FALSE(sc_isdir((file + "/").c_str()));
    EXPECT_FALSE(sc_isdir(folder.file("missing").c_str()));
    EXPECT_FALSE(sc_isdir(""));
    EXPECT_FALSE(sc_isdir(nullptr));
}

TEST_F(Files, ChdirChangesTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    char before[PATH_MAX];
    ASSERT_TRUE(::getcwd(before, sizeof before));
    EXPECT_TRUE(sc_chdir(folder.path().c_str()));
    char now[PATH_MAX];
    ASSERT_TRUE(::getcwd(now, sizeof now));
    // Both sides are resolved because getcwd answers a path without symbolic links, while the
    // temporary folder's path may contain some.
    EXPECT_EQ(std::filesystem::canonical(now), std::filesystem::canonical(folder.path()));
    EXPECT_FALSE(sc_chdir(folder.file("missing").c_str()));
    EXPECT_FALSE(sc_chdir(nullptr));
    ASSERT_TRUE(sc_chdir(before));
}

TEST_F(Files, TempFileNamesNameNewPrivateFiles) {
    ScopedEnv tmp("TMPDIR", folder.path().c_str());
    char* a = sc_tempfilename();
    char* b = sc_tempfilename();
    ASSERT_TRUE(a && b);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(std::string(a).rfind(folder.path() + "/qel", 0), 0u) << a;
    struct stat st {};
    // The file must already exist when its name is returned. lstat does not follow links, so a
    // symbolic link would fail the regular-file check.
    ASSERT_EQ(::lstat(a, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    sc_free(a);
    sc_free(b);

    // Scoped values are undone in reverse order, so this one ends before the outer TMPDIR setting
    // does.
    ScopedEnv missing("TMPDIR", folder.file("missing").c_str());
    EXPECT_EQ(sc_tempfilename(), nullptr);
}

}  // namespace
}  // namespace qel
