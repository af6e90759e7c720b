#pragma once

// Saved text of values: the definition blocks ("numDims", "size", "dim", "values"), the
// data of scalars and arrays, and the text of one element, written into and read from
// block text. Reading fills a data block already laid out by the descriptor.

#include <cstdint>

#include "runtime/qdc.h"

namespace qel {

class Stream;

void conWriteDefinition(Stream* s, std::int16_t level, const VS* vs);
void conWriteValueData(Stream* s, std::int16_t level, const VS* vs, const void* data);
void conWriteArrayData(Stream* s, std::int16_t level, const VS* vs, const void* data, std::int16_t dim);
// The saved form of one element laid out by vs (an element descriptor); valid until
// the next call.
const char* conElementText(const VS* vs, const void* element);
void conReadValueData(Stream* s, const VS* vs, void* data);
void conReadArrayData(Stream* s, std::int16_t dim, const VS* vs, void* data);
// A new laid-out Record descriptor from the contents of a "schema" block. A schema whose
// fields come before their count, outnumber it or fall short of it, repeat a name or
// name a type without a value class is refused.
VS* conReadRecordSchema(Stream* s);

}  // namespace qel
