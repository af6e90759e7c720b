#pragma once

// The display driver's heart beat, which a running program watches to know when to serve
// the windows.

namespace qel {

// One beat now, outside the beat's own pace: a running program serves the windows at its
// next step (work handed to the main thread waits no longer than that).
void heartBeatNow();

}  // namespace qel
