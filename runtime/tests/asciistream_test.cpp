/*
 * Runs the file-backed text stream against files in a temporary folder, a pipe, standard output
 * and a full device. Several tests compare two routes to the same result: a file with carriage
 * returns against one without, or a file against a memory stream that got the same calls, with
 * tokensOf turning block text into a list that can be compared. raisedInfo catches what a call
 * raises and gives its code and message. Written files are inspected after free() or flush(),
 * because plain writes are buffered until then.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/tests/streamtesting.h"

namespace qel {

// Records the percentages that a loading stream reports.
class ProgressRecorder : public Object {
    QEL_CLASS(ProgressRecorder, Object)
public:
    void percentComplete(std::int16_t percent) { seen.push_back(percent); }
    std::vector<int> seen;
};

// The stream cannot know this test class, so the method has to be registered under its selector to
// be reached.
QEL_DEFINE_CLASS(ProgressRecorder, nullptr, QEL_METHOD("percentComplete:", &ProgressRecorder::percentComplete));

namespace {

using testing::raisedInfo;

// Every token of a block text in order: keywords as "(k", values, ")" and line numbers.
std::vector<std::string> tokensOf(Stream* s) {
    std::vector<std::string> tokens;
    for (;;) {
        // findNextText leaves the character it answers unread, so each branch must consume
        // something or the loop would see the same character again. A negative answer is the end
        // of the text.
        const int c = s->findNextText();
        if (c < 0) break;
        if (c == '(') {
            const char* key = s->nextKey();
            // The line number is taken right after the key, so two streams compare equal when they
            // also count lines alike.
            tokens.push_back("(" + std::string(key ? key : "<nil>") + "@" + std::to_string(s->lineNumber()));
        } else if (c == ')') {
            s->getChar();
            tokens.emplace_back(")");
        } else {
            tokens.emplace_back(s->nextArg());
        }
    }
    return tokens;
}

// Each test gets a fixture of its own and so a fresh folder. The error state is global, which is
// why it is cleared after every test.
class FileStreams : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    TempFolder folder;
};

TEST_F(FileStreams, PlainFilesEndLinesWithCarriageReturnAndReadBackAlike) {
    const std::string path = folder.file("plain.txt");
    AsciiStream* out = AsciiStream::writeToClass(path.c_str());
    EXPECT_TRUE(out->isWriteMode());
    out->atPutName(0, "obj")->newLine()->atPutNameStr(1, "name", "two\nlines")->closeBlock();
    out->free();
    // A line feed inside a quoted value is written as the two characters \n, while the line ends
    // between items become a carriage return and a line feed.
    EXPECT_EQ(fileText(path), "(obj\r\n (name \"two\\nlines\")\r\n)\r\n");

    const std::string bare = folder.write("bare.txt", "(obj\n (name \"two\\nlines\")\n)\n");
    AsciiStream* crlf = AsciiStream::readFromClass(path.c_str());
    AsciiStream* lf = AsciiStream::readFromClass(bare.c_str());
    EXPECT_TRUE(crlf->isReadMode());
    EXPECT_FALSE(crlf->compressedStream());
    EXPECT_EQ(tokensOf(crlf), tokensOf(lf));
    // Counting starts at 1 and the text holds three line ends. A carriage return with its line
    // feed counts once, otherwise this would be 7.
    EXPECT_EQ(crlf->lineNumber(), 4);
    crlf->free();
    lf->free();
}

// A text that holds its own carriage return before a line feed (kept as a file held it) is
// written with that one only, however it is split among writes: saved again and again,
// it stays the same.
TEST_F(FileStreams, ALineEndWithItsCarriageReturnGetsNoSecond) {
    const struct {
        std::vector<std::string> writes;
        const char* file;
    } cases[] = {
        {{"a\r\nb\n"}, "a\r\nb\r\n"},
        {{"a\r", "\nb\n"}, "a\r\nb\r\n"},
        {{"a\r", "b\n"}, "a\rb\r\n"},
        {{"\r\r\n", "\n"}, "\r\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file("kept.txt");
        AsciiStream* out = AsciiStream::writeToClass(path.c_str());
        for (const std::string& w : c.writes) out->writeDataLength(w.data(), static_cast<int>(w.size()));
        out->free();
        EXPECT_EQ(fileText(path), c.file) << ::testing::PrintToString(c.writes);
    }
}

// A file may hold a NUL inside a word: the text answered ends at it, and so does the
// length given with it, which a copy of the text is made by.
TEST_F(FileStreams, AWordHoldingANulIsAnsweredUpToIt) {
    using namespace std::string_literals;
    // The s suffix makes a std::string with its full length; a plain literal would end at the
    // first NUL. The word starting with a NUL is answered as an empty text, not skipped, and
    // "ab\0cd" is answered as "ab", with the rest of the word passed over.
    const std::string path = folder.write("nul.txt", "(k\0ey ab\0cd \0ef x\0) longword1\0zz\0 w"s);
    AsciiStream* s = AsciiStream::readFromClass(path.c_str());
    std::vector<std::string> answers;
    const auto take = [&](const char* text) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(s->textLength(), std::strlen(text)) << "the length given with \"" << text << '"';
        answers.emplace_back(text);
    };
    take(s->nextKey());
    while (const char* arg = s->optionalArg()) take(arg);
    // optionalArg answers null at the closing parenthesis, so the block has to be closed before
    // the words after it can be read.
    s->findClosure();
    while (const char* arg = s->optionalArg()) take(arg);
    EXPECT_EQ(answers, (std::vector<std::string>{"k", "ab", "", "x", "longword1", "w"}));
    s->free();
}

TEST_F(FileStreams, ReadingAcrossManyBuffersMatchesMemory) {
    std::string text;
    // Each line has a quoted value with a parenthesis and an escaped quote, and its length varies
    // with i % 13. Buffer ends therefore fall at different places within keys, numbers and
    // escapes.
    for (int i = 0; i < 3000; ++i)
        text += "(item" + std::to_string(i) + " " + std::to_string(i * 7) + " \"q(" + std::string(i % 13, 'z') + ")\\\"\")\n";
    const std::string path = folder.write("long.txt", text);
    AsciiStream* file = AsciiStream::readFromClass(path.c_str());
    MemStream* memory = testing::reading(text);
    EXPECT_EQ(tokensOf(file), tokensOf(memory));
    file->free();
    memory->free();
}

// The writer makes a call's characters in a memory stream's own text when it has room,
// and apart for a file: both layouts come out alike either way, whatever the lengths
// (a memory stream grows in the middle of these calls).
TEST_F(FileStreams, WritingAFileLaysOutTheTextAsWritingMemory) {
    const auto writeAll = [](Stream* out) {
        // Odd lengths add a quote and a line feed to the text, so that escaping is covered as
        // well. The level is the length modulo 71: 70 stays 70, while 300 becomes 16.
        for (const std::size_t n : {1, 3, 4, 7, 8, 9, 16, 17, 70, 255, 300, 600}) {
            const std::string word(n, 'w');
            const std::string text = std::string(n, 't') + (n % 2 ? "\"\n" : "");
            const auto level = static_cast<std::int16_t>(n % 71);
            out->atPutName(level, word.c_str())->putInt(-static_cast<int>(n))->putValue(word.c_str());
            out->putStr(text.c_str())->newLine()->atPutNameStr(level + 1, "s", text.c_str());
            out->atPutNameValue(level, word.c_str(), " v")->atWriteLine(level, word.c_str());
            out->atPutStr(level, text.c_str())->atPutValue(3, word.c_str())->closeBlockAt(level);
            out->openBlockAt(level)->putToken(word.c_str())->closeBlock();
        }
    };
    for (const bool compact : {false, true}) {
        const std::string path = folder.file("laid.txt");
        AsciiStream* file = AsciiStream::writeToClass(path.c_str());
        file->compactFormat(compact);
        writeAll(file);
        const int fileLines = file->lineNumber();
        file->free();
        MemStream* memory = MemStream::new_();
        memory->compactFormat(compact);
        writeAll(memory);
        EXPECT_EQ(memory->lineNumber(), fileLines);
        memory->close();
        std::string text = fileText(path);
        // Erasing the carriage return leaves the position on the line feed, from where the search
        // goes on. Memory text has bare line feeds, so the file's text is brought to that form
        // before comparing.
        for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        EXPECT_EQ(text, memory->readBuffer()) << (compact ? "compact" : "indented");
        memory->free();
    }
}

TEST_F(FileStreams, RewindSeekAndPosition) {
    const std::string path = folder.write("abc.txt", "0123456789abcdefghij");
    AsciiStream* s = AsciiStream::readFromClass(path.c_str());
    for (int i = 0; i < 10; ++i) s->getChar();
    // The position counts the characters handed out, not the bytes that have been buffered from
    // the file, so ten reads give 10.
    EXPECT_EQ(s->seekPosition(), 10);
    s->rewind();
    EXPECT_EQ(s->getChar(), '0');
    EXPECT_EQ(s->seekPosition(), 1);
    // Offset 15 is the letter f, as the digits fill offsets 0 to 9. The seek has to drop the
    // buffered text, or reading would go on at offset 1.
    s->seek(15);
    EXPECT_STREQ(s->nextArg(), "fghij");
    EXPECT_EQ(s->lineNumber(), 1);
    s->free();
}

TEST_F(FileStreams, OpeningFailuresRaiseTheirNumbers) {
    const std::string missing = folder.file("missing.txt");
    const auto r = raisedInfo([&] { AsciiStream::readFromClass(missing.c_str()); });
    EXPECT_EQ(r.code, 700);
    EXPECT_EQ(r.message, "File '" + missing + "' was not found");
    // A folder exists but cannot be opened as a file, which gives 714 for reading and writing
    // alike. A path whose folder is missing gives 700, as a missing file does.
    EXPECT_EQ(raisedInfo([&] { AsciiStream::readFromClass(folder.path().c_str()); }).code, 714);
    EXPECT_EQ(raisedInfo([&] { AsciiStream::writeToClass(folder.path().c_str()); }).code, 714);
    EXPECT_EQ(raisedInfo([&] { AsciiStream::writeToClass(folder.file("no/such/dir").c_str()); }).code, 700);
    EXPECT_EQ(raisedInfo([&] { AsciiStream::pipeClass(nullptr); }).message, "Internal Error:  File not open");

    // A compressed stream cannot append: nothing is created.
    AsciiStream* s = AsciiStream::new_()->compressedStream(true);
    const std::string target = folder.file("append.txt");
    EXPECT_EQ(raisedInfo([&] { s->appendTo(target.c_str()); }).message,
              "Internal Error:  Append on binary file not supported");
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
    s->free();
}

TEST_F(FileStreams, AppendingKeepsWhatWasThereAndCannotRewind) {
    const std::string path = folder.write("log.txt", "(a 1)\r\n");
    AsciiStream* s = AsciiStream::appendToClass(path.c_str());
    EXPECT_TRUE(s->isAppendMode());
    s->atPutNameValue(0, "b", "2");
    // The refused rewind leaves the stream usable: the line put before it still reaches the file
    // when the stream is freed.
    const auto r = raisedInfo([&] { s->rewind(); });
    EXPECT_EQ(r.code, 314);
    EXPECT_EQ(r.message, "Invalid combination of parameters: \"REWIND\", \"Clear at PreRun off\"");
    s->free();
    EXPECT_EQ(fileText(path), "(a 1)\r\n(b 2)\r\n");

    s = AsciiStream::appendToClass(path.c_str());
    // clear() raises the same code as rewind(), but here the file is expected to be empty
    // afterwards.
    EXPECT_EQ(raisedInfo([&] { s->clear(); }).code, 314);
    s->free();
    EXPECT_EQ(fileText(path), "");
}

TEST_F(FileStreams, ClearEmptiesAWrittenFile) {
    const std::string path = folder.file("w.txt");
    AsciiStream* s = AsciiStream::writeToClass(path.c_str());
    s->putChars("old text");
    // Without the flush the text could still be in the stream's buffer and the file would look
    // empty.
    s->flush();
    EXPECT_EQ(fileText(path), "old text");
    s->clear()->putChars("new");
    s->free();
    EXPECT_EQ(fileText(path), "new");
}

TEST_F(FileStreams, AFailedWriteIsReportedNotLost) {
    // Plain writes are buffered: the failure shows when the stream is closed.
    AsciiStream* s = AsciiStream::writeToClass("/dev/full");
    s->putChars("text that does not fit");
    EXPECT_EQ(raisedInfo([&] { s->close(); }).code, 725);
    s->free();

    s = AsciiStream::new_()->compressedStream(true);
    // Here opening is what fails, since a compressed stream already writes to the device at that
    // point. Freeing the stream afterwards must raise nothing, hence the code 0 below.
    const auto r = raisedInfo([&] { s->writeTo("/dev/full"); });
    EXPECT_EQ(r.code, 737);
    EXPECT_EQ(r.message, "Cannot write to binary file '/dev/full' (-1)");
    EXPECT_EQ(raisedInfo([&] { s->free(); }).code, 0);
}

TEST_F(FileStreams, HandlesOfStandardStreamsStayOpen) {
    AsciiStream* s = AsciiStream::writeToFDClass(stdout);
    EXPECT_EQ(s->fileName(), nullptr);
    s->free();
    // fcntl answers -1 for a closed descriptor, so any other value shows that free() left standard
    // output open.
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(FileStreams, APipeIsReadWithItsLineNumbersInErrors) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "(a\n\"x\")\n(b";
    // The text is short enough for the pipe to hold, so the write finishes before anyone reads.
    // The write end must then be closed, or the reader would wait for more text instead of finding
    // the end.
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    AsciiStream* s = AsciiStream::pipeClass(::fdopen(ends[0], "r"));
    EXPECT_TRUE(s->isReadMode());
    EXPECT_STREQ(s->nextKey(), "a");
    EXPECT_STREQ(s->nextArg(), "x");
    s->findClosure();
    EXPECT_STREQ(s->nextKey(), "b");
    EXPECT_EQ(raisedInfo([&] { s->nextArg(); }).message, "Argument was not found (line=3) ");
    s->free();

    const std::string path = folder.write("named.txt", "(k)");
    s = AsciiStream::readFromClass(path.c_str());
    s->nextKey();
    // The message keeps at most 50 characters of this location, and a long folder path can push
    // the line number out of it. The expected text is cut in the same way.
    const std::string where = "(file=" + path + ", line=1)";
    EXPECT_EQ(raisedInfo([&] { s->nextArg(); }).message, "Argument was not found " + where.substr(0, 50) + " ");
    s->free();
}

TEST_F(FileStreams, ProgressIsReportedOncePerRefill) {
    const std::string path = folder.write("big.txt", std::string(100000, 'x'));
    auto* recorder = ProgressRecorder::new_();
    AsciiStream* s = AsciiStream::readFromClass(path.c_str());
    s->progressCounter(recorder);
    while (s->getChar() >= 0) {
    }
    // The figures fit refills of 8192 bytes, each counted as full: one is 8 percent of 100000 and
    // twelve are 98. The thirteenth is partly filled but counts as 106, and the fourteenth, which
    // finds the end, gives 114.
    EXPECT_EQ(recorder->seen, (std::vector<int>{8, 16, 24, 32, 40, 49, 57, 65, 73, 81, 90, 98, 106, 114}));
    s->free();
    recorder->free();
}

TEST_F(FileStreams, EmptyAndOneByteFilesAreReadAsText) {
    for (const std::string& content : {std::string(), std::string("\x19")}) {
        AsciiStream* s = AsciiStream::readFromClass(folder.write("short", content).c_str());
        EXPECT_FALSE(s->compressedStream());
        // Past the end the stream keeps answering -1: on both reads of the empty file, and on the
        // second read of the one-byte file.
        EXPECT_EQ(s->getChar(), content.empty() ? -1 : 0x19);
        EXPECT_EQ(s->getChar(), -1);
        s->free();
    }
}

}  // namespace
}  // namespace qel
