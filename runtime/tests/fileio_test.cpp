/*
 * Exercises FileIO, which keeps a file open for reading, writing or appending and gives the read
 * and write sides their own positions. Modes are bits: 1 reads, 2 writes and 4 appends, so 3 and 5
 * are the combinations with reading. Tests make files in a directory of their own, work through
 * the object, then look at the file through a separate stream, which needs a flush or close first.
 * Further tests cover refused requests, end of file, handed-over streams and deletion.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/fileio.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

class FileObjects : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fileio_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Objects are freed before the directory is removed, so their files are let go first.
        for (Object* obj : owned) obj->free();
        fs::remove_all(dir);
        errClear();
    }
    // Registering the object here means it is freed even when a failed ASSERT leaves the test
    // early.
    FileIO* make() {
        auto* f = FileIO::new_();
        owned.push_back(f);
        return f;
    }
    // With null contents this only builds the path and creates nothing; an empty string creates an
    // empty file, and an existing file is overwritten.
    std::string path(const char* name, const char* contents = nullptr) {
        const auto p = (dir / name).string();
        if (contents) std::ofstream(p, std::ios::binary) << contents;
        return p;
    }
    // Sees only what has reached the file, so text still buffered in a FileIO would be missing.
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string readAll(FileIO* f) {
        std::string s;
        // c is an int so that the end mark -1 is recognised before the value is narrowed to a
        // char.
        for (int c; (c = f->getChar()) != -1;) s += static_cast<char>(c);
        return s;
    }
    fs::path dir;
    std::vector<Object*> owned;
};

TEST_F(FileObjects, ReadsAndWritesAlternateEachFromItsOwnPosition) {
    auto* f = make();
    const auto p = path("shared.txt");
    f->writeTo(p.c_str());
    f->readFrom(p.c_str());  // same file: read added to write, reopened "w+"
    EXPECT_EQ(f->rwMode(), 3);
    f->putStr("abc");
    EXPECT_EQ(f->getChar(), 'a');
    // Reading 'a' left the read side at 1, yet "def" goes in at 3, after "abc"; with one shared
    // position it would overwrite the "bc". The next read then continues at 1 with 'b'.
    f->putStr("def");
    EXPECT_EQ(f->getChar(), 'b');
    f->flush();
    EXPECT_EQ(contents(p), "abcdef");
    EXPECT_EQ(readAll(f), "cdef");
    f->putStr("g");
    // Only the read side returns to the start, so the whole text including the new "g" is read
    // back.
    f->rewindRead();
    EXPECT_EQ(readAll(f), "abcdefg");
}

struct OpenCase {
    const char* name;
    const char* before;
    std::vector<int> requests;
    // The mode bits expected after the last request; written may be null, which skips the writing
    // step.
    int mode;
    const char* written;
    const char* after;
};

TEST_F(FileObjects, EveryModeOpensAsItsBitsSay) {
    // Requests for the same file add up: 1 then 2 gives 3, and 1 then 4 gives 5. Append and write
    // exclude each other, so 4 then 2 ends as 2 and truncates. "old" survives where bit 2 is
    // absent.
    const std::vector<OpenCase> cases = {
        {"read", "old", {1}, 1, nullptr, "old"},
        {"write truncates", "old", {2}, 2, "new", "new"},
        {"append", "old", {4}, 4, "+", "old+"},
        {"read then write", "old", {1, 2}, 3, "new", "new"},
        {"write then read", "old", {2, 1}, 3, "new", "new"},
        {"read then append", "old", {1, 4}, 5, "+", "old+"},
        {"append then write takes the request", "old", {4, 2}, 2, "new", "new"},
        {"read and write at once", "old", {3}, 3, "new", "new"},
        {"read and append at once", "old", {5}, 5, "+", "old+"},
    };
    for (const auto& c : cases) {
        auto* f = make();
        // Writes the starting text afresh, because the case before may have changed the same file.
        const auto p = path("mode.txt", c.before);
        for (int bits : c.requests) f->openFileFor(p.c_str(), bits);
        EXPECT_EQ(f->rwMode(), c.mode) << c.name;
        EXPECT_EQ(f->isOpenForRead(), (c.mode & 1) != 0) << c.name;
        // The mask 6 is 2 | 4: writing and appending both count as open for write.
        EXPECT_EQ(f->isOpenForWrite(), (c.mode & 6) != 0) << c.name;
        if (c.written) f->putStr(c.written);
        // Closing sends buffered text to the file before it is compared.
        f->close();
        EXPECT_EQ(contents(p), c.after) << c.name;
    }
}

TEST_F(FileObjects, ReadingAFileOpenForWriteKeepsItsTextAndWritesAfterIt) {
    auto* f = make();
    const auto p = path("update.txt", "old");
    f->writeTo(p.c_str());
    f->putStr("abc");
    // Unlike an untouched file, which is reopened "w+", this one already holds text that
    // truncation would lose.
    f->readFrom(p.c_str());  // "r+": nothing truncated, the write side at the end
    EXPECT_EQ(f->rwMode(), 3);
    EXPECT_EQ(f->getChar(), 'a');
    f->putStr("d");
    f->flush();
    EXPECT_EQ(contents(p), "abcd");
    EXPECT_EQ(readAll(f), "bcd");
}

TEST_F(FileObjects, BadRequestsAndMissingFilesRaise) {
    auto* f = make();
    const auto missing = path("missing.txt");
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    // 6 asks for write and append together and 0 asks for nothing; both are refused. In the
    // message for 0 the value follows the word directly, giving "mode0".
    const std::vector<Case> cases = {
        {"write and append", [&] { f->openFileFor(path("x").c_str(), 6); },
         "Internal Error:  cannot set file to both write and append modes"},
        {"no bits", [&] { f->openFileFor(path("x").c_str(), 0); }, "Internal Error:  unknown file read/write mode0"},
        {"missing", [&] { f->readFrom(missing.c_str()); }, "File '" + missing + "' was not found"},
        {"directory to read", [&] { f->readFrom(dir.c_str()); }, "File '" + dir.string() + "' is a directory"},
        {"directory to write", [&] { f->writeTo(dir.c_str()); }, "File '" + dir.string() + "' is a directory"},
        {"status", [&] { f->getStatus(2); }, "Internal Error:  unknown status parameter 2"},
        {"nil stream", [&] { f->stream(nullptr); }, "Internal Error:  File not open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raised(c.call).message, c.message) << c.name;
        errClear();
    }
    // The refused requests must not have created the file on the way.
    EXPECT_FALSE(fs::exists(path("x")));
}

TEST_F(FileObjects, ClearTruncatesAndKeepsTheModeWhileRewindRefusesAppendFiles) {
    auto* f = make();
    const auto p = path("log.txt", "old lines\n");
    f->appendTo(p.c_str());
    f->putStr("more\n");
    // An append file cannot be rewound; the error carries a hint in its information lines that
    // points to clear().
    const Raised r = raised([&] { f->rewind(); });
    EXPECT_EQ(r.code, 314);
    EXPECT_EQ(r.message, "Invalid combination of parameters: \"REWIND\", \"Clear at PreRun & Open off\"");
    ASSERT_NE(errorState.errorInfo, nullptr);
    EXPECT_STREQ(errorState.errorInfo->strAt(0), "Use CLEAR to reset a file with \"Clear at PreRun & Open off\"");
    errClear();

    // Empties the file but keeps it open for appending, so "old lines" and "more" are gone and
    // "fresh" stands alone.
    f->clear();
    EXPECT_EQ(f->rwMode(), 4);
    f->putStr("fresh");
    f->flush();
    EXPECT_EQ(contents(p), "fresh");

    auto* r2 = make();
    const auto q = path("read.txt", "stay");
    r2->readFrom(q.c_str());
    // On a file open just for reading, clear() leaves the contents alone.
    r2->clear();
    EXPECT_EQ(readAll(r2), "stay");
}

TEST_F(FileObjects, RewindSendsBothSidesBackToTheStart) {
    auto* f = make();
    const auto p = path("rw.txt", "xyz");
    f->readFrom(p.c_str());
    f->writeTo(p.c_str());  // now "w+": empty
    f->putStr("12345");
    EXPECT_EQ(f->getChar(), '1');
    // Nothing is truncated: "ab" overwrites the first two characters of "12345", giving "ab345",
    // and reading starts over at the front.
    f->rewind();
    f->putStr("ab");
    f->flush();
    EXPECT_EQ(contents(p), "ab345");
    EXPECT_EQ(readAll(f), "ab345");
}

TEST_F(FileObjects, TextWithATerminatorAndLinesStopWhereTheySay) {
    auto* f = make();
    f->readFrom(path("t.txt", "ab,cd\nlong line here\n").c_str());
    char buffer[32];
    // The terminator belongs to the result: "ab," counts 3. The next call goes on right behind it.
    EXPECT_EQ(f->getTextIntoCountTermChar(buffer, 10, ','), 3);
    EXPECT_STREQ(buffer, "ab,");
    EXPECT_EQ(f->getTextIntoCountTermChar(buffer, 10, '\n'), 3);
    EXPECT_STREQ(buffer, "cd\n");
    EXPECT_EQ(f->getTextIntoCount(buffer, 4), 4);
    EXPECT_STREQ(buffer, "long");
    // No 'X' follows, so the text runs to the end of the file: 11 characters with the newline.
    // Ending early is no error as long as something was read; the next call finds nothing and
    // raises 701.
    EXPECT_EQ(f->getTextIntoCountTermChar(buffer, 30, 'X'), 11);
    EXPECT_STREQ(buffer, " line here\n");
    EXPECT_EQ(raisedCode([&] { f->getTextIntoCountTermChar(buffer, 30, 'X'); }), 701);
    errClear();
    EXPECT_EQ(raisedCode([&] { f->getTextIntoCount(buffer, 30); }), 701);
    errClear();
    EXPECT_EQ(raisedCode([&] { f->readyForReceive(); }), 701);
}

TEST_F(FileObjects, ReadyForReceiveSeesTheEndBeforeAnyReadMeetsIt) {
    auto* f = make();
    f->readFrom(path("one.txt", "z").c_str());
    // Asking does not use up the character, which getChar() still returns afterwards.
    EXPECT_EQ(f->getStatus(1), 1);
    EXPECT_EQ(f->getChar(), 'z');
    // No read has failed yet, so the stream's own end flag would not be set; the check has to look
    // ahead.
    EXPECT_EQ(raisedCode([&] { f->getStatus(1); }), 701);
}

TEST_F(FileObjects, BytesAndSizes) {
    auto* f = make();
    const auto p = path("bin", "");
    f->writeTo(p.c_str());
    // Zero and 255 show that the count decides, not a terminator, and that 255 is not taken for
    // the end mark.
    const unsigned char bytes[] = {0, 1, 2, 255};
    f->putBytesCount(bytes, 4);
    f->flush();
    EXPECT_EQ(f->getSizeHint(), 4);
    f->readFrom(p.c_str());
    unsigned char back[8] = {};
    // Asking for zero bytes returns 0 and leaves the position alone; asking for 8 then gives the 4
    // that exist.
    EXPECT_EQ(f->getBytesIntoCount(back, 0), 0);
    EXPECT_EQ(f->getBytesIntoCount(back, 8), 4);
    EXPECT_EQ(back[3], 255);
    f->close();
    EXPECT_EQ(raised([&] { f->getSizeHint(); }).message, "Internal Error:  Unable to find size-no file");
    errClear();
    // Sets a name without opening anything; the size is then looked up by name, and a directory or
    // a device such as /dev/null is refused.
    f->fileName(dir.c_str());
    EXPECT_EQ(raisedCode([&] { f->getSizeHint(); }), 714);
    errClear();
    f->fileName("/dev/null");
    EXPECT_EQ(raisedCode([&] { f->getSizeHint(); }), 729);
}

TEST_F(FileObjects, AHandedOverStreamNeitherSeeksNorIsClosedWhenClosingIsBarred) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* in = ::fdopen(fds[0], "r");
    ASSERT_EQ(::write(fds[1], "pq", 2), 2);
    ::close(fds[1]);
    auto* f = make();
    f->stream(in);
    // A stream handed over counts as read and append (1 | 4), although this one was opened with
    // "r".
    EXPECT_EQ(f->rwMode(), 5);
    // A pipe cannot seek, so the request changes nothing: the position stays 0 and 'p' is still
    // next.
    f->seek(10);
    EXPECT_EQ(f->seekPosition(), 0);
    EXPECT_EQ(f->getChar(), 'p');
    // From here close() just lets go of the stream, which leaves the test to read 'q' from it and
    // close it.
    f->closeAllowed(0);
    f->close();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(std::fgetc(in), 'q');  // still open
    std::fclose(in);
}

TEST_F(FileObjects, DeleteRemovesTheFileOnlyWhenClosingIsAllowed) {
    auto* f = make();
    const auto p = path("gone.txt", "x");
    f->readFrom(p.c_str());
    f->delete_();
    EXPECT_FALSE(fs::exists(p));
    EXPECT_FALSE(f->isOpen());

    const auto q = path("kept.txt", "y");
    f->readFrom(q.c_str());
    // Kept because close() below will drop the stream without closing it, leaving that to the
    // test.
    std::FILE* held = f->stream();
    f->closeAllowed(0);
    // With closing barred the whole request is declined: the file stays on disk and the object
    // stays open.
    f->delete_();
    EXPECT_TRUE(fs::exists(q));
    EXPECT_TRUE(f->isOpen());
    f->close();
    std::fclose(held);
}

TEST_F(FileObjects, TranslationCannotChangeWhileOpen) {
    auto* f = make();
    f->readFrom(path("t", "x").c_str());
    EXPECT_EQ(raised([&] { f->translationType(5); }).message,
              "Internal Error:  Cannot change translation types in mid-stream");
    errClear();
    f->close();
    // A closed object accepts the value 9 without complaint; the error comes when a file is
    // opened.
    f->translationType(9);
    EXPECT_EQ(raised([&] { f->readFrom(path("t").c_str()); }).message, "Internal Error:  Unknow translation type");
    auto* text = FileIO::asciiMode();
    // asciiMode() bypasses make(), so the object is registered for freeing by hand.
    owned.push_back(text);
    text->readFrom(path("t").c_str());
    EXPECT_EQ(text->getChar(), 'x');
}

}  // namespace
}  // namespace qel
