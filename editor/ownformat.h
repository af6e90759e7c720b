#pragma once

// The "formatter" block of a view's keys: the number format its object has of its own,
// written only while it has one and read back as its own.

namespace qel {

class DisplayFormat;
class Stream;

// Answers whether the block was written.
bool saveOwnFormat(Stream* writer, int level, DisplayFormat& format);
void readOwnFormat(Stream* reader, DisplayFormat& format);

}  // namespace qel
