#pragma once

// The compressed form of program files over an open descriptor: gzip members whose
// two magic bytes are 0x19 0x63 instead of 0x1f 0x8b. Reading honours the optional
// header fields, checks each member's CRC-32 and length, and reads members that
// follow as a continuation. Error numbers are zlib's (Z_ERRNO, Z_DATA_ERROR, ...).

#include <memory>

namespace qel {

class CompressedStreamFile {
public:
    static constexpr unsigned char magic[2] = {0x19, 0x63};

    // Writing puts the member header out at once. The descriptor stays the caller's.
    static std::unique_ptr<CompressedStreamFile> forReading(int fd);
    static std::unique_ptr<CompressedStreamFile> forWriting(int fd);
    ~CompressedStreamFile();
    CompressedStreamFile(const CompressedStreamFile&) = delete;
    CompressedStreamFile& operator=(const CompressedStreamFile&) = delete;

    // Up to count bytes of text; 0 at the end of the data, -1 on failure.
    int read(void* into, unsigned count);
    // Compresses count bytes; answers count, or 0 on failure.
    int write(const void* bytes, unsigned count);
    // Writing: ends the deflate data and writes the trailer. Answers the error number.
    int finish();
    // The error number of the last failure, 0 when none; and errno for Z_ERRNO.
    int errorNumber() const;
    int systemError() const;
    void clearError();

private:
    struct Codec;
    explicit CompressedStreamFile(std::unique_ptr<Codec> codec);
    std::unique_ptr<Codec> codec_;
};

}  // namespace qel
