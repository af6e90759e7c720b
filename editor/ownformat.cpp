/*
 * Writes and reads a Formatter as a named block in a stream. The DisplayFormat pair adds the
 * ownership test on saving and hands the format read to the object's DisplayFormat.
 */
#include "editor/ownformat.h"

#include <cstdint>

#include "kinds/displaytext.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "values/formatter.h"

namespace qel {

void saveFormatterBlock(Stream* writer, int level, Formatter* f) {
    const auto n = static_cast<std::int16_t>(level);
    writer->atPutName(n, "formatter");
    writer->newLine();
    // The contents go one level deeper than the name, and the block closes at the name's own
    // level.
    f->saveToLevel(writer, level + 1);
    writer->closeBlockAt(n);
}

Formatter* readFormatterBlock(Stream* reader) {
    // Owned holds the formatter during the read; release then passes it to the caller.
    Owned<Formatter> own(Formatter::new_());
    own->getFrom(reader);
    return own.release();
}

bool saveOwnFormat(Stream* writer, int level, DisplayFormat& format) {
    if (!format.isOwn()) return false;
    saveFormatterBlock(writer, level, format.get());
    return true;
}

void readOwnFormat(Stream* reader, DisplayFormat& format) { format.set(readFormatterBlock(reader)); }

}  // namespace qel
