#pragma once

// The engine that runs compiled code: green threads of its own, all on the process's
// main thread, each a stack of frames; four intrusive queues; pools that recycle
// frames and threads so a warm run allocates nothing; the interpreter loop with its
// time slices, user-interface servicing, pause, stop and error recovery; and the
// stepping, breakpoint and highlight points the debug instructions give.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/coderefs.h"
#include "engine/executeengine.h"
#include "engine/greenthread.h"
#include "engine/runcode.h"

namespace qel {

class NPortDevice;
class PCode;
class PCodeEngineHost;
class QuickBody;
struct RealRunPlan;
class Record;
class Timer;
struct CallSite;
struct StackFrame;

class PCodeEngine : public ExecuteEngine {
    QEL_CLASS(PCodeEngine, ExecuteEngine)
public:
    static constexpr std::int32_t defaultStepsPerSlice = 20;

    ~PCodeEngine() override;
    Object* initialize() override;
    Object* free() override;

    // Nil restores the standard host. Not owned.
    void host(PCodeEngineHost* host);
    PCodeEngineHost* host() const { return host_; }
    PCodeEngineHost* hostForChildren() const override { return host_; }
    // Runs the same handlers through a switch instead of computed jumps.
    void dispatchBySwitch(bool flag) { bySwitch_ = flag; }
    // Runs the instruction pairs the generators always emit together in one dispatch,
    // and a formula's call of a function of Real arithmetic whole (QuickBody); on by
    // default. Either way the same instructions count against the same slices.
    void fuseInstructions(bool flag);
    std::int16_t stepsPerSlice() const { return stepsPerSlice_; }
    void stepsPerSlice(std::int16_t n) { stepsPerSlice_ = n; }

    // Records.
    StackFrame* getStackFrameFromPool();
    void putStackFrameIntoPool(StackFrame* frame);
    GreenThread* getThreadFromPool();
    void putThreadIntoPool(GreenThread* thread);
    std::int32_t framesInPool() const;
    std::int32_t threadsInPool() const;
    std::int32_t framesMade() const { return framesMade_; }
    std::int32_t threadsMade() const { return threadsMade_; }

    // Threads.
    void cleanupStackFrame(StackFrame* frame);
    // What cleanupStackFrame ends for a frame that still holds an object, a call or a
    // highlight.
    void leaveFrameObjects(StackFrame* frame);
    void killThread(GreenThread* thread);
    void killAllThreads() override;
    void killAllChildThreads(GreenThread* thread);
    GreenThread* createChildThreadAtId(GreenThread* parent, const RunInstr* start, std::int32_t id);
    GreenThread* findThreadById(std::int32_t id) const;
    void terminateThreadId(std::int32_t id);
    void unblockThreadsWaitingForThread(GreenThread* thread);
    void suspendAllThreads();
    void unsuspendAllThreads();
    const ThreadQueue& readyQueue() const { return ready_; }
    const ThreadQueue& blockedQueue() const { return blocked_; }
    const ThreadQueue& suspendedReadyQueue() const { return suspendedReady_; }
    const ThreadQueue& suspendedBlockedQueue() const { return suspendedBlocked_; }

    // The interpreter: one running operation in the given mode.
    void executePCodeStep(RunMode mode);

    // Stepping, highlights and the state dump.
    void blockedThreadHighlight(GreenThread* thread, bool flag);
    void blockedDevicesHighlight(bool flag);
    using ExecuteEngine::showExecFlow;
    void showExecFlow(bool flag) override;
    NPortDevice* pendingDevice() const override;
    NPortDevice* stepTarget() const { return stepTarget_; }
    void showEngineStateOn(Stream* stream) override;
    void showThreadOn(const GreenThread* thread, Stream* stream) const;
    void showFrameOn(const StackFrame* frame, Stream* stream) const;

    // The decoded form of a block of compiled code, made on its first run.
    const RunCode* runCodeFor(PCode* code);
    // The decoded forms go with a run: code may change before the next one.
    void forgetDecoded();
    // The decoded form a call from outside compiled code runs: the one the code keeps
    // when there is one of this engine's kind, else made and kept.
    const RunCode* keptRunCodeFor(PCode* code);
    // The record of the last error recovery reported; the next one frees it, and so
    // does forgetLastError.
    static Record* lastErrorRecord();
    void forgetLastError() override;

protected:
    void interpret(RunMode mode) override { executePCodeStep(mode); }
    void unblockHere(NPortDevice* device) override;
    void startThread(PCode* code, NPortDevice* context, ParmList* inputs, ParmList* outputs) override;

private:
    enum class SliceEnd : std::uint8_t { Over, Left, Hold };
    enum class LoopEnd : std::uint8_t { Finished, Held };

    void executePCodeNoTryRecoverStep(RunMode mode);
    bool recoverFrom(int code);
    void chooseStepTarget(RunMode mode);
    // The pause-or-stop exit: true when a stop killed every thread and the loop goes on.
    bool holdOrStop();
    // After a slice: sleeps in the event loop when every ready thread has only polled in
    // vain since anything else ran. True when it slept.
    bool sleptWhileOnlyPolling() {
        if (polledInVain_) return sleptAfterPollInVain();
        slicesInVain_ = 0;
        return false;
    }
    bool sleptAfterPollInVain();
    void chargeProfile(StackFrame* frame);
    SliceEnd runSlice(GreenThread* thread) { return bySwitch_ ? runSliceSwitch(thread) : runSliceGoto(thread); }
    // Asked with no thread, it only fills the table of its handlers' addresses.
    SliceEnd runSliceGoto(GreenThread* thread);
    // That table, which decoded code copies into its instructions.
    const void* const* gotoHandlers();
    std::unique_ptr<RunCode> decode(const PCode* code);
    // At a slice's end: nothing the loop checks between slices has changed, and the
    // thread would be chosen again.
    bool keepsProcessor(GreenThread* t) const {
        return wouldRunAgain(t) && heartBeat_->load(std::memory_order_relaxed) == lastHeartBeat_;
    }
    // The part of that a fused loop cannot change: only the heartbeat moves under it.
    bool wouldRunAgain(GreenThread* t) const {
        return !profiling_ && ready_.first() == t && (t->boosted || ready_.holdsOnly(t));
    }
    SliceEnd runSliceSwitch(GreenThread* thread);
    // After the running thread blocked or ended: the thread the outer loop would take
    // up next, taken up at once while nothing that loop checks between slices has
    // changed; nil otherwise, and the slice ends.
    GreenThread* takeUpNextHere();
    // Shared by both builds: the handlers that are too large to inline.
    StackFrame* pushCallFrame(GreenThread* t, NPortDevice* callee, const RunInstr* returnPos, const RunInstr*& start);
    // A formula's call: the function entered (as cheaply as its code allows) and its
    // frame pushed.
    void enterFormulaCall(GreenThread* t, CallSite& site, const RunInstr* returnPos, const RunInstr*& start);
    // The compiled code of the function a formula's call reaches: kept in the site
    // while the turn holds the function it was found for.
    // A formula's call at its start_async_device run whole on a quick body, its slice
    // taken as the call's instructions would take it; false, having done nothing,
    // when the call must run as its instructions are.
    bool quickCall(GreenThread* t, const RunInstr* in, QDC** qdcs, std::int32_t& slice);
    // Nothing steps, lights, shows data flow or stops at a breakpoint in the body.
    bool quietFor(const QuickBody& body) const;
    bool quietFor(const RealRunPlan& plan) const;
    // What the plan's debugging instructions before offset upTo leave, in order, for a
    // run that passed them while quietFor held: the objects' executed marks and the
    // frame's highlighted object.
    void leaveMarks(const RealRunPlan& plan, StackFrame* frame, int upTo);
    PCode* calleeCode(CallSite& site) { return site.held && site.code ? site.code : calleeCodeFound(site); }
    PCode* calleeCodeFound(CallSite& site);
    StackFrame* pushFrameOn(GreenThread* t, NPortDevice* callee, PCode* code, const RunCode* run,
                            const RunInstr* returnPos, const RunInstr*& start);
    StackFrame* pushGosubFrame(GreenThread* t, const RunInstr* returnPos);
    // A body thread run on the stack of the thread creating it, in place of a child: when
    // the child would run at once and alone until it ends (the parent alone ready,
    // without children, and nothing the outer loop checks changed). Its bottom frame
    // keeps what the parent holds, the thread takes the child's id and slice, and the
    // parent's thread record is made only when anything could see it (spreadBodies).
    bool canRunBodyHere(const GreenThread* t) const {
        return t->children.empty() && !profiling_ && ready_.holdsOnly(t) &&
               heartBeat_->load(std::memory_order_relaxed) == lastHeartBeat_;
    }
    // The body's start; slice: the parent's, as it would wait with it.
    const RunInstr* runBodyHere(GreenThread* t, const RunInstr* create, std::int32_t slice);
    // At the body's exit: the thread is its parent again, ready first.
    void endBodyHere(GreenThread* t);
    // Gives every body running on the thread's stack a thread of its own, each parent
    // blocked in its wait as it would be: the thread stays the innermost body.
    void spreadBodies(GreenThread* t);
    void popFrame(GreenThread* t);
    void blockRunning(GreenThread* t);
    bool debugAt(GreenThread* t, NPortDevice* device);
    std::uint8_t* guardScratch(std::int32_t n);
    void propagateGuards(const RunInstr* in, std::uint8_t* bytes);
    void pollHeartbeatIdle();

    // A frame from the pool as it was left (engine/framepool.h); getStackFrameFromPool
    // clears it.
    StackFrame* takeStackFrame();
    StackFrame* madeStackFrame();
    // The contexts of a thread's frames (and of its children's) were left part-way or
    // held: their next entries are full ones.
    void touchInsides(const GreenThread* t) const;
    static void touchInside(const StackFrame* f);

    PCodeEngineHost* host_ = nullptr;
    const std::atomic<std::uint32_t>* heartBeat_ = nullptr;
    std::uint32_t lastHeartBeat_ = 0;
    bool bySwitch_ = false;
    bool fuse_ = true;
    StackFrame* framePool_ = nullptr;
    GreenThread* threadPool_ = nullptr;
    std::int32_t framesMade_ = 0;
    std::int32_t threadsMade_ = 0;
    ThreadQueue ready_, blocked_, suspendedReady_, suspendedBlocked_;
    NPortDevice* nextToExecute_ = nullptr;
    std::int16_t stepsPerSlice_ = defaultStepsPerSlice;
    std::vector<std::uint8_t> guardScratch_;
    NPortDevice* stepTarget_ = nullptr;
    Timer* profileTimer_ = nullptr;
    bool profiling_ = false;
    // The slice at hand ended at a poll whose object was not done; and how many slices in
    // a row have so ended: once every ready thread has, nothing can run before an event
    // or time passes.
    bool polledInVain_ = false;
    std::int32_t slicesInVain_ = 0;
    // The thread the loop runs now; cleared when it is killed.
    GreenThread* running_ = nullptr;
    std::unordered_map<const PCode*, std::unique_ptr<RunCode>> decoded_;
    std::pair<const PCode*, const RunCode*> lastDecoded_{};
    std::unique_ptr<CodeRefs> startupRefs_;
    std::unique_ptr<RunCode> startup_;
    static inline const void* const* gotoHandlers_ = nullptr;
};

}  // namespace qel
