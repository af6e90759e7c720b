#include "kinds/tests/kindrun.h"

#include <cstdio>
#include <cstring>

#include "engine/enginesession.h"
#include "engine/executeengine.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/tascor.h"
#include "kinds/kindclasses.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/outputterm.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

const char* testDataDir();

QEL_DEFINE_CLASS(Probe, nullptr);

Probe::Script* Probe::script = nullptr;

namespace {

// A scalar's value, else an array's element count.
std::string textOf(Container* value) {
    if (!value) return "nil";
    char text[48];
    if (value->isScalar())
        std::snprintf(text, sizeof text, "%.15g", value->realValue());
    else
        std::snprintf(text, sizeof text, "[%d values]", static_cast<int>(value->size()));
    return text;
}

}  // namespace

double Probe::value() const {
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        Container* in = inputAt(i)->isDataPin() ? inputAt(i)->signal() : nullptr;
        if (in && in->isScalar()) return in->realValue();
    }
    return 0;
}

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

void Probe::queryOutputPinsState(std::uint8_t* fired) const {
    if (!hasConditionalOutputs()) return NPortDevice::queryOutputPinsState(fired);
    const int chosen = script->chooses.at(name())(value());
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = n == chosen;
}

NPortDevice* Probe::propagate(InterpThread* thread) {
    if (!hasConditionalOutputs()) return NPortDevice::propagate(thread);
    const int chosen = script->chooses.at(name())(value());
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (n == chosen) propagateOutputAtThread(n, thread);
    return this;
}

namespace {

ClassRecord* testClassNamed(const char* name) {
    if (std::strcmp(name, "Formula") == 0) return Probe::classRecord();
    return kindClassNamed(name);
}

// The engine enters the main program by calling it: the program calls itself.
class ProgramHost : public PCodeEngineHost {
public:
    NPortDevice* executeCallStart(NPortDevice* caller, QDC**) override { return caller; }
    PCode* pCodeOf(NPortDevice* context) override {
        return static_cast<PCode*>(static_cast<Context*>(context)->pCode());
    }
};

}  // namespace

void KindTest::SetUp() {
    resetSessionState();
    engineSession().reset();
    IPFiler::bindClasses(testClassNamed);
    Probe::script = &script;
}

void KindTest::TearDown() {
    errorState.errorSource = nullptr;
    for (RootContext* p : programs_) p->free();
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
    if (program) keep(program);
    return program;
}

std::vector<std::string> KindRunTest::run(RootContext* program) {
    setCompatMode(GetParam());
    ProgramHost host;
    // The 3.x mode runs the objects one by one; the others run compiled code.
    Owned<ExecuteEngine> engine;
    if (isCompilerEnabled()) {
        PCodeEngine* compiled = PCodeEngine::new_();
        compiled->host(&host);
        engine.reset(compiled);
    } else {
        Tascor* interpretive = Tascor::new_();
        interpretive->host(&host);
        engine.reset(interpretive);
    }
    int failed = 0;
    escGuard(
        [&] {
            program->inferContext();
            program->compile();
            program->preRun();
            engine->initStartupThreadContext(nullptr, program);
            engine->continueTasks();
        },
        [&](int code) { failed = code; });
    std::vector<std::string> log = std::move(script.log);
    script.log.clear();
    log.push_back(failed ? "-> error " + std::to_string(failed) : "-> stop");
    return log;
}

std::string modeName(const ::testing::TestParamInfo<CompatMode>& info) {
    return info.param == COMPAT_3X ? "compat" : info.param == COMPAT_4X ? "fast" : "ole";
}

}  // namespace qel
