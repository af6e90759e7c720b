/*
 * Reads and writes deflate data in gzip's member layout through a file descriptor, with magic
 * bytes of its own in place of gzip's. A reader goes through header, body and trailer for each
 * member until no further member follows. A writer puts out its header on creation, compresses
 * each write and completes the stream in finish; destroying it without that call loses pending
 * data and the trailer. Both keep a running CRC and size for the trailer. The first error sticks
 * and stops further work until clearError.
 */
#include "runtime/compressedstreamfile.h"

#include <unistd.h>

// Input pointers of the zlib streams are const.
#define ZLIB_CONST
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstddef>

namespace qel {

namespace {

constexpr unsigned char gzipMagic[2] = {0x1f, 0x8b};
constexpr int deflateMethod = 8;
constexpr int unixLikeSystem = 0x0b;

// Header flags of a gzip member.
enum : int { headerCrc = 2, extraField = 4, fileName = 8, comment = 16, reservedFlags = 0xe0 };

}  // namespace

// State of one stream, reading or writing. The buffer holds compressed bytes either way: input for
// inflate or output for the descriptor, which the destructor leaves open.
struct CompressedStreamFile::Codec {
    enum class Phase { Header, Body, Done };

    explicit Codec(int descriptor, bool forWriting) : fd(descriptor), writing(forWriting) {}
    ~Codec() {
        if (ready) writing ? deflateEnd(&z) : inflateEnd(&z);
    }

    // Reading: more input into the buffer; 0 at the end of the file, -1 on failure.
    int fill();
    // The next input byte, -1 at the end of the file or on failure.
    int nextByte();
    bool readHeader();
    bool readTrailer();
    // Writing.
    bool writeAll(const unsigned char* bytes, std::size_t count);
    bool deflateInto(int flush);

    // Keeps the first error, so a caller's Z_BUF_ERROR does not hide the Z_ERRNO that fill
    // recorded.
    void fail(int number) {
        if (!error) error = number;
    }

    int fd;
    bool writing;
    bool ready = false;
    bool finished = false;
    z_stream z{};
    std::array<unsigned char, 16384> buffer{};
    uLong crc = crc32(0, nullptr, 0);
    uLong size = 0;
    Phase phase = Phase::Header;
    bool firstMember = true;
    int error = Z_OK;
    int systemError = 0;
};

// Overwrites the buffer, so call it only when avail_in is 0.
int CompressedStreamFile::Codec::fill() {
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            systemError = errno;
            fail(Z_ERRNO);
            return -1;
        }
        z.next_in = buffer.data();
        z.avail_in = static_cast<uInt>(got);
        return static_cast<int>(got);
    }
}

int CompressedStreamFile::Codec::nextByte() {
    if (z.avail_in == 0 && fill() <= 0) return -1;
    --z.avail_in;
    return *z.next_in++;
}

bool CompressedStreamFile::Codec::readHeader() {
    const int b0 = nextByte();
    const int b1 = b0 < 0 ? -1 : nextByte();
    const bool ours = b0 == magic[0] && b1 == magic[1];
    const bool gzip = b0 == gzipMagic[0] && b1 == gzipMagic[1];
    // The first member must begin with magic; later ones may also begin with gzip's own bytes.
    if (!ours && (firstMember || !gzip)) {
        // After a member, anything that is not another member is ignored, as gzip does.
        if (firstMember) fail(b0 < 0 ? Z_BUF_ERROR : Z_DATA_ERROR);
        phase = Phase::Done;
        return false;
    }
    // A header CRC may have been made before the magic bytes were changed.
    uLong asRead = crc32(0, nullptr, 0);
    // The CRC the header would have with gzip's magic bytes, carried along beside the CRC of the
    // bytes as read.
    uLong asGzip = asRead;
    const unsigned char pair[2] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1)};
    asRead = crc32(asRead, pair, 2);
    asGzip = crc32(asGzip, gzipMagic, 2);
    auto take = [&](int& b) {
        b = nextByte();
        if (b < 0) {
            fail(Z_BUF_ERROR);
            return false;
        }
        const unsigned char byte = static_cast<unsigned char>(b);
        asRead = crc32(asRead, &byte, 1);
        asGzip = crc32(asGzip, &byte, 1);
        return true;
    };
    int method = 0, flags = 0, b = 0;
    if (!take(method) || !take(flags)) return false;
    if (method != deflateMethod || (flags & reservedFlags)) {
        fail(Z_DATA_ERROR);
        return false;
    }
    // Time, extra flags and system are skipped but still count towards the header CRC.
    for (int i = 0; i < 6; ++i)
        if (!take(b)) return false;
    if (flags & extraField) {
        int low = 0, high = 0;
        if (!take(low) || !take(high)) return false;
        // The length is little-endian: bytes 5 and 1 mean 5 + 256 = 261 bytes to skip.
        for (int n = low | high << 8; n > 0; --n)
            if (!take(b)) return false;
    }
    for (int field : {fileName, comment}) {
        if (!(flags & field)) continue;
        do {
            if (!take(b)) return false;
        } while (b != 0);
    }
    if (flags & headerCrc) {
        // Read with nextByte, not take, because the stored CRC does not cover itself.
        const int low = nextByte();
        const int high = low < 0 ? -1 : nextByte();
        if (high < 0) {
            fail(Z_BUF_ERROR);
            return false;
        }
        const uLong stored = static_cast<uLong>(low | high << 8);
        if (stored != (asRead & 0xffff) && stored != (asGzip & 0xffff)) {
            fail(Z_DATA_ERROR);
            return false;
        }
    }
    // Negative window bits select raw deflate, as header and trailer are handled here. For a later
    // member inflateReset leaves the unread input in the buffer in place.
    const int status = ready ? inflateReset(&z) : inflateInit2(&z, -MAX_WBITS);
    if (status != Z_OK) {
        fail(status);
        return false;
    }
    ready = true;
    crc = crc32(0, nullptr, 0);
    size = 0;
    phase = Phase::Body;
    return true;
}

bool CompressedStreamFile::Codec::readTrailer() {
    uLong stored[2] = {0, 0};
    for (uLong& word : stored) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int b = nextByte();
            if (b < 0) {
                fail(Z_BUF_ERROR);
                return false;
            }
            // Least significant byte first: 0x10, 0x02, 0, 0 gives 0x210, or 528.
            word |= static_cast<uLong>(b) << shift;
        }
    }
    // uLong can be wider than 32 bits, while the trailer holds the size modulo 2^32.
    if (stored[0] != (crc & 0xffffffffUL) || stored[1] != (size & 0xffffffffUL)) {
        fail(Z_DATA_ERROR);
        return false;
    }
    phase = Phase::Header;
    firstMember = false;
    return true;
}

bool CompressedStreamFile::Codec::writeAll(const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk.
            systemError = put < 0 ? errno : ENOSPC;
            fail(Z_ERRNO);
            return false;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool CompressedStreamFile::Codec::deflateInto(int flush) {
    int status;
    // A full buffer may mean more output is waiting, so deflate runs until it leaves room.
    // Z_BUF_ERROR is no failure here: it can just mean that nothing was left to put out.
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR) {
            fail(status);
            return false;
        }
        if (!writeAll(buffer.data(), buffer.size() - z.avail_out)) return false;
    } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return true;
}

CompressedStreamFile::CompressedStreamFile(std::unique_ptr<Codec> codec) : codec_(std::move(codec)) {}

CompressedStreamFile::~CompressedStreamFile() = default;

std::unique_ptr<CompressedStreamFile> CompressedStreamFile::forReading(int fd) {
    return std::unique_ptr<CompressedStreamFile>(new CompressedStreamFile(std::make_unique<Codec>(fd, false)));
}

// A failure here does not give a null result: it shows in errorNumber, and writes then return 0.
std::unique_ptr<CompressedStreamFile> CompressedStreamFile::forWriting(int fd) {
    auto codec = std::make_unique<Codec>(fd, true);
    const int status = deflateInit2(&codec->z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (status == Z_OK) {
        codec->ready = true;
        const unsigned char header[10] = {magic[0], magic[1], deflateMethod, 0, 0, 0, 0, 0, 0, unixLikeSystem};
        codec->writeAll(header, sizeof header);
    } else {
        codec->fail(status);
    }
    return std::unique_ptr<CompressedStreamFile>(new CompressedStreamFile(std::move(codec)));
}

// Returns fewer bytes than count just at the end of the data, and -1 on failure even if some bytes
// were produced. When count is met exactly, the trailer may still be unread; the next call checks
// it.
int CompressedStreamFile::read(void* into, unsigned count) {
    Codec& c = *codec_;
    if (c.error) return -1;
    auto* out = static_cast<unsigned char*>(into);
    unsigned produced = 0;
    while (produced < count && c.phase != Codec::Phase::Done) {
        if (c.phase == Codec::Phase::Header) {
            if (!c.readHeader() && c.error) return -1;
            continue;
        }
        if (c.z.avail_in == 0) {
            const int got = c.fill();
            if (got == 0) c.fail(Z_BUF_ERROR);
            if (got <= 0) return -1;
        }
        c.z.next_out = out + produced;
        c.z.avail_out = count - produced;
        const int status = inflate(&c.z, Z_NO_FLUSH);
        const unsigned made = count - produced - c.z.avail_out;
        c.crc = crc32(c.crc, out + produced, made);
        c.size += made;
        produced += made;
        if (status == Z_STREAM_END) {
            if (!c.readTrailer()) return -1;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            c.fail(status == Z_NEED_DICT ? Z_DATA_ERROR : status);
            return -1;
        }
    }
    return static_cast<int>(produced);
}

// Returns 0 for a failure as well as for an empty write. After success, deflate may still hold the
// bytes until finish.
int CompressedStreamFile::write(const void* bytes, unsigned count) {
    Codec& c = *codec_;
    if (c.error || c.finished || count == 0) return 0;
    c.crc = crc32(c.crc, static_cast<const Bytef*>(bytes), count);
    c.size += count;
    c.z.next_in = static_cast<const Bytef*>(bytes);
    c.z.avail_in = count;
    return c.deflateInto(Z_NO_FLUSH) ? static_cast<int>(count) : 0;
}

int CompressedStreamFile::finish() {
    Codec& c = *codec_;
    if (!c.writing) return Z_OK;
    if (c.finished || c.error) return c.error;
    // Set before the work, so a second call cannot append another ending.
    c.finished = true;
    if (!c.deflateInto(Z_FINISH)) return c.error;
    unsigned char trailer[8];
    // Both words go out least significant byte first: a CRC of 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        trailer[i] = static_cast<unsigned char>(c.crc >> (8 * i));
        trailer[4 + i] = static_cast<unsigned char>(c.size >> (8 * i));
    }
    c.writeAll(trailer, sizeof trailer);
    return c.error;
}

int CompressedStreamFile::errorNumber() const { return codec_->error; }

int CompressedStreamFile::systemError() const { return codec_->systemError; }

// Leaves phase, totals and zlib state alone, so a reader goes on from where it stopped.
void CompressedStreamFile::clearError() {
    codec_->error = Z_OK;
    codec_->systemError = 0;
}

}  // namespace qel
