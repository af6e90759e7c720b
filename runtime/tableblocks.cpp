/*
 * Keeps one process-wide reader pointer, null until the setter replaces it.
 */
#include "runtime/tableblocks.h"

namespace qel {

namespace {
TableBlockReader reader_ = nullptr;
}

TableBlockReader tableBlockReader() { return reader_; }

void tableBlockReader(TableBlockReader reader) { reader_ = reader; }

}  // namespace qel
