/*
 * Starts the built qelpp as a child process and checks what a shell user would see: exit status,
 * standard output, standard error and the files left behind. A test sets up files in its scratch
 * directory, calls runQelpp, which returns when the child has ended, and compares the Outcome. The
 * tests go from the ways of naming input and output, through refusals that must leave existing
 * files alone, to the modes and links of the output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/testsupport/scratchdir.h"

// POSIX leaves it to the program to declare environ; runQelpp passes it on so that the child gets
// the test's environment.
extern char** environ;

namespace qel {
// The built qelpp, written into this test program by the build.
const char* qelppPath();
}  // namespace qel

namespace {

namespace fs = std::filesystem;
using qel::readFile;

const char kUsage[] = "Usage: qelpp input.qel output.qel\n  or   qelpp <input.qel >output.qel\n";
// The layout drops the comment at the end and breaks the line, so a mere copy of the input cannot
// pass for kLaidOut.
const char kSample[] = "(a (b c) d) # end\n";
const char kLaidOut[] = "(a\n  (b c)d)\n";

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// child is started.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// status stays -1 when the child could not be started or was ended by a signal, so a crash is not
// taken for an exit with 1.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built qelpp in a scratch directory of its own, with standard input from a file.
class QelppTest : public qel::ScratchDirTest {
protected:
    fs::path file(const std::string& name) const { return dir_ / name; }

    // The names in the scratch directory other than the test's own standard streams:
    // shows that no temporary file was left behind.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdin" && name != "stdout" && name != "stderr") found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Both output streams go to files, not pipes, so the child cannot block on a full pipe and the
    // test can simply wait for it. standardOutput names another target for descriptor 1; out then
    // stays empty.
    Outcome runQelpp(const std::vector<std::string>& args, const std::string& input = {},
                     const std::string& standardOutput = {}) {
        // Written even when input is empty: the child then meets the end of its input at once
        // instead of waiting on the test's own.
        writeFile(file("stdin"), input);
        const std::string outPath = standardOutput.empty() ? file("stdout").string() : standardOutput;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These opens take place in the child before qelpp starts and put the files on descriptors
        // 0, 1 and 2; the test's own streams stay as they are.
        posix_spawn_file_actions_addopen(&actions, 0, file("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn wants char* but does not change the strings. The pointers lead into args,
        // which outlives the call, and the list has to end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(qel::qelppPath())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        Outcome result;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, qel::qelppPath(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        // The wait comes before the files are read, since they are complete only when the child
        // has ended.
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        // A target given by the caller is not read back: /dev/full, for one, gives zero bytes
        // without end.
        if (standardOutput.empty()) result.out = readFile(file("stdout"));
        result.err = readFile(file("stderr"));
        return result;
    }
};

TEST_F(QelppTest, FileToFile) {
    writeFile(file("in.qel"), kSample);
    const Outcome r = runQelpp({file("in.qel"), file("out.qel")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(file("out.qel")), kLaidOut);
}

TEST_F(QelppTest, StandardInputToStandardOutput) {
    const Outcome r = runQelpp({}, kSample);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kLaidOut);
    EXPECT_EQ(r.err, "");
}

TEST_F(QelppTest, InputFileToStandardOutput) {
    writeFile(file("in.qel"), kSample);
    // A named input wins: the text on standard input must not show up in the output.
    const Outcome r = runQelpp({file("in.qel")}, "(ignored)");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kLaidOut);
}

TEST_F(QelppTest, NoIndentOptionSharesArgumentWithInputName) {
    writeFile(file("in.qel"), kSample);
    // The option and the path arrive as one argument with a blank between them, as if the shell
    // had not split them.
    const Outcome r = runQelpp({"-p " + file("in.qel").string(), file("out.qel")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(file("out.qel")), "(a\n(b c)d)\n");
}

TEST_F(QelppTest, UsageErrors) {
    writeFile(file("a.qel"), kSample);
    const std::vector<std::vector<std::string>> cases = {
        {"-x"},
        {"-"},
        {file("a.qel"), file("b.qel"), file("c.qel")},
    };
    for (const auto& args : cases) {
        const Outcome r = runQelpp(args, kSample);
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_EQ(r.err, kUsage) << args.front();
        EXPECT_EQ(r.out, "") << args.front();
        // Only the case with three names mentions b.qel, and it must be refused before an output
        // is made.
        EXPECT_FALSE(fs::exists(file("b.qel")));
    }
}

TEST_F(QelppTest, MissingInput) {
    const std::string missing = file("missing.qel");
    const Outcome r = runQelpp({missing, file("out.qel")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open " + missing + "\n");
    EXPECT_FALSE(fs::exists(file("out.qel")));
}

TEST_F(QelppTest, UnwritableOutput) {
    writeFile(file("in.qel"), kSample);
    const std::string output = file("no/such/dir/out.qel");
    const Outcome r = runQelpp({file("in.qel"), output});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open " + output + "\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(QelppTest, SameInputAndOutputRefusedUntouched) {
    writeFile(file("in.qel"), kSample);
    const Outcome r = runQelpp({file("in.qel"), file("in.qel")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't use same input and output file\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(file("in.qel")), kSample);
}

TEST_F(QelppTest, DirectoryAsInputCannotBeOpened) {
    // Opening a directory for reading succeeds on Linux and only the read fails, yet the message
    // must be that of a file that cannot be opened.
    const Outcome r = runQelpp({dir_.string(), file("out.qel")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open " + dir_.string() + "\n");
    EXPECT_FALSE(fs::exists(file("out.qel")));
}

TEST_F(QelppTest, SameFileUnderAnotherNameRefusedUntouched) {
    writeFile(file("in.qel"), kSample);
    fs::create_symlink(file("in.qel"), file("symbolic.qel"));
    fs::create_hard_link(file("in.qel"), file("hard.qel"));
    // Comparing the names as text would miss all three. Resolving dots and symbolic links would
    // still miss the hard link, which is a full name of its own, so the files themselves have to
    // be compared.
    const std::vector<fs::path> otherNames = {dir_ / "." / "in.qel", file("symbolic.qel"), file("hard.qel")};
    for (const fs::path& output : otherNames) {
        const Outcome r = runQelpp({file("in.qel"), output});
        EXPECT_EQ(r.status, 1) << output;
        EXPECT_EQ(r.err, "Can't use same input and output file\n") << output;
        EXPECT_EQ(readFile(file("in.qel")), kSample) << output;
    }
}

// Bad input is refused with its line, and neither an existing output nor standard output
// receives anything.
TEST_F(QelppTest, BadInputNamesLineAndLosesNothing) {
    struct Case {
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"(a\n (b \"c)\n", "Quoted text is not closed"},
        {"(a)\n)", "Closing parenthesis without an opening one"},
        {"(a)\n(b (c)", "Opening parenthesis is never closed"},
    };
    writeFile(file("out.qel"), "kept");
    for (const Case& c : cases) {
        writeFile(file("in.qel"), c.input);
        Outcome r = runQelpp({file("in.qel"), file("out.qel")});
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, c.message + " (file=" + file("in.qel").string() + ", line=2)\n");
        EXPECT_EQ(readFile(file("out.qel")), "kept");
        EXPECT_EQ(names(), (std::vector<std::string>{"in.qel", "out.qel"}));

        // Standard input has no name to give, so the message has the line alone.
        r = runQelpp({}, c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, c.message + " (line=2)\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(QelppTest, WriteErrorsAreReported) {
    writeFile(file("in.qel"), kSample);
    // /dev/full can be opened, but a write to it fails for lack of space, so the error comes only
    // after the output was opened.
    Outcome r = runQelpp({file("in.qel"), "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't write /dev/full\n");

    r = runQelpp({file("in.qel")}, {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't write standard output\n");
}

// The mask drops the file type and keeps the permission, set-id and sticky bits, so the result
// compares directly with a value such as 0640.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// The output replaces the file a name stands for, with that file's mode; a new file gets
// the mode that the umask allows.
TEST_F(QelppTest, OutputReplacesFileKeepingModeAndLinks) {
    writeFile(file("in.qel"), kSample);
    // The mode set next, 0640, differs from the 0644 that a new file gets under the common umask
    // 022, so there a mode that was not carried over shows.
    writeFile(file("old.qel"), "old");
    ::chmod(file("old.qel").c_str(), 0640);
    fs::create_symlink(file("old.qel"), file("link.qel"));

    const Outcome r = runQelpp({file("in.qel"), file("link.qel")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_symlink(file("link.qel")));
    EXPECT_EQ(readFile(file("old.qel")), kLaidOut);
    EXPECT_EQ(modeOf(file("old.qel")), 0640u);

    EXPECT_EQ(runQelpp({file("in.qel"), file("new.qel")}).status, 0);
    // umask can be read only by setting it, so the old value is put back at once. The child
    // inherited the same mask: 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(file("new.qel")), 0666u & ~mask);
    EXPECT_EQ(names(), (std::vector<std::string>{"in.qel", "link.qel", "new.qel", "old.qel"}));
}

// A link that points at no file yet is written through: the link stays, and the file it
// names is made. A loop of links is refused.
TEST_F(QelppTest, DanglingLinkIsWrittenThrough) {
    writeFile(file("in.qel"), kSample);
    // The target is relative, so it counts from the link's own folder, not from the directory the
    // child runs in. chain.qel adds a second step: chain.qel, dangling.qel, made.qel.
    fs::create_symlink("made.qel", file("dangling.qel"));
    fs::create_symlink(file("dangling.qel"), file("chain.qel"));
    Outcome r = runQelpp({file("in.qel"), file("chain.qel")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_symlink(file("dangling.qel")));
    EXPECT_TRUE(fs::is_symlink(file("chain.qel")));
    EXPECT_EQ(readFile(file("made.qel")), kLaidOut);
    EXPECT_EQ(names(), (std::vector<std::string>{"chain.qel", "dangling.qel", "in.qel", "made.qel"}));

    // Each link names the other, so following them reaches no file, and a search without a limit
    // would not end.
    fs::create_symlink("loop2.qel", file("loop1.qel"));
    fs::create_symlink("loop1.qel", file("loop2.qel"));
    r = runQelpp({file("in.qel"), file("loop1.qel")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Couldn't open " + file("loop1.qel").string() + "\n");
    EXPECT_TRUE(fs::is_symlink(file("loop1.qel")));
}

}  // namespace
