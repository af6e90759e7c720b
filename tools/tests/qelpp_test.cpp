#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kUsage[] = "Usage: qelpp input.qel output.qel\n  or   qelpp <input.qel >output.qel\n";
const char kSample[] = "(a (b c) d) # end\n";
const char kLaidOut[] = "(a\n  (b c)d)\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built qelpp in a scratch directory of its own, with standard input from a file.
class QelppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "qelppXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name) const { return dir_ / name; }

    Outcome runQelpp(const std::vector<std::string>& args, const std::string& input = {}) {
        writeFile(file("stdin"), input);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, file("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, file("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, file("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(QELPP_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        Outcome result;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, QELPP_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        result.out = readFile(file("stdout"));
        result.err = readFile(file("stderr"));
        return result;
    }

    fs::path dir_;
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
    const Outcome r = runQelpp({file("in.qel")}, "(ignored)");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kLaidOut);
}

TEST_F(QelppTest, NoIndentOptionSharesArgumentWithInputName) {
    writeFile(file("in.qel"), kSample);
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

}  // namespace
