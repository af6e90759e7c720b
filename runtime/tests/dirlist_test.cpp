/*
 * Checks the directory list against a small tree of real files, and the lower-level reader that
 * hands out raw directory entries. The fixture builds the tree under a name holding the process id
 * and registers a watcher as the list's dependent. Tests then open a path, whose last part is a
 * base name rather than part of the directory, and compare the names listed with the announcements
 * the watcher collected. Changing the extension filter shows up after the next read, so the tests
 * call reRead() after setting it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/dirlist.h"
#include "runtime/dirread.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// Counts the announcements of a re-read list.
class ListWatcher : public DepObject {
    QEL_CLASS(ListWatcher, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int) override { aspects.push_back(aspectOf(change)); }
    std::vector<int> aspects;
};

QEL_DEFINE_CLASS(ListWatcher, nullptr);

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class DirectoryListing : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash matters: the tests append bare names to root, as in root + "a".
        root = (fs::temp_directory_path() / ("dirlist_test_" + std::to_string(getpid()))).string() + "/";
        fs::create_directories(root + "d");
        for (const char* name : {"a.txt", "B.TXT", "c.doc", "report", "reply", "d/inner.txt", "Zeta.txt"})
            std::ofstream(root + name) << "x";
        list = DirList::new_();
        watcher = ListWatcher::new_();
        list->addDependent(watcher);
    }
    // The list goes first, because the watcher is registered with it as a dependent and must
    // outlive it.
    void TearDown() override {
        list->free();
        watcher->free();
        fs::remove_all(root);
        errClear();
    }
    static Names names(DirList* l) {
        Names v;
        for (int i = 0; i < l->size(); ++i) v.emplace_back(l->strAt(i));
        return v;
    }
    std::string root;
    DirList* list = nullptr;
    ListWatcher* watcher = nullptr;
};

TEST_F(DirectoryListing, AFilterKeepsDirectoriesAndMatchingFilesSortedIgnoringCase) {
    list->extension(".txt");
    list->open((root + "a").c_str());
    EXPECT_EQ(names(list), (Names{"../", "a.txt", "B.TXT", "d/", "Zeta.txt"}));
    EXPECT_EQ(watcher->aspects, std::vector<int>{aspectOf(Change::value)});
    list->extension(nullptr);
    list->reRead();
    EXPECT_EQ(names(list), (Names{"../", "a.txt", "B.TXT", "c.doc", "d/", "reply", "report", "Zeta.txt"}));
    // Several extensions: each whole, none a prefix of another.
    list->extension(".doc;*.TXT");
    list->reRead();
    EXPECT_EQ(names(list), (Names{"../", "a.txt", "B.TXT", "c.doc", "d/", "Zeta.txt"}));
    // ".do" is a prefix of ".doc" and ".tx" of ".txt", so neither matches a file; directories pass
    // whatever the filter says.
    list->extension(".do;*.tx");
    list->reRead();
    EXPECT_EQ(names(list), (Names{"../", "d/"}));
}

TEST_F(DirectoryListing, TheSameDirectoryIsReadOnceButOneSpelledInOtherCaseIsAnother) {
    list->open((root + "a").c_str());
    // Same directory, different base name: the list is kept and the announcement count stays at 1.
    list->open((root + "b").c_str());
    EXPECT_EQ(watcher->aspects.size(), 1u);
    // Rebuilds root without its trailing slash and adds "/D/x". The tree has only "d", so this
    // relies on a file system that tells case apart.
    const std::string upper = fs::path(root).parent_path().parent_path().string() + "/" +
                              fs::path(root).parent_path().filename().string() + "/D/x";
    list->open(upper.c_str());  // no such directory: an empty list, still announced
    EXPECT_EQ(watcher->aspects.size(), 2u);
    EXPECT_EQ(list->size(), 0);
}

TEST_F(DirectoryListing, ABareNameReadsNothingUntilAskedAndThenListsTheCurrentDirectory) {
    // Without a slash there is no directory part, so directoryName() is null until something is
    // read.
    list->open("justaname");
    EXPECT_EQ(list->directoryName(), nullptr);
    EXPECT_TRUE(watcher->aspects.empty());
    const auto cwd = fs::current_path();
    fs::current_path(root + "d");
    list->reRead();
    // The old working directory comes back before TearDown deletes the tree, or the process would
    // be left in a removed directory.
    fs::current_path(cwd);
    EXPECT_EQ(names(list), (Names{"../", "inner.txt"}));
}

struct Completion {
    const char* typed;
    const char* path;
    Names listed;  // empty: the root directory still listed
};

// "re" fits reply and report, which share "rep", so completion stops there. "repo" fits report
// alone and becomes the whole name. "d" gains its slash, and that directory is then listed instead
// of root.
TEST_F(DirectoryListing, CompletionAddsTheLongestSharedContinuation) {
    const std::vector<Completion> cases = {
        {"re", "rep", {}},
        {"repo", "report", {}},
        {"d", "d/", {"../", "inner.txt"}},
        {"Ze", "Zeta.txt", {}},
        {"ze", "ze", {}},  // names are matched as spelled
        {"q", "q", {}},
    };
    for (const auto& c : cases) {
        // Starting from an empty list means the names checked below come from this case's own
        // read.
        list->clear();
        list->autoComplete((root + c.typed).c_str());
        EXPECT_EQ(list->fullPath(), root + c.path) << c.typed;
        // Eight entries make up root's listing: "../", "d/" and six files.
        if (!c.listed.empty()) EXPECT_EQ(names(list), c.listed) << c.typed;
        else EXPECT_EQ(list->size(), 8) << c.typed;
    }
}

TEST_F(DirectoryListing, PositionsNamesAndBounds) {
    list->open((root + "B").c_str());
    EXPECT_STREQ(list->baseName(), "B");
    EXPECT_EQ(list->baseNameOffset(), 2);  // B.TXT; finding a line in the view ignores case
    // The sorted order is ../, a.txt, B.TXT, c.doc, d/, reply, report, Zeta.txt, so the first name
    // starting with "rep" is at 5.
    EXPECT_EQ(list->firstOffsetMatching("rep"), 5);
    EXPECT_EQ(list->firstOffsetMatching(nullptr), -1);
    // A directory is found without its slash: "d" gives the position of "d/".
    EXPECT_EQ(list->offsetOfStr("d"), 4);
    EXPECT_EQ(list->offsetOfStr("c.doc"), 3);
    EXPECT_EQ(list->offsetOfStr("C.DOC"), -1);
    EXPECT_EQ(raised([&] { list->strAt(list->size()); }).message, "Value 8 out of bounds (valid range = [0..7])");
    errClear();
    EXPECT_EQ(raisedCode([&] { list->deleteAt(-1); }), 401);
    errClear();
    list->deleteAt(0);
    EXPECT_STREQ(list->strAt(0), "a.txt");
    EXPECT_EQ(list->size(), 7);
    ASSERT_NE(list->fileInfoAt(0), nullptr);
    // Deleting "../" moved a.txt to position 0, and its file information moved along: size 1 is
    // the single "x" written in SetUp.
    EXPECT_EQ(list->fileInfoAt(0)->size, 1);
}

// Short names give a width of 15, the 23-character name widens it to 23, and deleting that name
// brings it back to 15, so the width has to be worked out again on removal.
TEST_F(DirectoryListing, WidthFollowsTheNames) {
    auto* l = DirList::new_();
    l->addStr("ab");
    EXPECT_EQ(l->maxWidth(), 15);
    l->addStr("a-rather-long-file-name");
    EXPECT_EQ(l->maxWidth(), 23);
    l->deleteAt(1);
    EXPECT_EQ(l->maxWidth(), 15);
    l->free();
}

TEST_F(DirectoryListing, RunningOutOfMemoryWhileListingLeavesNothingBehind) {
    expectEachAllocationFailureRaises([&] {
        // Owned frees the list when a raise leaves the block part way.
        Owned<DirList> l(DirList::new_());
        l->extension(".txt");
        l->autoComplete((root + "d").c_str());
        l->strAt(0);
    });
}

TEST(DirectoryReading, GivesEveryEntryOnceAndNothingForMissingDirectories) {
    EXPECT_EQ(dirOpen(nullptr), nullptr);
    EXPECT_EQ(dirOpen(""), nullptr);
    EXPECT_EQ(dirOpen("/no/such/directory"), nullptr);
    const auto dir = fs::temp_directory_path() / ("dirread_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "only") << "";
    DirHandle* h = dirOpen(dir.c_str());
    ASSERT_NE(h, nullptr);
    Names seen;
    while (const DirEntry* e = dirRead(h)) {
        // The name is taken by its length below, and the record length must agree with it: "only"
        // has length 4 and record length 10.
        EXPECT_EQ(e->recordLength, e->nameLength + 6);
        seen.emplace_back(e->name, e->nameLength);
    }
    dirClose(h);
    // A directory yields its entries in no fixed order, so they are sorted before comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Names{".", "..", "only"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qel
