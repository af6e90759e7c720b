#pragma once

// Helpers of the engine tests: objects that log what the engine sends them and act on
// cue, a host with a fake heartbeat that logs servicing and thread switches, and a
// fixture that assembles contexts from listings and runs them in either build of
// the interpreter.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <source_location>
#include <string>
#include <vector>

#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"

namespace qel {

class Container;
class Context;

using EventLog = std::vector<std::string>;

// An object, or a context, whose hooks log "<name> exec", "<name> start" ... and
// then run what the test put there.
class ScriptedDevice : public NPortDevice {
    QEL_CLASS(ScriptedDevice, NPortDevice)
public:
    NPortDevice* executeFromPCode() override;
    int executeAsyncStartRegisters(void* registers) override;
    int executeAsyncPoll() override;
    void executeAsyncStop() override;
    double startValue() override { return start; }
    double thruValue() override { return thru; }
    double stepValue() override { return step; }
    std::int16_t trigMode() const override { return mode; }

    EventLog* log = nullptr;
    std::function<void()> onExecute;
    int asyncStatus = 2;
    std::deque<int> polls;  // answers of executeAsyncPoll, then 2
    double start = 1, thru = 1, step = 1;
    std::int16_t mode = 2;

private:
    void note(const char* what);
};

class FakeHost : public PCodeEngineHost {
public:
    const std::atomic<std::uint32_t>* heartBeatCounter() override { return &beat; }
    void serviceUserNoTimeCheck() override;
    void serviceUserWait() override;
    void serviceUserWaitFor(double seconds) override;
    NPortDevice* executeCallStart(NPortDevice* caller, QDC**) override;
    PCode* pCodeOf(NPortDevice* context) override;
    void threadSwitched(std::int32_t id, std::int32_t pc) override;
    bool profilerEnabled() override { return profiling; }
    void addTimeToTotal(NPortDevice* owner, double) override;
    void incrementExecutionCounter(NPortDevice* context) override;

    std::atomic<std::uint32_t> beat{0};
    EventLog* log = nullptr;
    std::function<void()> onService;
    std::function<void()> onWait;
    bool profiling = false;  // then charges and call counts are logged
    std::map<NPortDevice*, NPortDevice*> callees;  // a calling object's context
    std::map<NPortDevice*, PCode*> codes;
};

// Logs the cautions shown while it is the error reporter.
class CautionLog : public ClassRecord {
public:
    void reportCautionIn(const char* text, Object*) override { log->push_back(std::string("caution ") + text); }
    EventLog* log = nullptr;
};

// How the interpreter runs: through computed jumps or a switch, with instruction
// pairs fused or not. Every build must give the same traces.
struct EngineBuild {
    bool bySwitch;
    bool fused;
};
std::string buildName(const ::testing::TestParamInfo<EngineBuild>& info);
const EngineBuild engineBuilds[] = {{false, true}, {false, false}, {true, true}, {true, false}};

// A context named "Context" declaring the Real variable, 0 to start with; the caller
// frees it.
Context* newDeclaringContext(const char* variable);
// The variable's value object there.
Container* declaredIn(Context* context, const char* variable);

class PCodeEngineTest : public ::testing::TestWithParam<EngineBuild> {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDevice* device(const std::string& name);
    // A context whose code is the listing; its registers are made and zeroed.
    ScriptedDevice* context(const std::string& name, const std::string& listing, RegisterCounts counts);
    // A context whose code is compiled elsewhere; the fixture frees the code.
    ScriptedDevice* context(const std::string& name, PCode* code);
    PCode* codeOf(NPortDevice* context) { return host.codes.at(context); }
    // A register of a context's storage, for the test to fill before a run.
    QDC*& qdcRegister(NPortDevice* context, std::int32_t reg);
    // A context named "Context" declaring the Real variable, 0 to start with; the
    // object "Formula" lies in it. Listings name it as <Context>.
    Context* declaringContext(const char* variable);
    // The variable's value object there.
    Container* declared(const char* variable);

    // The object calls the context (call_device).
    void calls(NPortDevice* caller, NPortDevice* callee) { host.callees[caller] = callee; }

    // Starts a run of the main context.
    void start(ScriptedDevice* main);
    // Runs one operation and logs its answer ("-> pause at <A>", "-> stop", "-> error
    // 411"); a hold at a breakpoint says so.
    void run(RunMode mode);
    void dumpState();

    // A golden file: contexts as listings ("context <name> reals:%d bytes:%d qdcs:%d"
    // and the lines under it) and, after "trace", the events the run must log; with
    // QEL_WRITE_GOLDEN set the run's events replace the trace.
    void loadGolden(const std::string& file);
    void expectGoldenTrace(std::source_location at = std::source_location::current());

    PCodeEngine* engine = nullptr;
    FakeHost host;
    CautionLog cautions;
    EventLog events;
    std::map<std::string, ScriptedDevice*> named;
    // Pins that listings name, by their names (a listing prints "<pin A>").
    std::map<std::string, Terminal*> pins;
    // Objects of other kinds that listings name (not owned).
    std::map<std::string, NPortDevice*> objects;

private:
    std::string goldenPath_;
    std::string goldenHead_;  // the golden file up to its trace
    ClassRecord* reporter_ = nullptr;
    std::vector<ScriptedDevice*> devices_;
    Context* declaring_ = nullptr;
    std::vector<PCode*> codes_;
};

}  // namespace qel
