#pragma once

// The data path of every interface the instrument I/O library runs: the bytes are logged
// (written ones before they go, read ones as they arrive, also before a failure, so the
// monitor shows where it stopped). Each answers the library's status, 0 when done; the
// caller reports a failure its own way.

namespace qel {

class IODriver;

// A short write raises 811 with both counts.
int tarqWriteData(IODriver& driver, int id, const void* bytes, int n, bool end);
// got: the bytes read; reason: the library's reason bits.
int tarqReadData(IODriver& driver, int id, void* buffer, int n, int* reason, int* got);

}  // namespace qel
