// Reading the pairs of an Enum from its saved text.

#include <cstring>

#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "values/enum.h"

namespace qel {

void Enum::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "shared") == 0) {
        reader->nextArg();
    } else if (std::strcmp(keyword, "values") == 0) {
        while (const char* key = reader->nextKey()) {
            // The reader's texts are shared: keep the pair text before reading on.
            OwnedBlock<char> text(sc_strdup(key));
            const std::int32_t ordinal = reader->nextInt32();
            reader->findClosure();
            addEnumStrValue(text.get(), ordinal);
        }
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
