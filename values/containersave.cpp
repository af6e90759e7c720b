// Saved text of a value inside its owner's block.

#include <cstdio>
#include <cstring>

#include "runtime/owned.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcdesc.h"
#include "runtime/stream.h"
#include "values/container.h"
#include "values/conutilstext.h"
#include "values/savedexpr.h"

namespace qel {

// The definition goes out ahead of the data, so a reader that hands the keys to getFrom in file
// order has dimensions and sizes in place before getDataFrom fills the elements. The data stands
// one level deeper than its own key. Arrays close their block at the given level, scalars with the
// plain form.
void Container::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    saveDefinitionToLevel(writer, at);
    writer->atPutName(at, "data ");
    saveDataToLevel(writer, static_cast<std::int16_t>(at + 1));
    if (isArray())
        writer->closeBlockAt(at);
    else
        writer->closeBlock();
}

Container* Container::saveDefinitionToLevel(Stream* writer, std::int16_t level) {
    conWriteDefinition(writer, level, vsp());
    return this;
}

Container* Container::saveDataToLevel(Stream* writer, std::int16_t level) {
    conWriteValueData(writer, level, vsp(), rawBits());
    return this;
}

// Handles one keyword per call, which the caller has already read; the branch consumes that
// keyword's arguments. Order matters in the text, because "size" and "data" rely on the shape set
// by earlier keywords.
void Container::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "numDims") == 0) {
        numDims(reader->nextInt16());
    } else if (std::strcmp(keyword, "size") == 0) {
        std::int32_t sizes[QDC_MAX_DIMS] = {};
        // The number of sizes to read comes from the value's present dimensions, not from the
        // text. With two dimensions set, "size 3 4" reads 3 and 4 and the remaining entries stay
        // zero.
        const std::int16_t n = numDims();
        for (int k = 0; k < n; ++k) sizes[k] = reader->nextInt32();
        dimSizes(sizes);
    } else if (std::strcmp(keyword, "dim") == 0) {
        const auto dim = static_cast<std::int16_t>(reader->nextInt32());
        while (const char* key = reader->nextKey()) {
            if (std::strcmp(key, "mapping") == 0) {
                const char* word = reader->nextArg();
                if (std::strcmp(word, "lin") == 0)
                    atDimPutMapping(dim, QDC_LINEAR);
                else if (std::strcmp(word, "log") == 0)
                    atDimPutMapping(dim, QDC_LOG);
                else
                    errorNumberWithStrWithStr(640, "LIN or LOG", word);
            } else if (std::strcmp(key, "extent") == 0) {
                const double lower = reader->nextReal();
                const double upper = reader->nextReal();
                // A value the consistency check would refuse is refused here, where the
                // file can be named, rather than after the load.
                if (qdcBadMappingLimit(lower) || qdcBadMappingLimit(upper)) {
                    char line[40];
                    std::snprintf(line, sizeof line, " (line %d)", reader->lineNumber());
                    errorNumberWithStrWithStrWithStr(640, "an extent within 1e100", "one beyond it", line);
                }
                atDimPutRange(dim, lower, upper);
            }
            // Runs after an unrecognised key too, so such a key is passed over without an error.
            reader->findClosure();
        }
    } else if (std::strcmp(keyword, "data") == 0 || std::strcmp(keyword, "datum") == 0) {
        getDataFrom(reader);
    } else if (std::strcmp(keyword, "expr") == 0 && savedExprEvaluator()) {
        // The evaluator's result is owned here for the length of the branch, and put works from a
        // borrowed pointer.
        Owned<Container> value(savedExprEvaluator()(reader->nextArg()));
        put(value.get());
    } else if (std::strcmp(keyword, "expr") == 0) {
        // Without the formula layer's evaluator nothing is evaluated.
        char line[40];
        std::snprintf(line, sizeof line, " (line %d)", reader->lineNumber());
        errorNumberWithStrWithStrWithStr(640, "a value", "the keyword 'expr'", line);
    } else if (std::strcmp(keyword, "name") == 0) {
        // The name is read and dropped, so that the next read does not take it for a keyword.
        reader->nextArg();
    } else if (std::strcmp(keyword, "values") == 0) {
        // A control's range ("values range 0 1") or an enumeration's pairs: the owner reads
        // them, a plain value has no use for them.
    } else {
        super::getFrom(keyword, reader);
    }
}

// Both checks come before writableBits, so a refused value is not asked for writable data. The
// element count and type come from the descriptor, which must be set up by now.
Container* Container::getDataFrom(Stream* reader) {
    refuseAlternate();
    checkQD();
    conReadValueData(reader, vsp(), writableBits());
    return this;
}

}  // namespace qel
