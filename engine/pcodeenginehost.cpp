/*
 * Answers the engine's requests by passing them to the event service, the model's contexts, the
 * profiler and the editor's links. The event service and the editor hook are looked up at each
 * call, so either may be absent, and each method decides what its absence means: nothing happens,
 * a substitute is used or an error is raised. Objects are tested against the Context class before
 * a context's own methods are used on them.
 */
#include "engine/pcodeenginehost.h"

#include "engine/pcode.h"
#include "model/context.h"
#include "model/editorlinks.h"
#include "model/profiler.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/eventservice.h"
#include "runtime/namederrors.h"
#include "textio/pollwait.h"

namespace qel {

namespace {
// Stays 0, so an engine comparing it with the last beat it saw finds no change. Static storage
// keeps the returned pointer valid.
const std::atomic<std::uint32_t> stillHeart{0};
}

const std::atomic<std::uint32_t>* PCodeEngineHost::heartBeatCounter() {
    EventService* events = currentEventService();
    return events ? events->getHeartBeatCount() : &stillHeart;
}

void PCodeEngineHost::serviceUserNoTimeCheck() {
    if (EventService* events = currentEventService()) events->serviceUserNoTimeCheck();
}

void PCodeEngineHost::serviceUserWait() {
    EventService* events = currentEventService();
    if (!events) errNamed(NamedError::allThreadsBlocked);
    events->serviceUserWait();
}

void PCodeEngineHost::serviceUserWaitFor(double seconds) {
    if (EventService* events = currentEventService()) return events->serviceUserWaitFor(seconds);
    // The last argument is a point in time, not a duration: at clock 100.000 a wait of 0.005 ends
    // at 100.005.
    pollWait(-1, 0, clockUnixSeconds() + seconds);
}

// The qualifier is needed: unqualified, the name would find this member and call itself without
// end. The same holds for addTimeToTotal below.
bool PCodeEngineHost::profilerEnabled() { return qel::profilerEnabled(); }

void PCodeEngineHost::addTimeToTotal(NPortDevice* owner, double microseconds) {
    qel::addTimeToTotal(owner, microseconds);
}

void PCodeEngineHost::incrementExecutionCounter(NPortDevice* context) {
    if (context && context->isKindOf(Context::classRecord())) static_cast<Context*>(context)->incrementExecutionCounter();
}

NPortDevice* PCodeEngineHost::executeCallStart(NPortDevice* caller, QDC** registers) {
    if (!caller) return nullptr;
    if (!caller->isKindOf(Context::classRecord())) return caller->executeCallStart(registers);
    static_cast<Context*>(caller)->showShowOnExecPanel();
    return caller;
}

void PCodeEngineHost::callReturned(NPortDevice* callee) {
    if (callee && callee->isKindOf(Context::classRecord())) static_cast<Context*>(callee)->hideShowOnExecPanel();
}

PCode* PCodeEngineHost::pCodeOf(NPortDevice* context) {
    // The function an object calls may be null, hence the second test; when there is one, it must
    // be a Context, as the cast below is unchecked.
    if (context && !context->isKindOf(Context::classRecord())) context = context->calledFunction();
    if (!context) return nullptr;
    return static_cast<PCode*>(static_cast<Context*>(context)->pCode());
}

std::int32_t PCodeEngineHost::executeAsyncPcode(CompiledExecution* device, QDC** registers) {
    return device ? device->executeAsyncPcode(registers) : 0;
}

void PCodeEngineHost::fireAllTorpedoes(NPortDevice* device) {
    if (editorLinks().fireTorpedoes) editorLinks().fireTorpedoes(device, nullptr, 0, false);
}

void PCodeEngineHost::fireSomeTorpedoes(NPortDevice* device, const std::uint8_t* flags, std::int32_t count) {
    if (editorLinks().fireTorpedoes) editorLinks().fireTorpedoes(device, flags, count, false);
}

void PCodeEngineHost::fireErrorTorpedoes(NPortDevice* device) {
    if (editorLinks().fireTorpedoes) editorLinks().fireTorpedoes(device, nullptr, 0, true);
}

PCodeEngineHost* PCodeEngineHost::standard() {
    static PCodeEngineHost host;
    return &host;
}

}  // namespace qel
