/*
 * Runs the built compiler as a separate process and checks its exit status, its messages and the
 * files it leaves. A test writes a source into the scratch directory, calls run() with the
 * arguments and then reads the outputs there. run() collects standard error in a file of the same
 * directory and deletes it before returning, so that names() lists only sources and compiled
 * files.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/testsupport/scratchdir.h"

extern char** environ;

namespace qel {
// The built compiler, written into this test program by the build.
const char* xoidcPath();
}  // namespace qel

namespace {

namespace fs = std::filesystem;

const char kMeter[] =
    "REVISION 2.0;\n"
    "COMPONENT RANGE_SET; TYPE DISCRETE; VALUES LOW HIGH; INITIAL LOW; END COMPONENT;\n"
    "PANEL METER; BUTTON RANGE_SET; FONT 10 20; END BUTTON; END PANEL;\n";
const char kWarning[] = "Warning: Not a standard font size.\n";
const char kBanner[] = "Xo Instrument Driver Compiler  Version A.07.00\n";

// The status stays -1 when the program could not be started or did not exit by itself, so it
// cannot be mistaken for 0 or 1.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the built xoidc with the scratch directory as its working directory.
class XoidcProgramTest : public qel::ScratchDirTest {
protected:
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a program is started to read it.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    std::string read(const std::string& name) { return qel::readFile(dir_ / name); }

    Outcome run(const std::vector<std::string>& args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the child changes its directory. Relative names such as out/meter.cid then resolve
        // in the scratch directory while the test program stays where it is.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        // A file takes any amount of messages without a reader, so run() can simply wait for the
        // child and read the text afterwards.
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The pointers borrow from args and from the path, both of which outlive the spawn. The
        // list has to end with a null pointer. The path goes in as argv[0], which the usage
        // message repeats.
        std::vector<char*> argv{const_cast<char*>(qel::xoidcPath())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        Outcome o;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, qel::xoidcPath(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        // A child ended by a signal fails WIFEXITED and leaves the status at -1.
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
        o.err = read("stderr.txt");
        fs::remove(dir_ / "stderr.txt");
        return o;
    }

    std::vector<std::string> names(const fs::path& in) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(in)) found.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(XoidcProgramTest, UsageErrorsNameTheProgram) {
    const std::string usage = std::string("Usage: ") + qel::xoidcPath() + " [-o output_directory] id_file.\n";
    // In turn: no source, two sources, an option that is not accepted, -o without its directory,
    // and nothing after the end of the options.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a.id", "b.id"}, {"-x", "a.id"}, {"-o"}, {"-q", "--"}}) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "\n" + usage + "Parsing aborted.\n");
    }
}

TEST_F(XoidcProgramTest, NamesTheOutputAfterTheSource) {
    write("meter.id", kMeter);
    fs::create_directory(dir_ / "out");
    // The cases cover -o with its directory as the next argument or joined to it, a closing slash,
    // a source with and without its extension, and -- before the source.
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"-q", "-o", "out", "meter"}, "out/meter.cid"},
        {{"-q", "-oout/", "meter.id"}, "out/meter.cid"},
        {{"-q", "--", "meter"}, "meter.cid"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(fs::exists(dir_ / c.output)) << c.output;
        EXPECT_EQ(read(c.output).substr(0, 10), "Xo Krm CID");
        // Two cases write the same path, so a file left behind could let the second one pass
        // without any output.
        fs::remove(dir_ / c.output);
    }
    // From here only meter.ID exists: the extension is accepted in capitals too, and the output
    // still ends in a lower-case .cid.
    fs::rename(dir_ / "meter.id", dir_ / "meter.ID");
    EXPECT_EQ(run({"-q", "meter.ID"}).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "meter.cid"));
}

TEST_F(XoidcProgramTest, FileErrorsEndTheRun) {
    // Both files exist, so the first case can fail only on the extension, and the last gets past
    // its source to the missing output directory.
    write("meter.txt", kMeter);
    write("meter.id", kMeter);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-q", "meter.txt"}, "Invalid filename extension, should be '.id'.\n"},
        {{"-q", "gauge"}, "Cannot open file: 'gauge.id'.  No such file or directory.\n"},
        {{"-q", "-o", "missing", "meter"}, "Cannot create file: 'missing/meter.cid'.  No such file or directory.\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "\n" + c.message + "Parsing aborted.\n");
    }
}

TEST_F(XoidcProgramTest, BannerVerboseAndWarningLevel) {
    write("meter.id", kMeter);
    const Outcome plain = run({"meter"});
    EXPECT_EQ(plain.status, 0);
    // rfind with position 0 looks only at the start of the text, so this checks that the banner
    // comes first.
    EXPECT_EQ(plain.err.rfind(kBanner, 0), 0u) << plain.err;
    EXPECT_NE(plain.err.find(kWarning), std::string::npos);
    const std::string compiled = read("meter.cid");

    const Outcome verbose = run({"-q", "-v", "-a", "-d", "meter"});
    EXPECT_EQ(verbose.err.rfind("Compiling the 'meter' driver...\n", 0), 0u) << verbose.err;

    // One W silences the warning, and a second brings it back, as the next line shows. Options
    // without an argument may share one dash.
    EXPECT_EQ(run({"-qW", "meter"}).err, "");
    EXPECT_NE(run({"-q", "-W", "-W", "meter"}).err.find(kWarning), std::string::npos);
    EXPECT_NE(run({"-q", "-w", "meter"}).err.find(kWarning), std::string::npos);

    // -c and -r each use up the following argument and -m has its own joined on. None of them may
    // change the result, which has to equal that of the plain run byte for byte.
    EXPECT_EQ(run({"-q", "-c", "anything", "-r", "anything", "-manything", "meter"}).status, 0);
    EXPECT_EQ(read("meter.cid"), compiled);
    EXPECT_EQ(run({"-q", "-s", "meter"}).status, 0);
    EXPECT_EQ(read("meter.cid").substr(128, 2), "**");
}

TEST_F(XoidcProgramTest, AFailedCompilationKeepsTheOldFile) {
    write("meter.id", kMeter);
    // The rest of the test compares with this file, so it stops here if the first compilation
    // fails.
    ASSERT_EQ(run({"-q", "meter"}).status, 0);
    const std::string good = read("meter.cid");
    write("meter.id", std::string(kMeter) + "PANEL METER; END PANEL;\n");
    const Outcome o = run({"-qW", "meter"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "\nLine     4: PANEL METER; END PANEL;\n"
              "                  ^^^^^\n"
              "Panel already defined.\n"
              "Parsing aborted.\n");
    EXPECT_EQ(read("meter.cid"), good);
    // The failed run must also leave no unfinished output behind.
    EXPECT_EQ(names(dir_), (std::vector<std::string>{"meter.cid", "meter.id"}));
}

}  // namespace
