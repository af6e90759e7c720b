#pragma once

// Work that another thread hands to the main thread: it runs where the event loop looks
// for input (also while a program runs and lets pending events through), so it may use
// views and drivers, which belong to the main thread alone.

#include <functional>

namespace qel {

// Queues the task and wakes the event loop; safe from any thread.
void postToMainThread(std::function<void()> task);
// Whether a task waits: cheap enough for every service call of a run.
bool mainThreadTasksPending();
// Runs the tasks queued so far, in order; on the main thread only. Errors a task raises
// are its own to catch.
void runMainThreadTasks();

}  // namespace qel
