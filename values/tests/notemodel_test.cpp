/*
 * Checks that a note starts as an empty one-dimensional text array, can be filled and cleared, and
 * reads files whole. SetUp makes a scratch directory and a note for each test; TearDown frees the
 * note, removes the directory and clears any raise the test left behind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "values/notemodel.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

class NotePads : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("notemodel_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
        note = NoteModel::new_();
    }
    void TearDown() override {
        note->free();
        fs::remove_all(dir);
        errClear();
    }
    std::string file(const char* name, const std::string& contents) {
        const auto p = (dir / name).string();
        // Binary mode writes the bytes as given, so "\r\n" reaches the reader untouched. The
        // temporary stream closes at the end of the statement, before the file is read.
        std::ofstream(p, std::ios::binary) << contents;
        return p;
    }
    std::string read(const std::string& path) {
        char* text = note->readFile(path.c_str());
        // readFile hands over a block that the caller must release with sc_free, so the text is
        // copied first.
        std::string s = text;
        sc_free(text);
        return s;
    }
    fs::path dir;
    NoteModel* note = nullptr;
};

TEST_F(NotePads, ANewNoteIsAnEmptyTextArrayAndClearEmptiesAFilledOne) {
    EXPECT_TRUE(note->isCString());
    EXPECT_EQ(note->numDims(), 1);
    EXPECT_EQ(note->curNumElements(), 0);
    note->appendStr("first");
    note->appendStr("second");
    EXPECT_EQ(note->curNumElements(), 2);
    note->clear();
    EXPECT_EQ(note->curNumElements(), 0);
    EXPECT_EQ(note->numDims(), 1);
}

TEST_F(NotePads, ReadsAWholeFileAsOneText) {
    EXPECT_EQ(read(file("empty.txt", "")), "");
    EXPECT_EQ(read(file("lines.txt", "one\r\ntwo\nthree")), "one\r\ntwo\nthree");
    // A NUL byte ends the text as the caller sees it; nothing past the block is read.
    EXPECT_EQ(read(file("nul.txt", std::string("ab\0cd", 5))), "ab");
}

TEST_F(NotePads, AFileThatCannotBeOpenedRaisesItsSystemErrorNumber) {
    EXPECT_EQ(raisedCode([&] { read((dir / "missing.txt").string()); }), errErrnoToNumber(ENOENT));
    // Cleared so that the second code cannot be a leftover of the first.
    errClear();
    EXPECT_EQ(raisedCode([&] { read(dir.string()); }), errErrnoToNumber(EISDIR));
}

}  // namespace
}  // namespace qel
