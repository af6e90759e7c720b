#pragma once

// Named pipes (FIFO files) as stream back ends. The node is made with mode 0600 when it
// is missing, by its owner's choice: an open does not make it. An open never blocks the
// thread past its time-out, waiting instead for the other side on the runtime's wake-up
// descriptor, so Stop ends the wait too.

namespace qel {

class FdChannel;

// Makes the FIFO when nothing is at path; raises 710 when something other than a FIFO
// is there, 322 when it cannot be made.
void makeNamedPipe(const char* path);
// The reading side opens at once; its reads wait for a writer up to timeout seconds.
// The writing side waits up to timeout seconds (0: until Stop) for a reader (853).
// 322 when there is no pipe to open, 710 when something other than a FIFO is there.
FdChannel* openNamedPipe(const char* path, bool forWriting, double timeout);

}  // namespace qel
