// What the engine shows of itself: the highlights of objects that threads are inside,
// the object it holds at, and the text dump of its queues.

#include <cstdio>
#include <string>

#include "engine/frame.h"
#include "engine/pcodeengine.h"
#include "engine/realplan.h"
#include "model/nportdev.h"
#include "runtime/stream.h"

namespace qel {

namespace {

// The newline comes on top of this, so a 200-character line goes out as 127 characters and a
// newline.
constexpr std::size_t maxLineLength = 127;

void printLine(Stream* stream, std::string line) {
    if (line.size() > maxLineLength) line.resize(maxLineLength);
    line += '\n';
    stream->putChars(line.c_str());
}

// A null name becomes an empty string, since a std::string must not be built from a null pointer.
std::string nameOf(const NPortDevice* object) {
    const char* name = object->name();
    return name ? name : "";
}

}  // namespace

// Replays the plan's marks that lie before step upTo. The loop ends at the first mark at or past
// upTo, so the marks must be in ascending order: with marks at 0, 2 and 5 and upTo 5, the first
// two take effect.
void PCodeEngine::leaveMarks(const RealRunPlan& plan, StackFrame* frame, int upTo) {
    for (int k = 0; k < plan.numMarks && plan.marks[k].at < upTo; ++k) {
        NPortDevice* device = plan.marks[k].device;
        switch (plan.marks[k].step) {
        case RealStep::Unmark:
            device->clearExecutedHighlight();
            break;
        case RealStep::Light:
            // Noted in the frame without touching the object; blockedThreadHighlight later sets
            // the highlight of whatever the frames have noted.
            if (debugMode()) frame->highlighted = device;
            break;
        case RealStep::Unlight:
            if (!debugMode()) break;
            device->setHasExecutedFlag(true);
            frame->highlighted = nullptr;
            break;
        default: break;
        }
    }
}

// Goes down the whole caller chain, as outer frames keep their own highlighted object while an
// inner call runs. A body run on its parent's stack starts from a copy of the parent's frame, so
// one object may get the same flag twice.
void PCodeEngine::blockedThreadHighlight(GreenThread* thread, bool flag) {
    for (StackFrame* f = thread->top; f; f = f->caller)
        if (f->highlighted) f->highlighted->setExecutionHighlight(flag);
}

void PCodeEngine::blockedDevicesHighlight(bool flag) {
    for (const ThreadQueue* q : {&ready_, &blocked_, &suspendedReady_, &suspendedBlocked_})
        for (GreenThread* t = q->first(); t; t = q->nextAfter(t)) blockedThreadHighlight(t, flag);
}

void PCodeEngine::showExecFlow(bool flag) {
    // Compared before the base class is handed the new flag; afterwards the change could no longer
    // be seen.
    const bool changed = flag != showExecFlow();
    ExecuteEngine::showExecFlow(flag);
    if (changed && engineState() == EngineState::Running) blockedDevicesHighlight(flag);
}

// The object the engine stopped at comes first, then the first highlighted top frame, ready
// threads before blocked ones. Outer frames and suspended threads are not searched.
NPortDevice* PCodeEngine::pendingDevice() const {
    if (nextToExecute_) return nextToExecute_;
    for (const ThreadQueue* q : {&ready_, &blocked_})
        for (GreenThread* t = q->first(); t; t = q->nextAfter(t))
            if (t->top && t->top->highlighted) return t->top->highlighted;
    return nullptr;
}

void PCodeEngine::showEngineStateOn(Stream* stream) {
    const std::pair<const ThreadQueue*, const char*> shown[] = {{&ready_, "Ready Queue:"},
                                                               {&blocked_, "Blocked Queue:"}};
    for (auto [q, title] : shown) {
        if (q->empty()) continue;
        printLine(stream, "");
        printLine(stream, title);
        for (GreenThread* t = q->first(); t; t = q->nextAfter(t)) showThreadOn(t, stream);
    }
}

void PCodeEngine::showThreadOn(const GreenThread* thread, Stream* stream) const {
    std::string line = "  Thread ID = " + std::to_string(thread->id);
    if (thread->parent) line += "  (parent = " + std::to_string(thread->parent->id) + ")";
    printLine(stream, line);
    for (const StackFrame* f = thread->top; f; f = f->caller) showFrameOn(f, stream);
}

void PCodeEngine::showFrameOn(const StackFrame* frame, Stream* stream) const {
    // A frame may have no owner, so the pointer is tested before its name is asked for.
    std::string line = "    Frame for context <" + (frame->owner ? nameOf(frame->owner) : "startup pcode") + ">";
    if (frame->currentObject) line += ": currentDevice = <" + nameOf(frame->currentObject) + ">";
    printLine(stream, line);
}

}  // namespace qel
