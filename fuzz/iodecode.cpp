// Fuzz target of value decoding on I/O paths. The first bytes of the input choose the
// reads, one byte each (high bit: the input arrives in pieces of five bytes): which
// format and encoding, with or without a maximum width, a count list or read-to-end, and
// the device's byte order. A "|" ends the choices; the rest is what the device sends.
// Bad input may raise numbered errors; it must never crash, hang or leak, and no read may
// make the path hold more than its input limit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/quietruntime.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/iopath.h"
#include "textio/iotranscodes.h"
#include "textio/testsupport/counts.h"
#include "values/container.h"

namespace qel {

// A device that sends the fuzzer's bytes, whole lines or pieces of them.
class FuzzDevicePath : public IOPath {
    QEL_CLASS(FuzzDevicePath, IOPath)
public:
    FuzzDevicePath* over(std::string bytes, std::size_t piece) {
        input_ = std::move(bytes);
        piece_ = piece;
        return this;
    }
    int getBytesIntoCount(void* destination, int count) override {
        const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), input_.size() - at_, piece_});
        std::memcpy(destination, input_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    int getBufferedText() override {
        dropConsumed();
        if (at_ == input_.size()) {
            eofFound(true);
            return length();
        }
        const std::size_t end = input_.find(static_cast<char>(readTerm()), at_);
        std::size_t n = end == std::string::npos ? input_.size() - at_ : end + 1 - at_;
        n = std::min(n, piece_);
        if (at_ + n == input_.size() && end == std::string::npos) eofFound(true);
        const std::size_t from = at_;
        at_ += n;
        appendInput(input_.data() + from, static_cast<int>(n));
        return length();
    }
    IOBuffer* writeDataLengthEnd(const void*, int, bool) override { return this; }
    int getSizeHint() override { return 7; }

private:
    std::string input_;
    std::size_t at_ = 0;
    std::size_t piece_ = 1 << 30;
};

QEL_DEFINE_CLASS(FuzzDevicePath, nullptr);

namespace {

constexpr std::int32_t inputLimit = 1 << 16;

struct Read {
    int format;  // FORMAT_TEXT, FORMAT_BINARY, FORMAT_BINBLOCK, FORMAT_CONTAINER, or -1 for time stamps
    int encoding;
    const char* type;
    int constraint = 0;
    const char* set = "";
};

const Read reads[] = {
    {FORMAT_TEXT, ENCODING_CHAR, "Text"},
    {FORMAT_TEXT, ENCODING_STR, "Text"},
    {FORMAT_TEXT, ENCODING_QSTR, "Text"},
    {FORMAT_TEXT, ENCODING_TOKEN, "Text"},
    {FORMAT_TEXT, ENCODING_TOKEN, "Text", TOKEN_INCLUDE, "abc,"},
    {FORMAT_TEXT, ENCODING_TOKEN, "Text", TOKEN_EXCLUDE, " ,;"},
    {FORMAT_TEXT, ENCODING_INT32, "Int32"},
    {FORMAT_TEXT, ENCODING_OCT, "Int32"},
    {FORMAT_TEXT, ENCODING_HEX, "Int32"},
    {FORMAT_TEXT, ENCODING_REAL, "Real"},
    {FORMAT_TEXT, ENCODING_COORD, "Coord"},
    {FORMAT_TEXT, ENCODING_CPX, "Complex"},
    {FORMAT_TEXT, ENCODING_PCX, "PComplex"},
    {-1, STAMP_DATE_TIME, "Real"},
    {-1, STAMP_TIME_DATE, "Real"},
    {-1, STAMP_DATE, "Real"},
    {-1, STAMP_TIME, "Real"},
    {-1, STAMP_DELTIME, "Real"},
    {FORMAT_BINARY, ENCODING_STR, "Text"},
    {FORMAT_BINARY, ENCODING_INT16, "Int32"},
    {FORMAT_BINARY, ENCODING_INT32, "Int32"},
    {FORMAT_BINARY, ENCODING_BYTE, "Int32"},
    {FORMAT_BINARY, ENCODING_REAL, "Real"},
    {FORMAT_BINARY, ENCODING_REAL32, "Real"},
    {FORMAT_BINARY, ENCODING_CPX, "Complex"},
    {FORMAT_BINARY, ENCODING_COORD, "Coord"},
    {FORMAT_BINARY, ENCODING_PCX, "PComplex"},
    {FORMAT_BINBLOCK, ENCODING_INT16, "Int32"},
    {FORMAT_BINBLOCK, ENCODING_INT32, "Int32"},
    {FORMAT_BINBLOCK, ENCODING_REAL, "Real"},
    {FORMAT_BINBLOCK, ENCODING_REAL32, "Real"},
    {FORMAT_BINBLOCK, ENCODING_BYTE, "Int32"},
    {FORMAT_CONTAINER, 0, nullptr},
};
constexpr int readCount = sizeof reads / sizeof reads[0];

// One read chosen by c: which one, then bits for width, count list and to-end.
void readOne(FuzzDevicePath* path, unsigned char c, unsigned char option) {
    const Read& r = reads[c % readCount];
    const bool toEnd = option & 1;
    const int shape = (option >> 1) % 3;
    const bool widthGiven = option & 8;
    const int width = 1 + (option >> 4);
    path->littleEndianDevice(!(option & 64));
    IOPath::filterNAN(option & 128);
    // A count list of no, one or two small sizes.
    const Counts counts(shape == 0 ? Sizes{} : shape == 1 ? Sizes{2} : Sizes{2, 3});
    if (r.format == FORMAT_CONTAINER) {
        Owned<Container> value(path->readObject());
        return;
    }
    Owned<Container> value(Container::ofTypeStr(r.type));
    if (r.encoding == ENCODING_COORD) value->numExplicitFields(3);
    switch (r.format) {
    case FORMAT_TEXT: {
        const int constraint = r.encoding == ENCODING_TOKEN ? r.constraint : widthGiven ? 1 : 0;
        const int fieldWidth = r.encoding == ENCODING_CHAR ? width : widthGiven ? width : 20;
        path->readTextDecodeNumFieldsAngleUnitsConstraintFieldWidthCharSetCountToEndAsQStr(
            value.get(), r.encoding, r.encoding == ENCODING_COORD ? 1 + option % 4 : 2, 1 + option % 3, constraint,
            fieldWidth, r.set, counts.get(), toEnd, r.encoding == ENCODING_QSTR);
        break;
    }
    case FORMAT_BINARY:
        path->readBinaryEncodingNumFieldsAngleUnitsCountToEnd(value.get(), r.encoding, 1 + option % 4, 1 + option % 3,
                                                              counts.get(), toEnd);
        break;
    case FORMAT_BINBLOCK:
        path->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(value.get(), r.encoding, 1, 1, counts.get(),
                                                                     toEnd);
        break;
    default: path->readTimeStampFormatCountToEnd(value.get(), r.encoding, counts.get(), toEnd); break;
    }
}

void decode(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const char* bar = static_cast<const char*>(std::memchr(bytes, '|', size));
    const std::size_t choices = bar ? static_cast<std::size_t>(bar - bytes) : std::min<std::size_t>(size, 2);
    const std::size_t start = bar ? choices + 1 : choices;
    if (choices == 0) return;
    FuzzDevicePath* path = FuzzDevicePath::new_();
    path->over(std::string(bytes + start, size - start), data[0] & 0x80 ? 5 : 1 << 30);
    path->inputLimit(inputLimit);
    for (std::size_t k = 0; k + 1 < std::max<std::size_t>(choices, 2); k += 2) {
        const unsigned char c = static_cast<unsigned char>(bytes[k] & 0x7F);
        const unsigned char option = k + 1 < choices ? static_cast<unsigned char>(bytes[k + 1]) : 0;
        escGuard([&] { readOne(path, c, option); }, [](int) { errClear(); });
        if (path->capacity() > inputLimit + 1) std::abort();
    }
    path->free();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::decode(data, size);
    return 0;
}
