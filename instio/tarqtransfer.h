#pragma once

// What every interface the instrument I/O library runs shares: opening its unit, time-outs
// in the library's milliseconds, and the data path, whose bytes are logged (written ones
// before they go, read ones as they arrive, also before a failure, so the monitor shows
// where it stopped). The data path answers the library's status, 0 when done; the caller
// reports a failure its own way.

#include <cstdint>

namespace qel {

class IODriver;

// The session of the driver's unit, or 0 when the library refused it: then, on a remote
// gateway, the information "<kind> interface, at <code>, on machine, <gateway>, not
// configured" is added. interface names the kind in the errors of a unit not configured
// ("Xo-IB interface").
std::int32_t tarqOpenUnit(const IODriver& driver, const char* interface, const char* kind);
// Seconds as the library's milliseconds, truncated and bounded.
std::int32_t tarqMilliseconds(double seconds);

// A short write raises 811 with both counts.
int tarqWriteData(IODriver& driver, int id, const void* bytes, int n, bool end);
// got: the bytes read; reason: the library's reason bits.
int tarqReadData(IODriver& driver, int id, void* buffer, int n, int* reason, int* got);

}  // namespace qel
