// IOBuffer's writer of array values in block layout: one line per innermost row.

#include <string>

#include "runtime/printfformat.h"
#include "textio/iobuffer.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/pcomplex.h"

namespace qel {

namespace {

constexpr int qstrEncoding = 3;
constexpr int pcxEncoding = 23;

// The opening quote and the first limit characters of a quoted text, closed again; a cut
// never splits an escape or a UTF-8 sequence.
std::string cutQuoted(const std::string& quoted, std::size_t limit) {
    std::size_t cut = limit + 1;
    while (cut > 1 && (static_cast<unsigned char>(quoted[cut]) & 0xC0) == 0x80) --cut;
    std::size_t backslashes = 0;
    while (cut - backslashes > 1 && quoted[cut - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 1) --cut;
    return quoted.substr(0, cut) + '"';
}

}  // namespace

const char* IOBuffer::elementText(const Container* value, std::int32_t index, int encoding, int,
                                  const char* format, int width) {
    const void* element = value->scalarValueAtOffset(index);
    if (value->isPComplex())
        return static_cast<const PComplex*>(value)->convertToStrUsingParenthesised(element, format, width,
                                                                                   multiFieldSyntax_);
    if (value->isComplex())
        return static_cast<const Complex*>(value)->convertToStrUsingParenthesised(element, format, width,
                                                                                  multiFieldSyntax_);
    return value->convertToStrUsing(element, format, width, multiFieldSyntax_);
}

IOBuffer* IOBuffer::writeSubArray(const Container* value, int dim, int lastDim, int encoding, int angleUnits,
                                  const char* format, int width, bool limitFlag, int limit, std::int32_t first) {
    std::int32_t stride = 1;
    for (int d = dim + 1; d <= lastDim; ++d) stride *= value->dimSizeAt(static_cast<std::int16_t>(d));
    const std::int32_t n = value->dimSizeAt(static_cast<std::int16_t>(dim));
    if (dim < lastDim) {
        for (std::int32_t k = 0; k < n; ++k) {
            writeSubArray(value, dim + 1, lastDim, encoding, angleUnits, format, width, limitFlag, limit, first);
            writeBufferContents(true);
            first += stride;
        }
        return this;
    }
    const char* separator = value->isCString() && encoding != qstrEncoding ? strArraySep() : arraySep();
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t index = first + k * stride;
        if (encoding == qstrEncoding) {
            std::string quoted = convertToQStr(value->convertToStr(value->scalarValueAtOffset(index)));
            if (limitFlag && limit >= 0 && quoted.size() > static_cast<std::size_t>(limit) + 2)
                quoted = cutQuoted(quoted, static_cast<std::size_t>(limit));
            // The format is the transaction's: one that does not take a text writes it as it is.
            const std::string text = printfText(format, {quoted.c_str()}).value_or(quoted);
            writeBytesCount(text.data(), static_cast<int>(text.size()));
        } else {
            writeStrBytes(elementText(value, index, encoding, angleUnits, format, width));
        }
        if (k + 1 < n) writeStrBytes(separator);
    }
    return this;
}

}  // namespace qel
