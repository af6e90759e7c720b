#pragma once

// The settling waits of bus probing: busy waits on the monotonic clock, since a sleep
// may last far longer than asked.

namespace qel::probe {

// 10 ms: long enough for an addressed listener to hold NDAC.
void waitSettle();
// 100 ms after an operation on an interface of another host.
void waitRemote();

}  // namespace qel::probe
