/*
 * Covers two desktop services: the list of recent files, written to and read back from a
 * configuration folder, and the program that opens documents. Both tests work in temporary
 * folders, and the opener runs as a real child process whose arguments are read back from a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/strfifo.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/desktop.h"

namespace qel {
namespace {

std::vector<std::string> names(const StrArray* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->size(); ++i) out.emplace_back(list->strAt(i));
    return out;
}

using L = std::vector<std::string>;

TEST(RecentFiles, StoredInOrderAndReadBackLimited) {
    TempFolder config;
    // Keeps the user's own list out of the test. Declared after config, it is destroyed first.
    ScopedEnv home{"XDG_CONFIG_HOME", config.path().c_str()};
    StrFifo* empty = recentFileList(4);
    // With nothing stored yet the answer is an empty list and not null.
    EXPECT_EQ(empty->size(), 0);
    empty->free();
    StrFifo* list = StrFifo::new_();
    list->maxElements(4);
    for (const char* name : {"/p/a.qel", "/p/b c.qel", "/p/d.qel"}) list->addStr(name);
    EXPECT_TRUE(storeRecentFileList(list));
    list->free();
    // A later run reads the file again.
    StrFifo* all = recentFileList(4);
    EXPECT_EQ(names(all), (L{"/p/a.qel", "/p/b c.qel", "/p/d.qel"}));
    EXPECT_EQ(all->maxElements(), 4);
    all->free();
    StrFifo* two = recentFileList(2);
    // The smaller limit keeps the names added last.
    EXPECT_EQ(names(two), (L{"/p/b c.qel", "/p/d.qel"}));
    two->addStr("/p/line\nbreak");
    // A name with a line break makes the whole store answer false.
    EXPECT_FALSE(storeRecentFileList(two));
    two->free();
    StrFifo* none = StrFifo::new_();
    EXPECT_TRUE(storeRecentFileList(none));
    none->free();
    StrFifo* cleared = recentFileList(4);
    EXPECT_EQ(cleared->size(), 0);
    cleared->free();
}

TEST(DocumentOpener, DocumentIsOneArgumentNeverShellText) {
    TempFolder dir;
    const std::string out = dir.file("args");
    // Prints the number of arguments and the first one, so that a document split at its space
    // would show up.
    const std::string script = dir.write("opener", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out + "'\n");
    ::chmod(script.c_str(), 0755);
    documentOpener(script.c_str());
    const std::string document = "https://example.com/a b; touch " + dir.file("pwned");
    const pid_t pid = startDocumentOpener(document.c_str());
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting comes before reading, because the output is complete once the child has ended.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::stringstream got;
    got << std::ifstream(out).rdbuf();
    EXPECT_EQ(got.str(), "1|" + document);
    EXPECT_FALSE(std::ifstream(dir.file("pwned")).good());
    documentOpener(dir.file("no-such-program").c_str());
    // A program that cannot be started is answered as -1, not through a child's exit status.
    EXPECT_EQ(startDocumentOpener("x"), -1);
    EXPECT_EQ(startDocumentOpener(nullptr), -1);
    documentOpener(nullptr);
}

}  // namespace
}  // namespace qel
