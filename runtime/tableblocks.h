#pragma once

// A program file's Colors and Fonts blocks are read into the drawing side's tables,
// which the layers below the toolkit cannot name: the toolkit's start-up says who
// reads them.

namespace qel {

class Stream;

// Reads the inside of a Colors block (fonts: of a Fonts block) up to its closing
// parenthesis.
using TableBlockReader = void (*)(Stream* reader, bool fonts);

// Nil until the toolkit is installed: the blocks are then skipped.
TableBlockReader tableBlockReader();
void tableBlockReader(TableBlockReader reader);

}  // namespace qel
