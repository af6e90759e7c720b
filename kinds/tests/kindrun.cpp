/*
 * Loads program files from the test data folder, runs them in a chosen compatibility mode and
 * turns what the probes receive into log lines. The fixture's SetUp binds the class lookup and
 * points the static Probe::script at its own script, so both must be in place before a program is
 * loaded and run. A run installs an engine, compiles and pre-runs the program, then continues its
 * threads; probes append to the shared log as they execute, and the run closes that log with its
 * outcome. Programs that load stay with the fixture, which frees them at teardown.
 */
#include "kinds/tests/kindrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/tascor.h"
#include "engine/task.h"
#include "extcall/comobjrec.h"
#include "kinds/formula.h"
#include "kinds/kindclasses.h"
#include "kinds/tests/probekind.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "model/tests/sessionreset.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/real.h"
#include "values/record.h"
#include "values/runsession.h"

namespace qel {

const char* testDataDir();

QEL_DEFINE_CLASS(Probe, nullptr);

Probe::Script* Probe::script = nullptr;

namespace {

// Numbers as %.15g, texts quoted, other values by their class's own conversion.
std::string elementText(const Container* value, std::int32_t offset) {
    const void* element = value->scalarValueAtOffset(offset);
    double number = 0;
    switch (value->evaltype()) {
        case EVAL_INT16:
            number = *static_cast<const std::int16_t*>(element);
            break;
        case EVAL_INT32:
            number = *static_cast<const std::int32_t*>(element);
            break;
        case EVAL_REAL:
            number = *static_cast<const double*>(element);
            break;
        default: {
            // Only C strings get quotes, and quotes inside the text are not escaped.
            const std::string text = value->convertToStrUsing(element, value->defaultFormatStr(), 200);
            return value->isCString() ? "\"" + text + "\"" : text;
        }
    }
    char text[48];
    // Fifteen significant digits drop trailing zeros, so a real 9.0 logs as 9 and 2.5 as 2.5, and
    // an integer logs the same as a real of equal value.
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

std::string recordText(const Container* value) {
    const auto* record = static_cast<const Record*>(value);
    std::string text = "{";
    for (std::int16_t k = 0; k < record->numFields(); ++k) {
        // Each field is held only for its turn of the loop. Going back through textOf lets nested
        // records and arrays print by their elements, as in {a: 1, b: [2, 3]}.
        Owned<Container> field(record->getFieldNamed(record->fieldNameAt(k)));
        text += std::string(k ? ", " : "") + record->fieldNameAt(k) + ": " + textOf(field.get());
    }
    return text + "}";
}

}  // namespace

// The scalar record is tested before the plain scalar, since a record is to be written by its
// fields. An array without elements gives "[]".
std::string textOf(const Container* value) {
    if (!value) return "nil";
    if (value->isRecord() && value->isScalar()) return recordText(value);
    if (value->isScalar()) return elementText(value, 0);
    std::string text = "[";
    for (std::int32_t i = 0; i < value->size(); ++i) text += (i ? ", " : "") + elementText(value, i);
    return text + "]";
}

// Takes the first data input holding a scalar, passing over arrays and pins without a value; 0
// when there is none.
double Probe::value() const {
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        Container* in = inputAt(i)->isDataPin() ? inputAt(i)->signal() : nullptr;
        if (in && in->isScalar()) return in->realValue();
    }
    return 0;
}

// Builds one log line from the name and the data inputs in pin order, such as "Twice 2.5". The
// script pointer is used unchecked, so a fixture must be set up while probes run.
void Probe::execute() {
    std::string line = name();
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        line += " " + textOf(pin->signal());
    }
    script->log.push_back(line);
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (outputAt(n)->isDataPin()) outputAt(n)->signal(static_cast<Real*>(Real::new_())->realValue(value()));
}

bool Probe::hasConditionalOutputs() const { return script && script->chooses.count(name()) > 0; }

// Pins count from 1 but the array from 0: with three outputs a choice of 2 fills in 0, 1, 0. A
// choice outside the pin range fires none.
void Probe::queryOutputPinsState(std::uint8_t* fired) const {
    if (!hasConditionalOutputs()) return NPortDevice::queryOutputPinsState(fired);
    const int chosen = script->chooses.at(name())(value());
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = n == chosen;
}

NPortDevice* Probe::propagate(InterpThread* thread) {
    if (!hasConditionalOutputs()) return NPortDevice::propagate(thread);
    // The choice is worked out from the inputs here as well as in queryOutputPinsState, so a
    // choice function should give the same answer for the same value.
    const int chosen = script->chooses.at(name())(value());
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (n == chosen) propagateOutputAtThread(n, thread);
    return this;
}

namespace {

ClassRecord* testClassNamed(const char* name) {
    // Tested ahead of the kind table, so the probe takes the place of whatever the table holds
    // under that name.
    if (std::strcmp(name, probeClassName) == 0) return Probe::classRecord();
    return kindClassNamed(name);
}

// The standard host, with the operator's entries while a compiled run waits.
class ProgramHost : public PCodeEngineHost {
public:
    explicit ProgramHost(const std::function<void()>& operatorEntry) : operatorEntry_(operatorEntry) {}
    // The compiled engines wait for events when every thread is blocked.
    void serviceUserWait() override {
        if (!operatorEntry_) return PCodeEngineHost::serviceUserWait();
        operatorEntry_();
    }

private:
    // A reference, not a copy: the function must outlive the host. In runInMode it belongs to the
    // caller, and the host is a local.
    const std::function<void()>& operatorEntry_;
};

// The engine of the run, as the application installs it for its mode.
class EngineInstalled {
public:
    explicit EngineInstalled(RunEngine* engine) { installExecuteEngine(engine); }
    // A copy's destructor would uninstall the engine while the first holder still relies on it.
    EngineInstalled(const EngineInstalled&) = delete;
    EngineInstalled& operator=(const EngineInstalled&) = delete;
    ~EngineInstalled() { installExecuteEngine(nullptr); }
};

}  // namespace

void KindTest::SetUp() {
    resetSessionState();
    engineSession().reset();
    IPFiler::bindClasses(testClassNamed);
    // Object values (a control's variable) hold records of the ActiveX layer, which the
    // engine's test main does not install.
    comObjInstallHooks();
    Probe::script = &script;
}

void KindTest::dropPrograms() {
    // The error source may be an object of a program about to be freed, so it is cleared first.
    errorState.errorSource = nullptr;
    for (RootContext* p : programs_) p->free();
    programs_.clear();
}

void KindTest::TearDown() {
    // Programs go first, while the script and the class lookup they were loaded with are still in
    // place.
    dropPrograms();
    Probe::script = nullptr;
    IPFiler::unbindClasses();
    engineSession().reset();
    resetSessionState();
    errClear();
}

RootContext* KindTest::load(const char* file) {
    const std::string path = std::string(testDataDir()) + "/" + file;
    Owned<ProgramText> in(ProgramText::readFile(path.c_str()));
    RootContext* program = ProgramFile::getContextFrom(in.get(), false);
    // From here the fixture owns the program; callers must not free it.
    if (program) keep(program);
    return program;
}

namespace {

// The 3.x mode: the program's objects are compiled into threads and run one by one.
void runObjectByObject(RootContext* program, PCodeEngineHost* host) {
    Owned<Tascor> engine(Tascor::new_());
    engine->host(host);
    // Declared after the engine, so it is destroyed before it and the installed pointer never
    // outlives the engine.
    const EngineInstalled installed(engine.get());
    Owned<Task> task(Task::new_());
    program->compile();
    program->preRun();
    // Pre-run leaves an object as the error source; the run itself must start without one.
    errorState.errorSource = nullptr;
    task->addDevice(program);
    program->trigger();
    engine->addTask(task.get());
    engine->continueTasks(runSession());
}

}  // namespace

int runInMode(RootContext* program, CompatMode mode, const std::function<void()>& whileWaiting,
              std::int16_t stepsPerSlice) {
    setCompatMode(mode);
    ProgramHost host(whileWaiting);
    int failed = 0;
    if (mode == COMPAT_3X) {
        // An error raised anywhere in the run ends up here as its number; without one, failed
        // stays 0.
        escGuard([&] { runObjectByObject(program, &host); }, [&](int code) { failed = code; });
        return failed;
    }
    Owned<PCodeEngine> engine(PCodeEngine::new_());
    engine->host(&host);
    // Zero or less leaves the engine's own slice length. The 3.x path above returns before this
    // and takes no notice of the setting.
    if (stepsPerSlice > 0) engine->stepsPerSlice(stepsPerSlice);
    const EngineInstalled installed(engine.get());
    escGuard(
        [&] {
            program->inferFromTheLeaves();
            program->compile();
            program->preRun();
            // Pre-run names each object as the source of its errors; a run starts with none,
            // as one started from the program does.
            errorState.errorSource = nullptr;
            engine->initStartupThreadContext(nullptr, program);
            engine->continueTasks(runSession());
        },
        [&](int code) { failed = code; });
    return failed;
}

std::vector<std::string> KindRunTest::run(RootContext* program) {
    const int failed = runInMode(program, GetParam(), whileWaiting, stepsPerSlice);
    std::vector<std::string> log = std::move(script.log);
    // A moved-from vector has no guaranteed content, so it is emptied for the next run of the same
    // program to log from the start.
    script.log.clear();
    log.push_back(failed ? "-> error " + std::to_string(failed) : "-> stop");
    return log;
}

std::vector<std::string> KindRunTest::sortedRun(RootContext* program) {
    std::vector<std::string> log = run(program);
    // The outcome line is sorted too: "-" comes before letters, so "-> stop" lands ahead of "UpA".
    std::sort(log.begin(), log.end());
    return log;
}

void setFormulaText(RootContext* program, int position, const char* text) {
    Owned<StrArray> lines(StrArray::new_());
    lines->addStr(text);
    // The cast is unchecked: the object at this position, counted from 0, must be a Formula. The
    // line array is handed over to it.
    static_cast<Formula*>(program->deviceAt(position))->exprStrs(lines.release());
}

std::string modeName(const ::testing::TestParamInfo<CompatMode>& info) {
    switch (info.param) {
        case COMPAT_3X:
            return "compat";
        case COMPAT_4X:
            return "fast";
        default:
            return "ole";
    }
}

void KindRunInFolderTest::SetUp() {
    KindRunTest::SetUp();
    home_ = std::filesystem::current_path();
    // Relative file names used by the program now resolve inside the scratch folder.
    std::filesystem::current_path(folder_.path());
}

void KindRunInFolderTest::TearDown() {
    // The process leaves the scratch folder before the folder_ member is destroyed.
    std::filesystem::current_path(home_);
    KindRunTest::TearDown();
}

std::string KindRunInFolderTest::fileText(const char* name) const {
    std::ifstream in(folder_.file(name));
    std::ostringstream text;
    // A file that cannot be opened adds nothing, so it reads the same as an empty one.
    text << in.rdbuf();
    return text.str();
}

}  // namespace qel
