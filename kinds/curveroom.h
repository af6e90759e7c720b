#pragma once

// The room a trace curve keeps its values in. A large room is mapped by itself, aligned to
// a 2 MB page and advised onto huge pages before its first touch: a zoomed redraw reads a
// few values at every column's end, each on pages the last column did not reach, and on
// 4 KB pages each of those reads first waits for its page's address translation.

#include <cstddef>

namespace qel {

// Room for n doubles, more than old's oldN (old may be null), with old's values at its
// start and zeros after them; old is freed. Raises 910 when there is no room, old kept.
double* curveRoomGrown(double* old, std::size_t oldN, std::size_t n);
void curveRoomFree(double* room, std::size_t n);

}  // namespace qel
