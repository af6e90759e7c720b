/*
 * Checks that an output file is all or nothing, whichever way it is opened. Each case starts from
 * a file with the old text, opens it through an OutputFile, commits or not, lets the object go and
 * then compares the bytes on disk. DiskFullAt makes a commit run out of room by lowering the
 * process's file size limit.
 */
#include "tools/outputfile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/testsupport/scratchdir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Files may grow to no more than limit bytes while it lives: a disk that is full there.
class DiskFullAt {
public:
    explicit DiskFullAt(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default; with
        // the signal ignored the write fails with EFBIG instead, and commit can report it.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit drops. A process without privileges could not raise the hard one
        // again in the destructor.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~DiskFullAt() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFullAt(const DiskFullAt&) = delete;
    DiskFullAt& operator=(const DiskFullAt&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class OutputFileTest : public ScratchDirTest {
protected:
    static constexpr const char* kOld = "(the old text)\n";
};

// Whether the file is written through a temporary file or in place (its folder taking
// none), it holds either the whole new text or its old bytes, never a part.
TEST_F(OutputFileTest, HoldsTheNewTextOrTheOld) {
    const std::string longer(4000, 'x');
    struct Case {
        const char* what;
        std::string text;
        bool commit;
        rlim_t diskFullAt;  // 0: room enough
        bool written;
    };
    // The old text has 15 bytes: the 4 of "(a)\n" show that no tail of it remains, and 4000 bytes
    // against a limit of 1000 fail part of the way through.
    const Case cases[] = {
        {"shorter", "(a)\n", true, 0, true},
        {"longer", longer, true, 0, true},
        {"never committed (bad input)", "(a)\n", false, 0, false},
        {"a disk full before the end", longer, true, 1000, false},
    };
    for (const bool inPlace : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(inPlace ? "in place: " : "replaced: ") + c.what;
            std::ofstream(dir_ / "out.qel", std::ios::binary | std::ios::trunc) << kOld;
            {
                // The inner scope ends the OutputFile before the checks, so what its destructor
                // does is tested too.
                OutputFile out;
                const std::string name = (dir_ / "out.qel").string();
                ASSERT_TRUE(inPlace ? out.openInPlace(name) : out.open(name)) << what;
                if (c.commit) {
                    bool committed = false;
                    if (c.diskFullAt) {
                        DiskFullAt full(c.diskFullAt);
                        committed = out.commit(c.text);
                    } else {
                        committed = out.commit(c.text);
                    }
                    EXPECT_EQ(committed, c.written) << what;
                }
            }
            EXPECT_EQ(readFile(dir_ / "out.qel"), c.written ? c.text : std::string(kOld)) << what;
            // Just out.qel may be left: no temporary file stays behind, even after a failed or
            // missing commit.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << what;
        }
    }
}

TEST_F(OutputFileTest, InPlaceTakesOnlyAnExistingRegularFile) {
    OutputFile missing, folder;
    EXPECT_FALSE(missing.openInPlace((dir_ / "missing.qel").string()));
    EXPECT_FALSE(folder.openInPlace(dir_.string()));
}

}  // namespace
}  // namespace qel
