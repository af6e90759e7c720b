#pragma once

// The parts of a binary block header read from a path: "#", a form character, and for
// the "#<n><digits>" and "#A"/"#T" forms the byte count. Every path and the bus devices,
// which also read the forms that end with the message, share them.

#include <cstdint>

namespace qel {

class IOBuffer;

// Skips the bytes before the next "#" and answers the form character after it.
char readBlockForm(IOBuffer& in);
// The byte count after form '1'-'9' (that many decimal digits) or 'A'/'T' (two bytes in
// the device's byte order); 641 for a digit that is none.
std::int64_t readBlockCount(IOBuffer& in, char form);
[[noreturn]] void badBlockForm(const IOBuffer& in, char form);

}  // namespace qel
