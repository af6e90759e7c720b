#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tfnpipe.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iostream.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The programs run in a scratch folder, where their pipes are made.
class NamedPipes : public KindRunInFolderTest {
protected:
    static bool isFifo(const char* name) {
        struct stat info {};
        return ::stat(name, &info) == 0 && S_ISFIFO(info.st_mode) && (info.st_mode & 0777) == 0600;
    }
};

// A shell script at the other end waits for the program to make the pipes, reads its
// line and answers with the reals swapped and the words in capitals.
TEST_P(NamedPipes, AProgramAndAShellScriptTalkThroughThem) {
    RootContext* program = load("namedpipe.qel");
    ASSERT_NE(program, nullptr);
    FILE* script = ::popen(
        "while [ ! -p toscript.pipe ] || [ ! -p fromscript.pipe ]; do sleep 0.01; done\n"
        "read a b w1 w2 < toscript.pipe\n"
        "printf '%s %s\\n%s\\n' \"$b\" \"$a\" \"$(echo \"$w1 $w2\" | tr a-z A-Z)\" > fromscript.pipe\n"
        "echo done\n",
        "r");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(run(program), (Log{"Got [2.25, 1.5] \"TWO WORDS\"", "-> stop"}));
    program->postRun(false);
    char line[32] = {};
    EXPECT_NE(std::fgets(line, sizeof line, script), nullptr);
    EXPECT_EQ(::pclose(script), 0);
    EXPECT_TRUE(isFifo("toscript.pipe"));
    EXPECT_TRUE(isFifo("fromscript.pipe"));
}

// Without a peer an open or a read ends after the path's time-out; a file that is no
// pipe is refused.
TEST_P(NamedPipes, NoPeerOrNoPipeEndsTheRunWithAnError) {
    struct Case {
        const char* what;
        const char* firstTransaction;
        bool plainFileInTheWay;
        int error;
    };
    const Case cases[] = {
        {"nobody reads", "WRITE TEXT 1 EOL", false, 853},
        {"nobody writes", "READ TEXT x REAL", false, 853},
        {"a plain file in the way", "WRITE TEXT 1 EOL", true, 710},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("toscript.pipe");
        std::filesystem::remove("fromscript.pipe");
        if (c.plainFileInTheWay) std::ofstream("toscript.pipe") << "plain\n";
        RootContext* program = load("namedpipe.qel");
        ASSERT_NE(program, nullptr);
        auto* pipes = static_cast<TFNPipe*>(program->deviceAt(0));
        pipes->ioPathForRead()->timeout(0.2);
        pipes->ioPathForWrite()->timeout(0.2);
        pipes->parseAt(c.firstTransaction, 0);
        EXPECT_EQ(run(program), (Log{"-> error " + std::to_string(c.error)})) << c.what;
        errClear();
        program->postRun(true);
    }
}

// The pipes are made at the first open after they were named, not at every open: one
// removed since is not made again until a pipe is renamed, and what is found in its place
// must be a pipe.
TEST_P(NamedPipes, ThePipesAreMadeOnceForTheirNames) {
    struct Case {
        const char* what;
        std::function<void(TFNPipe*)> between;
        const char* reads;
        int error;
    };
    const Case cases[] = {
        {"nothing renamed", [](TFNPipe*) {}, "fromscript.pipe", 322},
        {"the read pipe renamed", [](TFNPipe* pipes) { pipes->readPipeName("again.pipe"); }, "again.pipe", 0},
        {"the write pipe renamed", [](TFNPipe* pipes) { pipes->writePipeName("other.pipe"); }, "fromscript.pipe", 0},
        {"a plain file in its place", [](TFNPipe*) { std::ofstream("fromscript.pipe") << "plain\n"; },
         "fromscript.pipe", 710},
    };
    for (const Case& c : cases) {
        RootContext* program = load("namedpipe.qel");
        ASSERT_NE(program, nullptr);
        auto* pipes = static_cast<TFNPipe*>(program->deviceAt(0));
        pipes->openForRead();
        ASSERT_TRUE(isFifo("fromscript.pipe"));
        ASSERT_TRUE(isFifo("toscript.pipe"));
        pipes->ioPathForRead()->close();
        std::filesystem::remove("fromscript.pipe");
        std::filesystem::remove("toscript.pipe");
        c.between(pipes);
        EXPECT_EQ(raisedCode([&] { pipes->openForRead(); }), c.error) << c.what;
        if (!c.error) {
            EXPECT_TRUE(isFifo(c.reads)) << c.what;
            EXPECT_TRUE(isFifo(pipes->writePipeName())) << c.what;
        }
        errClear();
        pipes->ioPathForRead()->close();
        for (const char* name : {"fromscript.pipe", "toscript.pipe", "again.pipe", "other.pipe"})
            std::filesystem::remove(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NamedPipes, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
