/*
 * Checks the readers of help texts against small files in the test data folder and one made on the
 * spot. An index maps topics to file names and opens a help file for an entry, a help file splits
 * its text into nodes, and a node holds the lines of one topic. Objects made by the tests are
 * handed to keep and freed after each test, except where the memory test needs them gone sooner.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/helpfile.h"
#include "runtime/helpindex.h"
#include "runtime/helpnode.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/keptobjects.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string helpData = std::string(testDataDir()) + "/help/";

// Copies the lines, line ends included, so that one assertion compares a whole node.
Lines lines(const HelpNode* node) {
    Lines v;
    for (int i = 0; i < node->size(); ++i) v.emplace_back(node->strAt(i));
    return v;
}

class HelpReaders : public ::testing::Test, protected KeptObjects {
protected:
    // The error state is shared, so an error raised on purpose in one test is cleared before the
    // next one starts.
    void TearDown() override {
        freeAll();
        errClear();
    }
};

TEST_F(HelpReaders, IndexLinesGiveTopicsAndFilesBesideTheIndex) {
    auto* index = keep(HelpIndex::new_());
    index->open((helpData + "drivers.idx").c_str());
    struct Entry {
        std::string topic, file;
    };
    // A file name is the index's folder followed by the file part of the line, so a line without
    // that part gives the bare folder.
    const std::vector<Entry> expected = {
        {"Getting Started", helpData + "start.hlp"},
        {"Functions", helpData + "funcs.hlp"},
        {"", helpData},           // a blank line still gives an entry
        {"Unclosed topic", helpData},
        {"NoFile", helpData},
    };
    ASSERT_EQ(index->size(), static_cast<int>(expected.size()));
    for (int i = 0; i < index->size(); ++i) {
        EXPECT_EQ(index->topicAt(i), expected[i].topic) << i;
        EXPECT_EQ(index->fileNameAt(i), expected[i].file) << i;
    }
    // The widest topic is "Getting Started" with 15 characters, one more than "Unclosed topic".
    EXPECT_EQ(index->maxWidth(), 15);
    EXPECT_EQ(index->offsetOfTopic("Functions"), 1);
    // Topics are compared with case.
    EXPECT_EQ(index->offsetOfTopic("functions"), -1);
    EXPECT_STREQ(index->name(), (helpData + "drivers.idx").c_str());
    EXPECT_STREQ(index->defaultViewName(), "ListBox");
    EXPECT_EQ(raised([&] { index->topicAt(5); }).message, "Value 5 out of bounds (valid range = [0..4])");
}

TEST_F(HelpReaders, TopicsRunFromTheirHelpLineToEndHelp) {
    auto* file = keep(HelpFile::new_());
    file->open((helpData + "start.hlp").c_str());
    ASSERT_EQ(file->size(), 3);
    EXPECT_STREQ(file->helpNameAt(0), "Getting Started");
    EXPECT_EQ(lines(file->nodeAt(0)), (Lines{"First line.\n", "  Indented second line.\n", "HELP inside stays\n"}));
    EXPECT_STREQ(file->helpNameAt(1), "Quoted");
    EXPECT_EQ(lines(file->nodeAt(1)), Lines{"quoted body\n"});
    // A topic without a name answers nullptr rather than an empty text, so callers must test for
    // it before using the name.
    EXPECT_EQ(file->helpNameAt(2), nullptr);
    EXPECT_EQ(lines(file->nodeAt(2)), Lines{"unnamed body\n"});
    EXPECT_EQ(file->maxWidth(), 15);
    EXPECT_EQ(file->nodeNamed("Quoted"), file->nodeAt(1));
    EXPECT_EQ(file->nodeNamed("quoted"), nullptr);
    EXPECT_EQ(raisedCode([&] { file->nodeAt(3); }), 401);
}

TEST_F(HelpReaders, AFileWithoutTopicsIsOneUnnamedNode) {
    auto* file = keep(HelpFile::new_());
    file->open((helpData + "funcs.hlp").c_str());
    ASSERT_EQ(file->size(), 1);
    HelpNode* node = file->helpNodeAt(0);
    EXPECT_FALSE(node->hasName());
    EXPECT_EQ(lines(node), (Lines{"Plain text without topics.\n", "Second line.\n"}));
    // A node answers itself at offset 0, as if it were a list of one, and refuses other offsets.
    EXPECT_EQ(node->helpNodeAt(0), node);
    EXPECT_EQ(raised([&] { node->helpNodeAt(1); }).message, "Value 1 out of bounds (valid range = [0..0])");
    EXPECT_STREQ(node->defaultViewName(), "OKBox");
}

TEST_F(HelpReaders, IndexNodesAreKeptWhileHelpNodesAreNewEachTime) {
    auto* index = keep(HelpIndex::new_());
    index->open((helpData + "drivers.idx").c_str());
    // nodeAt loads the file once and answers the same object afterwards, which the test must not
    // free. helpNodeAt makes a new one that belongs to the caller, hence the keep below.
    HelpFile* kept = index->nodeAt(0);
    EXPECT_EQ(index->nodeAt(0), kept);
    EXPECT_STREQ(kept->name(), "Getting Started");
    EXPECT_EQ(index->nodeNamed("Functions")->size(), 1);
    HelpFile* fresh = keep(index->helpNodeAt(0));
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(fresh->size(), kept->size());
    // The entry of the blank line names the index's directory: no help file.
    EXPECT_EQ(raised([&] { index->nodeAt(2); }).message, "Cannot read file '" + helpData + "'");
}

TEST_F(HelpReaders, NamesFoundOnlyInTheInstallHelpFolderAreReadThere) {
    const fs::path install = fs::temp_directory_path() / ("help_test_" + std::to_string(getpid()));
    fs::create_directories(install / "xoids" / "help");
    std::ofstream(install / "xoids" / "help" / "only-installed.hlp") << "HELP Installed\nbody\nEND HELP\n";
    // installDir is global, so the old pointer is put back before the test ends. The checks in
    // between are EXPECTs, which let the test run on to that point after a failure.
    char* saved = installDir;
    installDir = sc_strdup(install.c_str());
    auto* file = keep(HelpFile::new_());
    file->open("only-installed.hlp");
    EXPECT_STREQ(file->helpNameAt(0), "Installed");
    // This name is in neither place, and the message gives it as it was asked for, without the
    // install folder.
    const Raised missing = raised([&] { file->open("nowhere.hlp"); });
    EXPECT_EQ(missing.code, 703);
    EXPECT_EQ(missing.message, "Cannot read file 'nowhere.hlp'");
    sc_free(installDir);
    installDir = saved;
    fs::remove_all(install);
}

TEST_F(HelpReaders, RunningOutOfMemoryWhileReadingLeavesNothingBehind) {
    // The body holds its objects in Owned instead of keep, because they must be gone when the body
    // is left, also midway through a failed allocation, and not only at TearDown.
    expectEachAllocationFailureRaises([&] {
        Owned<HelpIndex> index(HelpIndex::new_());
        index->open((helpData + "drivers.idx").c_str());
        index->nodeAt(0);
        Owned<HelpFile> copy(static_cast<HelpFile*>(index->nodeAt(1)->copy()));
        // Entries 0 and 1 are loaded by now, so this copies an index that already holds help
        // files.
        Owned<HelpIndex> twin(static_cast<HelpIndex*>(index->copy()));
    });
}

}  // namespace
}  // namespace qel
