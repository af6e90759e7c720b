// Saves and To File runs against every kind of target a user can name. Whatever goes
// wrong (a full disk, a killed process, a refusal) the old contents stay whole; only a
// regular file, or the file a link leads to, is ever replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

// A file system without hard links, for the tests that set linkRefusal: the one link()
// of this program answers as such a file system would.
namespace {
int linkRefusal = 0;
}

extern "C" int link(const char* from, const char* to) noexcept {
    if (linkRefusal == 0) return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
    errno = linkRefusal;
    return -1;
}

namespace qel {
namespace {

namespace fs = std::filesystem;

const std::string oldText = "old contents that must survive\n";

// How the child that saves or runs is held back.
enum class Limit {
    None,
    FullDisk,      // writes past a few bytes fail
    Killed,        // writing past a few bytes kills it
    Unprivileged,  // runs as nobody when started as root, so permissions count
};

struct ChildOutcome {
    int signal = 0;  // the signal that ended the child, 0 when it exited
    int code = -1;   // the error it raised, 0 for none
};

// fileLimit: the bytes a file may hold under FullDisk and Killed.
ChildOutcome inChild(Limit limit, const std::function<int()>& body, rlim_t fileLimit = 4) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (limit == Limit::FullDisk || limit == Limit::Killed) {
            const rlimit small{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::signal(SIGXFSZ, limit == Limit::FullDisk ? SIG_IGN : SIG_DFL);
        }
        if (limit == Limit::Unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const int code = body();
        if (::write(report[1], &code, sizeof code) != sizeof code) ::_exit(3);
        ::_exit(0);
    }
    ::close(report[1]);
    ChildOutcome outcome;
    if (::read(report[0], &outcome.code, sizeof outcome.code) != sizeof outcome.code) outcome.code = -1;
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ReplacedFiles : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        home_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        fs::current_path(home_);
        ::chmod(folder_.path().c_str(), 0700);
        KindRunTest::TearDown();
    }

    // What a save of the program to the target raised.
    int save(RootContext* program) {
        const int code = raisedCode([&] { ProgramFile::saveToFile(program, "values.txt", {}); });
        errClear();
        return code;
    }
    // 0 when the program ran to its end, else its error. As the workspace does, a run
    // that ends gets postRun, which closes its files; one that fails does not.
    int runOf(RootContext* program) {
        const std::vector<std::string> log = run(program);
        errClear();
        if (!log.empty() && log.back() == "-> stop") {
            program->postRun(false);
            return 0;
        }
        return log.empty() ? -1 : std::stoi(log.back().substr(sizeof "-> error"));
    }

    TempFolder folder_;
    fs::path home_;
};

TEST_P(ReplacedFiles, NoFailureLosesTheOldFileAndOnlyFilesAreReplaced) {
    RootContext* writes = load("tofromfile.qel");
    RootContext* fails = load("tofilefails.qel");
    ASSERT_NE(writes, nullptr);
    ASSERT_NE(fails, nullptr);
    const fs::path folder = folder_.path();
    const fs::path target = folder / "values.txt";

    enum Kind { File, Fifo, Device };
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: this machine cannot make the target
        Limit limit;
        int saveCode;  // 0: the save replaces the file
        int runCode;   // for the program that writes all of its output
        Kind kind;
    };
    const auto plainFile = [&] {
        std::ofstream(target, std::ios::binary) << oldText;
        return true;
    };
    const Case cases[] = {
        {"full disk", plainFile, Limit::FullDisk, 724, 724, File},
        {"read-only file",
         [&] {
             plainFile();
             ::chmod(folder.c_str(), 0777);
             return ::chmod(target.c_str(), 0444) == 0;
         },
         Limit::Unprivileged, 702, 702, File},
        {"read-only folder",
         [&] {
             plainFile();
             ::chmod(target.c_str(), 0666);
             return ::chmod(folder.c_str(), 0555) == 0;
         },
         Limit::Unprivileged, 702, 702, File},
        {"link loop",
         [&] {
             fs::create_symlink("loop.txt", target);
             fs::create_symlink("values.txt", folder / "loop.txt");
             return true;
         },
         Limit::None, 728, 728, File},
        {"pipe", [&] { return ::mkfifo(target.c_str(), 0600) == 0; }, Limit::None, 732, 0, Fifo},
        {"device node", [&] { return ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, Limit::None,
         732, 0, Device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here\n";
            continue;
        }
        const std::set<std::string> before = entries(folder);
        // A pipe with a reader never blocks the writer's open.
        const int reader = c.kind == Fifo ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK) : -1;

        const ChildOutcome saved = inChild(c.limit, [&] { return save(writes); });
        EXPECT_EQ(saved.code, c.saveCode);
        EXPECT_EQ(entries(folder), before) << "a failed save leaves nothing behind";
        // A To File of a pipe or a device writes into it as it stands; the program's own
        // error ends that run.
        const ChildOutcome ran = inChild(c.limit, [&] { return runOf(c.kind == File ? writes : fails); });
        if (c.kind == File) {
            EXPECT_EQ(ran.code, c.runCode);
        }
        const ChildOutcome failed = inChild(c.limit, [&] { return runOf(fails); });
        EXPECT_NE(failed.code, 0);
        if (reader >= 0) ::close(reader);

        struct stat st {};
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        // Nothing else ever takes the target's place; a file keeps its old contents.
        const bool sameKind = c.kind == Fifo ? S_ISFIFO(st.st_mode) : c.kind == Device ? S_ISCHR(st.st_mode) : true;
        EXPECT_TRUE(sameKind);
        EXPECT_EQ(S_ISREG(st.st_mode) ? contents(target) : oldText, oldText);

        ::chmod(folder.c_str(), 0700);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }
}

TEST_P(ReplacedFiles, AKilledWriterLeavesTheOldFileAndTheNextSaveClearsItsTemporary) {
    RootContext* writes = load("tofromfile.qel");
    ASSERT_NE(writes, nullptr);
    const fs::path target = fs::path(folder_.path()) / "values.txt";
    std::ofstream(target, std::ios::binary) << oldText;

    EXPECT_EQ(inChild(Limit::Killed, [&] { return save(writes); }).signal, SIGXFSZ);
    EXPECT_EQ(inChild(Limit::Killed, [&] { return runOf(writes); }).signal, SIGXFSZ);
    EXPECT_EQ(contents(target), oldText);
    // The second writer cleared the first one's temporary; its own is left.
    EXPECT_EQ(entries(folder_.path()).size(), 2U) << "the last killed writer's temporary";

    EXPECT_EQ(save(writes), 0);
    EXPECT_EQ(contents(fs::path(folder_.path()) / "values.txt.bak"), oldText);
    EXPECT_EQ(entries(folder_.path()), (std::set<std::string>{"values.txt", "values.txt.bak"}));
    // The program's output replaces the saved file whole once the run has ended.
    EXPECT_EQ(runOf(writes), 0);
    EXPECT_EQ(contents(target), "0\n1.5\n3\n4.5\n");
}

TEST_P(ReplacedFiles, ADanglingLinkIsWrittenThroughAndStays) {
    RootContext* writes = load("tofromfile.qel");
    ASSERT_NE(writes, nullptr);
    const fs::path folder = folder_.path();
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "save" : "To File");
        fs::create_directory(folder / "real");
        fs::create_symlink("real/values.txt", folder / "values.txt");
        EXPECT_EQ(saving ? save(writes) : runOf(writes), 0);
        EXPECT_TRUE(fs::is_symlink(folder / "values.txt"));
        const std::string text = contents(folder / "real" / "values.txt");
        EXPECT_EQ(saving ? text.substr(0, 11) : text, saving ? "(saveFormat" : "0\n1.5\n3\n4.5\n");
        EXPECT_EQ(entries(folder / "real"), std::set<std::string>{"values.txt"});
        fs::remove_all(folder / "real");
        fs::remove(folder / "values.txt");
    }
}

// Where the file system has no hard links the old file is copied to its backup name. The
// copy replaces the old backup only once whole: a save that fails leaves both files as they
// were, and nothing beside them.
TEST_P(ReplacedFiles, WithoutHardLinksTheBackupIsACopy) {
    RootContext* writes = load("tofromfile.qel");
    ASSERT_NE(writes, nullptr);
    const fs::path folder = folder_.path();
    const fs::path target = folder / "values.txt";
    const fs::path backup = folder / "values.txt.bak";
    // Larger than a file may grow in the children held back, which the new program text is not.
    const std::string largeOld(1 << 20, 'o');
    const std::string olderText = "the backup before\n";
    const struct {
        const char* what;
        int refusal;
        Limit limit;
        int saveCode;  // -1: killed
    } cases[] = {
        {"links not permitted", EPERM, Limit::None, 0},
        {"too many links", EMLINK, Limit::None, 0},
        {"links not permitted, full disk", EPERM, Limit::FullDisk, 724},
        {"too many links, killed", EMLINK, Limit::Killed, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::binary) << largeOld;
        std::ofstream(backup, std::ios::binary) << olderText;
        linkRefusal = c.refusal;
        const ChildOutcome saved = inChild(c.limit, [&] { return save(writes); }, 1 << 16);
        linkRefusal = 0;
        EXPECT_EQ(saved.code, c.saveCode);
        EXPECT_EQ(saved.signal, c.limit == Limit::Killed ? SIGXFSZ : 0);
        if (c.saveCode == 0) {
            EXPECT_TRUE(contents(backup) == largeOld);
            EXPECT_EQ(contents(target).substr(0, 11), "(saveFormat");
            EXPECT_EQ(fs::hard_link_count(target), 1U);
        } else {
            EXPECT_TRUE(contents(target) == largeOld);
            EXPECT_EQ(contents(backup), olderText);
        }
        if (c.limit != Limit::Killed) {
            EXPECT_EQ(entries(folder), (std::set<std::string>{"values.txt", "values.txt.bak"}));
        }
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacedFiles, ::testing::Values(COMPAT_50), modeName);

}  // namespace
}  // namespace qel
