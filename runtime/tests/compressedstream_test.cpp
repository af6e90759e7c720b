/*
 * Checks that a stream in compressed mode writes a gzip member under its own two magic bytes and
 * reads such members back as plain text. Expected text comes from writing the same tree to a
 * memory stream, while test members come from zlib, the gzip program and deliberate damage. Most
 * inputs are built as a string, given our magic and read back through a temporary folder. Writers
 * are freed before their file is examined.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/asciistream.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/tests/streamtesting.h"

namespace qel {
namespace {

using testing::raisedInfo;

// Writes a small object tree in the compact layout, as program files are written.
void writeTree(Stream* s, int items) {
    // Item 3, for example, becomes an object block with 3, 0.375 and a word, and pos 9 inside it.
    // Eighths are exact in binary, so the reals carry no rounding error.
    s->compactFormat(true);
    s->atPutName(0, "program")->atPutNameStr(1, "title", "caf\xC3\xA9 \"quoted\"\n");
    for (int i = 0; i < items; ++i) {
        s->atPutName(1, "object")->putInt(i)->putReal(i / 8.0)->putValue("word");
        s->atPutNameValue(2, "pos", std::to_string(i * 3).c_str())->closeBlockAt(1);
    }
    s->closeBlockAt(0);
}

std::string compactText(int items) {
    MemStream* m = MemStream::new_();
    writeTree(m, items);
    m->close();
    std::string text = m->readBuffer();
    m->free();
    return text;
}

std::string readAll(AsciiStream* s) {
    std::string text;
    // A negative value ends the text. Bytes such as 0xC3 from the title therefore have to arrive
    // as non-negative ints, or the loop would stop in the middle.
    for (int c = s->getChar(); c >= 0; c = s->getChar()) text += static_cast<char>(c);
    return text;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Starting with the last byte makes it the highest: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// A gzip member made by zlib itself, with every optional header field.
std::string gzipMember(const std::string& text, bool allFields) {
    z_stream z{};
    // Window bits of 31 mean the largest window, 15, plus 16 to ask for a gzip wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    unsigned char extra[] = {'Q', 'L', 2, 0, 7, 9};
    char name[] = "name.txt";
    char comment[] = "a comment";
    gz_header header{};
    if (allFields) {
        header.extra = extra;
        header.extra_len = sizeof extra;
        header.name = reinterpret_cast<Bytef*>(name);
        header.comment = reinterpret_cast<Bytef*>(comment);
        header.hcrc = 1;
        // zlib keeps this pointer and reads the fields during deflate, so header and its arrays
        // must live until then. The call has to come after deflateInit2 and before deflate.
        deflateSetHeader(&z, &header);
    }
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string withMagic(std::string bytes, unsigned char b0, unsigned char b1) {
    bytes[0] = static_cast<char>(b0);
    bytes[1] = static_cast<char>(b1);
    return bytes;
}

std::string ours(const std::string& member) { return withMagic(member, 0x19, 0x63); }

class CompressedFiles : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    // The input must carry our magic; bytes taken for plain text fail the check below.
    std::string readBack(const std::string& bytes) {
        AsciiStream* s = AsciiStream::readFromClass(folder.write("in.gz", bytes).c_str());
        EXPECT_TRUE(s->compressedStream());
        std::string text = readAll(s);
        s->free();
        return text;
    }
    TempFolder folder;
};

TEST_F(CompressedFiles, AWrittenTreeIsAGzipMemberWithOurMagic) {
    const std::string path = folder.file("tree.qel");
    AsciiStream* out = AsciiStream::new_()->compressedStream(true);
    out->writeTo(path.c_str());
    writeTree(out, 2000);
    out->writeDataLength("", 0);
    out->free();

    const std::string text = compactText(2000);
    const std::string bytes = fileText(path);
    ASSERT_GT(bytes.size(), 18u);
    // The explicit length 10 keeps the zero bytes; a bare literal would end at the first one.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x19\x63\x08\0\0\0\0\0\0\x0b", 10));
    EXPECT_EQ(le32(bytes, bytes.size() - 8), crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    EXPECT_EQ(le32(bytes, bytes.size() - 4), text.size());
    EXPECT_LT(bytes.size(), text.size() / 4);

    // Read back through the stream: the reader sees the plain text.
    AsciiStream* in = AsciiStream::readFromClass(path.c_str());
    EXPECT_TRUE(in->compressedStream());
    EXPECT_STREQ(in->nextKey(), "program");
    EXPECT_STREQ(in->nextKey(), "title");
    EXPECT_STREQ(in->nextArg(), "caf\xC3\xA9 \"quoted\"\n");
    in->findClosure();
    EXPECT_STREQ(in->nextKey(), "object");
    // The position stays 0 for compressed input, even after several reads.
    EXPECT_EQ(in->seekPosition(), 0);
    in->free();
    EXPECT_EQ(readBack(bytes), text);

    // With the gzip magic the same bytes are a valid gzip file.
    const std::string gz = folder.write("tree.gz", withMagic(bytes, 0x1f, 0x8b));
    std::FILE* gunzip = ::popen(("gzip -dc '" + gz + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(gunzip, nullptr);
    std::string unpacked;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, gunzip)) > 0;) unpacked.append(chunk, n);
    EXPECT_EQ(::pclose(gunzip), 0);
    EXPECT_EQ(unpacked, text);

    // ... which this stream takes for plain text.
    AsciiStream* plain = AsciiStream::readFromClass(gz.c_str());
    EXPECT_FALSE(plain->compressedStream());
    EXPECT_EQ(plain->getChar(), 0x1f);
    plain->free();
}

TEST_F(CompressedFiles, GzipFilesWithOurMagicReadBack) {
    const std::string text = compactText(50);
    const std::string plainPath = folder.write("made.txt", text);
    const std::string gzPath = plainPath + ".gz";
    // The gzip program stores the file name (FNAME) in its header.
    ASSERT_EQ(std::system(("gzip -c '" + plainPath + "' > '" + gzPath + "'").c_str()), 0);
    const std::string made = fileText(gzPath);
    // Bit 8 of the flags byte marks a stored name, so the reader really has one to skip.
    ASSERT_EQ(made[3] & 8, 8);
    EXPECT_EQ(readBack(ours(made)), text);

    EXPECT_EQ(readBack(ours(gzipMember(text, true))), text);
    // Every member after the first may carry either magic.
    EXPECT_EQ(readBack(ours(gzipMember("first ", false)) + gzipMember("second ", true) + ours(gzipMember("third", false))),
              "first second third");
    EXPECT_EQ(readBack(ours(gzipMember("", false))), "");
    // What follows the last member and is no member is ignored, as gzip does.
    EXPECT_EQ(readBack(ours(gzipMember("text", false)) + "trailing garbage"), "text");
}

TEST_F(CompressedFiles, DamagedFilesRaise736) {
    const std::string good = ours(gzipMember(compactText(200), true));
    // Where the deflate data starts: after the extra field, name, comment and header CRC.
    const std::size_t headerEnd = 10 + 8 + 9 + 10 + 2;
    struct Damage {
        const char* what;
        std::string bytes;
        int number;
    };
    // The edits below pick entries by position, so the order matters. Cutting at 12 keeps the
    // extra field's length but none of its bytes; dropping 3 keeps the CRC and one length byte.
    std::vector<Damage> damages = {
        {"truncated data", good.substr(0, good.size() / 2), Z_BUF_ERROR},
        {"truncated trailer", good.substr(0, good.size() - 3), Z_BUF_ERROR},
        {"truncated header", good.substr(0, 12), Z_BUF_ERROR},
        {"wrong CRC", good, Z_DATA_ERROR},
        {"wrong length", good, Z_DATA_ERROR},
        {"wrong header CRC", good, Z_DATA_ERROR},
        {"reserved flag", good, Z_DATA_ERROR},
        {"unknown method", good, Z_DATA_ERROR},
        {"garbage data", good, Z_DATA_ERROR},
    };
    // In the trailer, size - 8 is the lowest CRC byte and size - 1 the highest length byte. The
    // header CRC fills the two bytes before headerEnd.
    damages[3].bytes[good.size() - 8] ^= 1;
    damages[4].bytes[good.size() - 1] ^= 1;
    damages[5].bytes[headerEnd - 2] ^= 1;
    damages[6].bytes[3] |= 0x20;
    damages[7].bytes[2] = 7;
    // The low three bits of 0xff announce a last block of type 3, which deflate does not define.
    for (std::size_t i = headerEnd; i < headerEnd + 40; ++i) damages[8].bytes[i] = '\xff';
    for (const auto& d : damages) {
        const std::string path = folder.write("bad.gz", d.bytes);
        // Opening is outside raisedInfo, so even a damaged header must raise only when reading
        // starts.
        AsciiStream* s = AsciiStream::readFromClass(path.c_str());
        const auto r = raisedInfo([&] { readAll(s); });
        EXPECT_EQ(r.code, 736) << d.what;
        EXPECT_EQ(r.message, "Cannot read binary file '" + path.substr(0, 100) + "' (" + std::to_string(d.number) + ")")
            << d.what;
        s->free();
    }
}

TEST_F(CompressedFiles, PositioningIsRefused) {
    AsciiStream* s = AsciiStream::readFromClass(folder.write("c.gz", ours(gzipMember("(a)", false))).c_str());
    EXPECT_EQ(raisedInfo([&] { s->seek(0); }).code, 738);
    EXPECT_EQ(raisedInfo([&] { s->rewind(); }).message, "Internal Error:  Rewind on binary file not supported");
    EXPECT_EQ(raisedInfo([&] { s->clear(); }).message, "Internal Error:  Clear on binary file not supported");
    // The refused calls leave the stream usable, still at the start of its text.
    EXPECT_STREQ(s->nextKey(), "a");
    s->free();
}

TEST_F(CompressedFiles, AnEmptyCompressedSaveIsAValidMember) {
    const std::string path = folder.file("empty.qel");
    AsciiStream* s = AsciiStream::new_()->compressedStream(true);
    s->writeTo(path.c_str());
    s->writeDataLength("ignored", 0);
    s->free();
    EXPECT_EQ(readBack(fileText(path)), "");
    // Ten header bytes, two for an empty deflate block and eight for the trailer.
    EXPECT_EQ(fileText(path).size(), 20u);
}

TEST_F(CompressedFiles, DebuggingKeepsAPrivateCopyOfTheDecompressedText) {
    const TempFolder scratch;
    const ScopedEnv tmp("TMPDIR", scratch.path().c_str());
    const signed char level = errorState.debugLevel;
    // This level is shared by the whole process, so it is put back right after the read. TMPDIR
    // names a separate folder, where the copy is then the only entry.
    errorState.debugLevel = 4;
    EXPECT_EQ(readBack(ours(gzipMember("(secret 1)", false))), "(secret 1)");
    errorState.debugLevel = level;
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fileText(copies[0].string()), "(secret 1)");
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link would not pass with its target's mode.
    ASSERT_EQ(::lstat(copies[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace qel
