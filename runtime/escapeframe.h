#pragma once

// Escape frames: the chain of guarded blocks to which a raise unwinds, and the turning
// of interrupt and termination signals into errors at the next poll point.

#include <utility>

#include "runtime/errors.h"

namespace qel {

template <class Body, class Handler>
void escGuard(Body&& body, Handler&& handler);

// One guarded block. Only escGuard opens one, inside its try block: a frame open
// outside a try would let a raise end the process. A raise unlinks the innermost
// frame and throws RaisedError; leaving the block by any other path unlinks it too.
// Inline: the 3.x engine opens one around every object it runs.
class EscapeFrame {
public:
    // Frames nest strictly, so the chain goes on at the previous frame whether a raise
    // has already unlinked this one or the block is left by another path.
    inline ~EscapeFrame();
    EscapeFrame(const EscapeFrame&) = delete;
    EscapeFrame& operator=(const EscapeFrame&) = delete;

    EscapeFrame* previous() const { return previous_; }

private:
    template <class Body, class Handler>
    friend void escGuard(Body&& body, Handler&& handler);

    inline EscapeFrame();

    EscapeFrame* previous_;
};

extern EscapeFrame* escTop;

EscapeFrame::EscapeFrame() : previous_(escTop) { escTop = this; }
EscapeFrame::~EscapeFrame() { escTop = previous_; }

int escNoteCode(int code);
int escGetCode();
void escSetCode(int code);

// The raise: note the code, unlink the innermost frame and unwind to it; with no frame
// open, print "Program aborted with escapecode: N." and end the process with N.
[[noreturn]] void escRaise(int code);

// Runs body inside a guarded block; on a raise, runs handler with the escape code.
template <class Body, class Handler>
void escGuard(Body&& body, Handler&& handler) {
    try {
        EscapeFrame frame;
        std::forward<Body>(body)();
    } catch (const RaisedError& e) {
        std::forward<Handler>(handler)(e.code());
    }
}

// The error on its way out of a failure, set aside while clean-up runs: its code,
// message, source and information lines.
class KeptError {
public:
    KeptError();
    ~KeptError();
    KeptError(const KeptError&) = delete;
    KeptError& operator=(const KeptError&) = delete;
    void restore();

private:
    int code_;
    char message_[errorMessageSize];
    char className_[errorSourceNameSize];
    Object* source_;
    StrArray* info_;
};

// Runs a clean-up on the way out of a failure. Resetting or releasing an interface may
// clear the error state or raise of its own; the user is told the error that failed.
template <class Cleanup>
void escCleanUpKeepingError(Cleanup&& cleanup) {
    KeptError kept;
    escGuard(std::forward<Cleanup>(cleanup), [](int) {});
    kept.restore();
}

// Signals. Action 0 restores the default, 1 installs escSignalHandler, 2 ignores.
int escSetSignalAction(int signal, int action);
void escSignalHandler(int signal);
// Raises the error of a signal that arrived since the last poll (913 for an interrupt,
// 982 for a termination request); does nothing when none did. Each signal is noted
// once however often it arrives; with several noted, a poll raises the lowest signal
// number and leaves the others to the next polls.
void escPollSignals();
bool escSignalPending();
// Turns readable whenever a signal is noted, so that a loop blocked in poll() wakes
// and polls. The waiter drains it when it wakes for it; the pending flag, not the
// descriptor, tells whether a signal waits. Opened by the first call or by installing
// the handler, never closed.
int escSignalWakeFd();
void escDrainSignalWakeFd();

int errSignalToNumber(int signal);
bool errIsSignalError(int n);

}  // namespace qel
