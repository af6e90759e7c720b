#include "editor/ownformat.h"

#include <cstdint>

#include "kinds/displaytext.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "values/formatter.h"

namespace qel {

bool saveOwnFormat(Stream* writer, int level, DisplayFormat& format) {
    if (!format.isOwn()) return false;
    const auto n = static_cast<std::int16_t>(level);
    writer->atPutName(n, "formatter");
    writer->newLine();
    format.get()->saveToLevel(writer, level + 1);
    writer->closeBlockAt(n);
    return true;
}

void readOwnFormat(Stream* reader, DisplayFormat& format) {
    Owned<Formatter> own(Formatter::new_());
    own->getFrom(reader);
    format.set(own.release());
}

}  // namespace qel
