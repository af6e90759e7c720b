/*
 * Backs the engine tests with devices, a host and a fixture that write what the engine does to one
 * shared event log. SetUp points the host and the caution log at that log, and device() does the
 * same for each device, so line order is call order. A test registers its contexts, calls start()
 * and then run() once per operation. Golden tests call loadGolden() first, since it builds the
 * contexts and keeps the text expectGoldenTrace() puts before the events.
 */
#include "engine/tests/pcodeenginetesting.h"
#include "values/real.h"
#include "model/context.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/tests/pcodeassembler.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/testpaths.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(ScriptedDevice, nullptr);

void ScriptedDevice::note(const char* what) {
    if (log) log->push_back(std::string(name() ? name() : "?") + " " + what);
}

NPortDevice* ScriptedDevice::executeFromPCode() {
    note("exec");
    // Runs after the log entry, so anything the callback logs or raises comes after "exec".
    if (onExecute) onExecute();
    return this;
}

int ScriptedDevice::executeAsyncStartRegisters(void*) {
    note("start");
    return asyncStatus;
}

int ScriptedDevice::executeAsyncPoll() {
    note("poll");
    // With polls {5} the first call answers 5 and each later one 2.
    if (polls.empty()) return 2;
    const int status = polls.front();
    polls.pop_front();
    return status;
}

void ScriptedDevice::executeAsyncStop() { note("stop"); }

std::string buildName(const ::testing::TestParamInfo<EngineBuild>& info) {
    return std::string(info.param.bySwitch ? "Switch" : "Goto") + (info.param.fused ? "Fused" : "Plain");
}

void FakeHost::serviceUserNoTimeCheck() {
    log->push_back("service");
    if (onService) onService();
}

void FakeHost::serviceUserWait() {
    log->push_back("wait");
    // The entry above is logged first, so the log still shows the wait that had no wake-up.
    if (!onWait) throw std::logic_error("the engine waits and nothing can wake it");
    onWait();
}

void FakeHost::serviceUserWaitFor(double seconds) {
    // No time passes here. Rounding keeps 0.005 seconds at "sleep 5 ms" even if the product falls
    // just under 5.
    log->push_back("sleep " + std::to_string(std::lround(seconds * 1000)) + " ms");
}

NPortDevice* FakeHost::executeCallStart(NPortDevice* caller, QDC**) {
    auto it = callees.find(caller);
    return it == callees.end() ? nullptr : it->second;
}

PCode* FakeHost::pCodeOf(NPortDevice* context) {
    auto it = codes.find(context);
    return it == codes.end() ? nullptr : it->second;
}

void FakeHost::addTimeToTotal(NPortDevice* owner, double) {
    // The measured time is dropped because it differs from run to run; a null owner is logged as
    // "startup".
    log->push_back(std::string("charge ") + (owner ? owner->name() : "startup"));
}

void FakeHost::incrementExecutionCounter(NPortDevice* context) { log->push_back(std::string("count ") + context->name()); }

void FakeHost::threadSwitched(std::int32_t id, std::int32_t pc) {
    // The longest text is 7 + 11 + 4 + 11 = 33 characters plus the terminator, so 40 is enough.
    char line[40];
    std::snprintf(line, sizeof line, "thread %d at %03d", id, pc);
    log->push_back(line);
}

void PCodeEngineTest::SetUp() {
    errClear();
    errorState.errorSource = nullptr;
    host.log = &events;
    cautions.log = &events;
    // The error state outlives the fixture, so the previous reporter is kept for TearDown to put
    // back.
    reporter_ = std::exchange(errorState.errorReporter, &cautions);
    engine = PCodeEngine::new_();
    engine->host(&host);
    engine->dispatchBySwitch(GetParam().bySwitch);
    engine->fuseInstructions(GetParam().fused);
}

void PCodeEngineTest::TearDown() {
    errorState.errorReporter = reporter_;
    errorState.errorSource = nullptr;
    // The engine goes before the codes and devices it ran.
    engine->free();
    for (PCode* code : codes_) code->free();
    if (declaring_) {
        // Detaches the device from the context before that context is freed; the device itself is
        // freed below.
        device("Formula")->context(nullptr);
        declaring_->free();
    }
    for (ScriptedDevice* d : devices_) d->free();
    errorState.errorSource = nullptr;
    errClear();
}

ScriptedDevice* PCodeEngineTest::device(const std::string& name) {
    // One name gives one object, so <A> in a listing and device("A") in a test are the same. The
    // key stays as given here even if the test renames the device.
    auto it = named.find(name);
    if (it != named.end()) return it->second;
    ScriptedDevice* d = ScriptedDevice::new_();
    d->name(name.c_str());
    d->log = &events;
    devices_.push_back(d);
    named[name] = d;
    return d;
}

ScriptedDevice* PCodeEngineTest::context(const std::string& name, const std::string& listing, RegisterCounts counts) {
    Owned<PCode> code(PCode::new_());
    for (std::int32_t i = 0; i < counts.numReals; ++i) code->nextRealVar();
    // Bytes and QDCs count from 1, so a count of 1 adds nothing: {0, 1, 4} makes three QDC
    // registers, which listings use as qdc:1 to qdc:3.
    for (std::int32_t i = 1; i < counts.numBytes; ++i) code->nextByteVar();
    for (std::int32_t i = 1; i < counts.numQDCs; ++i) code->nextQDCVar();
    AsmSymbols symbols;
    // Pins come first, then objects, and any other name makes a device. Entries in pins and
    // objects must therefore exist before the listing is assembled; an unknown pin throws from
    // at().
    symbols.ref = [this, code = code.get()](const std::string& object) {
        if (object.starts_with("pin ")) return code->refer(pins.at(object.substr(4)));
        if (auto other = objects.find(object); other != objects.end()) return code->refer(other->second);
        return code->refer(device(object));
    };
    code->emit(assembleListing(listing, symbols));
    // Until this release the Owned frees the code if assembling throws; afterwards the fixture
    // does.
    return context(name, code.release());
}

ScriptedDevice* PCodeEngineTest::context(const std::string& name, PCode* code) {
    ScriptedDevice* c = device(name);
    // TearDown frees each entry, so a PCode may be passed in only once.
    codes_.push_back(code);
    if (!code->hasLocalStorage()) code->allocLocalStorage();
    host.codes[c] = code;
    return c;
}

Context* newDeclaringContext(const char* variable) {
    auto* context = static_cast<Context*>(Context::new_());
    context->name("Context");
    auto* value = static_cast<Real*>(Real::new_());
    value->name(variable);
    context->declareVariableScope(value, NPortDevice::contextScope);
    // The declaration and its value are two Real objects: the first carries the name, this one the
    // 0.
    context->setDeclaredVariableValue(variable, static_cast<Real*>(Real::new_())->realValue(0));
    return context;
}

Container* declaredIn(Context* context, const char* variable) {
    bool notSetYet = false, found = false;
    return context->declaredVariableWithNameNotSetYetFound(variable, &notSetYet, &found);
}

// Call this at most once per test, as TearDown frees only the context held last, and before
// assembling listings that name <Context>.
Context* PCodeEngineTest::declaringContext(const char* variable) {
    declaring_ = newDeclaringContext(variable);
    objects["Context"] = declaring_;
    device("Formula")->context(declaring_);
    return declaring_;
}

Container* PCodeEngineTest::declared(const char* variable) { return declaredIn(declaring_, variable); }

QDC*& PCodeEngineTest::qdcRegister(NPortDevice* context, std::int32_t reg) {
    // The files stay where they are; only the byte registers are cleared by a call.
    return codeOf(context)->setStoragePtrsRealLongQdcByte().qdcs[reg];
}

void PCodeEngineTest::start(ScriptedDevice* main) {
    // Makes main its own callee, so executeCallStart answers main when asked about it.
    calls(main, main);
    engine->initStartupThreadContext(nullptr, main);
}

void PCodeEngineTest::run(RunMode mode) {
    RunState state = RunState::Stop;
    const int code = [&] {
        int failed = 0;
        // A raised error arrives in the second lambda as its code. Zero means the operation
        // returned, and only then is state read.
        escGuard(
            [&] {
                switch (mode) {
                case RunMode::Continue: state = engine->continueTasks(runSession()); break;
                case RunMode::Step: state = engine->stepTasks(runSession()); break;
                case RunMode::StepOut: state = engine->stepOutTasks(runSession()); break;
                case RunMode::StepOver: state = engine->stepOverTasks(runSession()); break;
                }
            },
            [&](int c) { failed = c; });
        return failed;
    }();
    if (code) {
        events.push_back("-> error " + std::to_string(code));
    } else if (state == RunState::Pause) {
        // The device may be null, which logs a bare "-> pause".
        const NPortDevice* at = engine->pendingDevice();
        events.push_back(std::string("-> pause") + (at ? std::string(" at <") + at->name() + ">" : "") +
                         (engine->breakpointHit() ? " (breakpoint)" : ""));
    } else {
        events.push_back("-> stop");
    }
}

void PCodeEngineTest::dumpState() {
    Owned<MemStream> stream(MemStream::new_());
    engine->showEngineStateOn(stream.get());
    // A null buffer is replaced by "", since a string cannot be built from null.
    std::istringstream lines(stream->readBuffer() ? stream->readBuffer() : "");
    // The prefix adds two characters, so a dump line of 127 makes an event of 129.
    for (std::string line; std::getline(lines, line);) events.push_back("| " + line);
}

void PCodeEngineTest::loadGolden(const std::string& file) {
    goldenPath_ = std::string(testDataDir()) + "/" + file;
    std::ifstream in(goldenPath_);
    if (!in) throw std::runtime_error("no golden file " + file);
    std::string line, name, listing;
    RegisterCounts counts;
    // A context is built only when the next header or "trace" shows its listing is complete;
    // before the first header the name is empty and nothing is built.
    auto flush = [&] {
        if (!name.empty()) context(name, listing, counts);
        name.clear();
        listing.clear();
    };
    goldenHead_.clear();
    while (std::getline(in, line)) {
        // Appended before the line is examined, so the head also holds the "trace" line and lines
        // no listing takes.
        goldenHead_ += line + "\n";
        if (line.rfind("context ", 0) == 0) {
            // Must precede sscanf, which overwrites the counts the previous context still needs.
            flush();
            char buffer[64] = "";
            if (std::sscanf(line.c_str(), "context %63s reals:%d bytes:%d qdcs:%d", buffer, &counts.numReals,
                            &counts.numBytes, &counts.numQDCs) != 4)
                throw std::runtime_error("bad context line: " + line);
            name = buffer;
        } else if (line == "trace") {
            flush();
            // The recorded events are left unread here; expectGolden gets the path and the full
            // new text.
            return;
        } else if (line.rfind("    ", 0) == 0 || line.empty()) {
            listing += line + "\n";
        }
    }
    throw std::runtime_error("no trace in golden file " + file);
}

void PCodeEngineTest::expectGoldenTrace(std::source_location at) {
    std::string got = goldenHead_;
    for (const std::string& e : events) got += e + "\n";
    expectGolden(goldenPath_, got, at);
}

}  // namespace qel
