/*
 * Checks the stream that reads and writes text in memory, then the two plain buffers, Memory and
 * CharString. Much of it is about ownership: a stream frees a text it was given to own, but
 * neither changes, frees nor grows a shared one. Reading and writing use the same position, so the
 * tests seek, overwrite and read on in one stream. The buffers must give each copy a block of its
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/charstring.h"
#include "runtime/classrecord.h"
#include "runtime/memory.h"
#include "runtime/memstream.h"
#include "runtime/tests/streamtesting.h"

namespace qel {

// Shows the allocation of the text it writes.
class SizedMemStream : public MemStream {
    QEL_CLASS(SizedMemStream, MemStream)
public:
    int capacity() const { return capacity_; }
    int limit() const { return limit_; }
};

QEL_DEFINE_CLASS(SizedMemStream, nullptr);

namespace {

using testing::ownedText;
using testing::raisedInfo;

TEST(MemStreams, ReadAnOwnedTextAndFreeIt) {
    MemStream* s = MemStream::new_()->readFromMemory(ownedText("(a 1)"));
    EXPECT_TRUE(s->isOpen());
    EXPECT_STREQ(s->nextKey(), "a");
    EXPECT_EQ(s->nextInt16(), 1);
    EXPECT_EQ(s->fileName(), nullptr);
    s->rewind();
    EXPECT_STREQ(s->nextKey(), "a");
    // Taking a second text frees the first; free then frees the second.
    s->readFromMemory(ownedText("(b)"));
    EXPECT_STREQ(s->nextKey(), "b");
    s->free();
}

TEST(MemStreams, ASharedTextIsNeverChangedOrFreed) {
    // A local array cannot be freed, and the comparison at the end would show a changed character.
    char text[] = "(a 1 2) x";
    MemStream* s = MemStream::new_()->readFromSharedMemory(text);
    EXPECT_STREQ(s->nextKey(), "a");
    EXPECT_EQ(s->nextInt32(), 1);
    s->consumeToEndOfFile();
    EXPECT_EQ(s->nextKey(), nullptr);
    s->findClosure();
    EXPECT_EQ(s->nextKey(), nullptr);
    s->findClosure();
    EXPECT_STREQ(s->nextArg(), "x");
    s->free();
    EXPECT_STREQ(text, "(a 1 2) x");

    char other[] = "xy";
    s = MemStream::new_()->readFromSharedMemory(other);
    EXPECT_EQ(s->getChar(), 'x');
    // The character put back differs from the one read, so it must be held outside the text:
    // writing it there would turn the shared "xy" into "qy".
    s->unGetChar('q');
    EXPECT_STREQ(s->nextArg(), "qy");
    s->free();
    EXPECT_STREQ(other, "xy");
}

TEST(MemStreams, WritingGrowsTheTextAndKeepsItTerminated) {
    auto* s = SizedMemStream::new_();
    EXPECT_FALSE(s->isOpen());
    s->writeDataLength("abc", 3);
    // The first write allocates 100 bytes, while the limit counts only the three written and not
    // the terminator.
    EXPECT_EQ(s->capacity(), 100);
    EXPECT_EQ(s->limit(), 3);
    EXPECT_STREQ(s->readBuffer(), "abc");
    const std::string more(200, 'x');
    s->writeDataLength(more.data(), 200);
    // The text needs 3 + 200 bytes and one more for the terminator.
    EXPECT_GE(s->capacity(), 204);
    EXPECT_EQ(std::string(s->readBuffer()), "abc" + more);
    s->writeDataLength("ignored", 0);
    EXPECT_EQ(s->seekPosition(), 203);
    s->free();
}

TEST(MemStreams, WritingAfterSeekOverwritesInPlace) {
    auto* s = SizedMemStream::new_();
    s->putChars("hello world");
    s->seek(0)->putChars("J");
    EXPECT_STREQ(s->readBuffer(), "Jello world");
    EXPECT_EQ(s->limit(), 11);
    // Position 9 is after "Jello wor". Five characters from there replace the last two and add
    // three, which moves the limit from 11 to 14.
    s->seek(9)->putChars("kers!");
    EXPECT_STREQ(s->readBuffer(), "Jello workers!");
    EXPECT_EQ(s->limit(), 14);

    // A short text read in place: overwriting reads back, and nothing passes its end.
    s->readFromMemory(ownedText("0123456789"));
    // Overwriting inside the text leaves the limit at 10, and reading goes on at position 2, just
    // after the new characters.
    s->seek(0)->putChars("ab");
    EXPECT_EQ(s->limit(), 10);
    EXPECT_STREQ(s->nextArg(), "23456789");
    s->free();
}

TEST(MemStreams, SeekClampsAndCopyingStopsAtTheEnd) {
    MemStream* s = MemStream::new_()->readFromMemory(ownedText("abcdef"));
    EXPECT_EQ(s->seek(-5)->seekPosition(), 0);
    // A position beyond the text becomes its length, 6, and a negative one becomes 0.
    EXPECT_EQ(s->seek(99)->seekPosition(), 6);
    s->seek(4);
    char bytes[8] = {};
    // Only two bytes are left after position 4. The array starts zeroed, so they form a terminated
    // string for the next check.
    EXPECT_EQ(s->getBytesIntoCount(bytes, 8), 2);
    EXPECT_STREQ(bytes, "ef");
    EXPECT_EQ(s->getBytesIntoCount(bytes, 8), 0);
    s->clear();
    EXPECT_EQ(s->getChar(), -1);
    s->free();

    MemStream* empty = MemStream::new_();
    EXPECT_EQ(empty->getBytesIntoCount(bytes, 4), 0);
    empty->free();
}

TEST(MemStreams, ASharedTextCannotGrow) {
    char text[] = "0123456789";
    MemStream* s = MemStream::new_()->readFromSharedMemory(text);
    // The ten characters fill the text, so a write here needs more room, and a stream cannot
    // enlarge memory it does not own. It raises and leaves the text as it was.
    s->seek(10);
    const auto r = raisedInfo([&] { s->putChars("more"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  can't expand shared stream buf");
    s->free();
    EXPECT_STREQ(text, "0123456789");
}

TEST(MemStreams, CloseEndsTheCompactLineAndKeepsTheText) {
    MemStream* s = MemStream::new_();
    s->compactFormat(true)->atPutNameValue(0, "x", "1");
    // Closing adds the line end and sets the position back to 0, so the text can be read from its
    // start.
    s->close();
    EXPECT_STREQ(s->readBuffer(), "(x 1)\n");
    EXPECT_EQ(s->seekPosition(), 0);
    s->free();
}

TEST(MemStreams, WrittenTextReadsBackThroughAnotherStream) {
    MemStream* out = MemStream::new_();
    out->atPutName(0, "obj")->putStr("a \"b\"")->putInt(42);
    out->putBytesCountEncoding("\x01\xFF", 2, 13)->atPutNameValue(1, "k", "v")->closeBlock();
    // Each stream frees its own text, so the reader gets a separate one and not the writer's
    // buffer.
    MemStream* in = MemStream::new_()->readFromMemory(ownedText(out->readBuffer()));
    EXPECT_STREQ(in->nextKey(), "obj");
    EXPECT_STREQ(in->nextArg(), "a \"b\"");
    EXPECT_EQ(in->nextInt32(), 42);
    EXPECT_EQ(std::memcmp(in->getBytes(2), "\x01\xFF", 2), 0);
    EXPECT_STREQ(in->nextKey(), "k");
    EXPECT_STREQ(in->nextArg(), "v");
    // k was written one level inside obj, so two closures have to be passed before the text is
    // used up.
    in->findClosure();
    EXPECT_EQ(in->nextKey(), nullptr);
    in->findClosure();
    EXPECT_FALSE(in->more());
    in->free();
    out->free();
}

TEST(ByteBuffers, MemoryResizesByElementsAndZeroesWhatItAdds) {
    Memory* m = Memory::new_();
    EXPECT_EQ(m->elementSize(), 1);
    EXPECT_EQ(m->size(), 0);
    // Capacity counts elements, so four elements of eight bytes give a block of 32 bytes.
    m->elementSize(8)->capacity(4);
    const auto* bytes = static_cast<const unsigned char*>(m->rawBits());
    EXPECT_EQ(std::count(bytes, bytes + 32, 0), 32);
    EXPECT_EQ(m->size(), 4);
    EXPECT_EQ(m->size(2)->size(), 2);
    // The size cannot pass the capacity: asking for 10 gives 4.
    EXPECT_EQ(m->size(10)->size(), 4);

    std::memset(m->rawBits(), 0xAB, 32);
    // Shrinking keeps the first two elements, 16 bytes. The four added afterwards must be zero and
    // not show the old 0xAB bytes again.
    m->capacity(2)->capacity(6);
    // Changing the capacity can move the block, so the pointer is fetched anew.
    bytes = static_cast<const unsigned char*>(m->rawBits());
    EXPECT_EQ(std::count(bytes, bytes + 16, 0xAB), 16);
    EXPECT_EQ(std::count(bytes + 16, bytes + 48, 0), 32);

    const auto r = raisedInfo([&] { m->elementSize(2); });
    EXPECT_EQ(r.message, "Internal Error:  cannot redefine elementSize after contents allocated");
    // This drops the block but not the capacity, so rawBits can be nullptr while capacity and size
    // still answer 6.
    m->freeContents();
    EXPECT_EQ(m->rawBits(), nullptr);
    EXPECT_EQ(m->capacity(), 6);
    EXPECT_EQ(m->size(), 6);
    EXPECT_EQ(m->capacity(-3)->capacity(), 0);
    m->free();
}

TEST(ByteBuffers, AMemoryCopyHasItsOwnBlock) {
    Memory* m = Memory::new_()->capacity(16);
    std::memcpy(m->rawBits(), "0123456789abcdef", 16);
    // The copy takes the whole capacity of 16 bytes, not just the three elements that size counts.
    m->size(3);
    auto* twin = static_cast<Memory*>(m->copy());
    EXPECT_NE(twin->rawBits(), m->rawBits());
    EXPECT_EQ(std::memcmp(twin->rawBits(), "0123456789abcdef", 16), 0);
    EXPECT_EQ(twin->size(), 3);
    static_cast<char*>(m->rawBits())[0] = 'X';
    EXPECT_EQ(static_cast<char*>(twin->rawBits())[0], '0');
    twin->free();
    m->free();

    Memory* empty = Memory::new_();
    auto* emptyTwin = static_cast<Memory*>(empty->copy());
    EXPECT_EQ(emptyTwin->rawBits(), nullptr);
    emptyTwin->free();
    empty->free();
}

TEST(ByteBuffers, CharStringOwnsACopyOfItsText) {
    CharString* s = CharString::new_();
    EXPECT_EQ(s->str(), nullptr);
    std::string text = "abc";
    s->str(text.c_str());
    text[0] = 'X';
    EXPECT_STREQ(s->str(), "abc");
    // Here the new text is the string's own buffer, so it has to be copied before the old one is
    // freed.
    s->str(s->str());
    EXPECT_STREQ(s->str(), "abc");
    auto* twin = static_cast<CharString*>(s->copy());
    EXPECT_NE(twin->str(), s->str());
    EXPECT_STREQ(twin->str(), "abc");
    s->str(nullptr);
    EXPECT_EQ(s->str(), nullptr);
    EXPECT_STREQ(twin->str(), "abc");
    twin->free();
    s->free();
}

}  // namespace
}  // namespace qel
