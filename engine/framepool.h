#pragma once

// The engine's pool of frames, inline: every block a run enters takes a frame and
// gives it back.

#include "engine/frame.h"
#include "engine/pcodeengine.h"

namespace qel {

inline StackFrame* PCodeEngine::takeStackFrame() {
    StackFrame* f = framePool_;
    if (!f) return madeStackFrame();
    framePool_ = f->caller;
    return f;
}

inline void PCodeEngine::putStackFrameIntoPool(StackFrame* frame) {
    frame->caller = framePool_;
    framePool_ = frame;
}

inline void PCodeEngine::cleanupStackFrame(StackFrame* frame) {
    if (frame->currentObject || frame->callNode || frame->highlighted) leaveFrameObjects(frame);
    putStackFrameIntoPool(frame);
}

inline void PCodeEngine::popFrame(GreenThread* t) {
    StackFrame* f = t->top;
    t->resume = f->returnPos;
    t->top = f->caller;
    cleanupStackFrame(f);
}

}  // namespace qel
