// Fuzz target of the block-text reader: the input is read as a program text by
// readers that ask for keywords, values, numbers, byte runs and nested blocks as the
// keywords say, and, when it starts with the compressed-file magic, decompressed.
// Bad input may raise numbered errors; it must never crash, hang or leak. Every value
// read must also survive being written quoted and read again.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/quietruntime.h"
#include "runtime/classrecord.h"
#include "runtime/compressedstreamfile.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

// A memory stream over all the bytes of the input, NUL bytes included.
class FuzzByteStream : public MemStream {
    QEL_CLASS(FuzzByteStream, MemStream)
public:
    FuzzByteStream* over(char* bytes, int size) {
        readFromSharedMemory(bytes);
        limit_ = capacity_ = size;
        return this;
    }
};

QEL_DEFINE_CLASS(FuzzByteStream, nullptr);

namespace {

constexpr int deepest = 24;

// A value written quoted reads back unchanged.
void checkRoundTrip(const char* value) {
    const std::string kept = value;
    MemStream* out = MemStream::new_();
    out->putStr(kept.c_str());
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(out->readBuffer()));
    const std::string back = in->nextArg();
    in->free();
    out->free();
    if (back != kept) std::abort();
}

void readBlocks(Stream* s, int depth) {
    while (const char* found = s->nextKey()) {
        const std::string key = found;
        switch (key.empty() ? 0 : static_cast<unsigned char>(key[0]) % 16) {
        case 0: checkRoundTrip(s->nextArg()); break;
        case 1:
            while (const char* value = s->optionalArg()) checkRoundTrip(value);
            break;
        case 2: s->nextInt32(); s->nextInt16(); break;
        case 3: s->nextReal(); s->nextHex(); s->nextOctal(); break;
        case 4: s->getBytes(static_cast<int>(key.size()) * 7); break;
        case 5: sc_free(s->rememberBlock()); break;
        case 6: s->skipBlock(); break;
        case 7: s->readLine(); s->nextLine(); break;
        case 8: s->peekAhead(); s->more(); s->eatWhiteSpace(); s->nextChar(); break;
        case 9: s->nextString(0); s->findNextText(); break;
        case 10: s->getQuotedBytes(static_cast<int>(key.size())); break;
        case 11: s->consumeToEndOfFile(); break;
        case 12: s->findChar(key.back()); break;
        case 13: sc_free(s->rememberBlockKeepingLines()); break;
        default: break;
        }
        if (depth < deepest) readBlocks(s, depth + 1);
        s->findClosure();
    }
}

void readText(const std::uint8_t* data, std::size_t size) {
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    FuzzByteStream* s = FuzzByteStream::new_()->over(bytes.data(), static_cast<int>(size));
    escGuard([&] { readBlocks(s, 0); }, [](int) { errClear(); });
    s->rewind();
    DepObject* obj = DepObject::new_();
    escGuard([&] { obj->getFrom(s); }, [](int) { errClear(); });
    obj->free();
    s->free();
}

void decompress(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != CompressedStreamFile::magic[0] || data[1] != CompressedStreamFile::magic[1]) return;
    const int fd = ::memfd_create("blocktext", MFD_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, data, size) == static_cast<ssize_t>(size) && ::lseek(fd, 0, SEEK_SET) == 0) {
        auto file = CompressedStreamFile::forReading(fd);
        char out[4096];
        while (file->read(out, sizeof out) > 0) {
        }
    }
    ::close(fd);
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::decompress(data, size);
    qel::readText(data, size);
    return 0;
}
