// IOBuffer's writer of array values in block layout: one line per innermost row.

#include <string>

#include "runtime/printfformat.h"
#include "textio/fieldformat.h"
#include "textio/iobuffer.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/pcomplex.h"

namespace qel {

namespace {

// Turns an array value into lines of text, one per innermost row. writeSubArray picks the
// separator and a function that makes the text of the element at an offset; writeArrayRows
// recurses through the dimensions down to writeRow, which calls that function for each element and
// appends to the buffer. Lines are ended only above the innermost dimension, so the row of a
// one-dimensional value stays open for the caller to end.
constexpr int qstrEncoding = 3;

}  // namespace

// Encoding and angle units have no effect here; writeSubArray passes them on for overrides that
// need them.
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

IOBuffer* IOBuffer::writeRow(std::int32_t n, std::int32_t first, std::int32_t stride, const char* separator,
                             const ElementText& text) {
    for (std::int32_t k = 0; k < n; ++k) {
        const std::string t = text(first + k * stride);
        writeBytesCount(t.data(), static_cast<int>(t.size()));
        // Between elements only: three give two separators, and n of 0 writes nothing.
        if (k + 1 < n) writeStrBytes(separator);
    }
    return this;
}

IOBuffer* IOBuffer::writeArrayRows(const Container* value, int dim, int lastDim, std::int32_t first,
                                   const char* separator, const ElementText& text) {
    std::int32_t stride = 1;
    // Neighbours in dim lie as far apart as the product of the sizes inside it: for 2 by 3 by 4,
    // 12 elements in dimension 1, 4 in dimension 2 and 1 in dimension 3.
    for (int d = dim + 1; d <= lastDim; ++d) stride *= value->dimSizeAt(static_cast<std::int16_t>(d));
    const std::int32_t n = value->dimSizeAt(static_cast<std::int16_t>(dim));
    if (dim == lastDim) return writeRow(n, first, stride, separator, text);
    for (std::int32_t k = 0; k < n; ++k, first += stride) {
        writeArrayRows(value, dim + 1, lastDim, first, separator, text);
        // Above the rows this ends a line. Further out the last row is already ended, so it adds
        // an empty line after each block.
        writeBufferContents(true);
    }
    return this;
}

IOBuffer* IOBuffer::writeSubArray(const Container* value, int dim, int lastDim, int encoding, int angleUnits,
                                  const char* format, int width, bool limitFlag, int limit, std::int32_t first) {
    const bool quoted = encoding == qstrEncoding;
    const char* separator = value->isCString() && !quoted ? strArraySep() : arraySep();
    return writeArrayRows(value, dim, lastDim, first, separator, [&](std::int32_t index) -> std::string {
        if (!quoted) {
            const char* t = elementText(value, index, encoding, angleUnits, format, width);
            return t ? t : "";
        }
        std::string q = convertToQStr(value->convertToStr(value->scalarValueAtOffset(index)));
        // A negative limit would turn into a huge size, so it counts as no limit.
        if (limitFlag && limit >= 0) q = cutQuoted(q, static_cast<std::size_t>(limit));
        // The format is the transaction's: one that does not take a text writes it as it is.
        return printfText(format, {q.c_str()}).value_or(q);
    });
}

}  // namespace qel
