#pragma once

// The profiler's switch and where the engines put what they measure. While the switch
// is on, the engines count each context's runs and add up the time spent in it.

namespace qel {

class NPortDevice;

namespace profiling {
// Read for every object the 3.x engine runs: a load and a branch when it is off.
inline bool enabled = false;
}  // namespace profiling

inline bool profilerEnabled() { return profiling::enabled; }
inline void profilerEnabled(bool on) { profiling::enabled = on; }
// An object's run time counts to its context's; a context's to its own (microseconds).
void addTimeToTotal(NPortDevice* object, double microseconds);

}  // namespace qel
