/*
 * Sets up an engine with a main program, runs it and turns each outcome into a log line that tests
 * compare. A test puts its objects into main, calls start to compile and queue the program, then
 * calls run once or more to drive it. The junction and start kinds add 3.x behaviour on top of the
 * scripted object. The log is shared by the host, the maker's objects and run, so it shows their
 * events in one sequence.
 */
#include "engine/tests/interptesting.h"

#include "engine/task.h"
#include "model/inbuffer.h"
#include "model/interpsession.h"
#include "model/interpthread.h"
#include "model/outbuffer.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(JunctionKind, nullptr);
QEL_DEFINE_CLASS(StartKind, nullptr);

namespace {

// The lowest-numbered waiting data input wins, so a junction with several waiting values takes
// them in pin order, not in order of arrival.
InputTerm* waitingInput(const NPortDevice* d) {
    for (std::int16_t i = 1; i <= d->numInputs(); ++i)
        if (d->inputAt(i)->isDataPin() && d->inputAt(i)->wasPinged()) return d->inputAt(i);
    return nullptr;
}

// Every object inside, at any depth, before its context.
void preRunAll(Context* context) {
    for (int i = 0; i < context->numDevices(); ++i) {
        NPortDevice* d = context->deviceAt(i);
        if (auto* inner = dynamic_cast<Context*>(d)) preRunAll(inner);
        d->preRun();
    }
    // Buffer lists may hold empty slots. The context passed in gets its contents and buffers
    // pre-run but not itself; for a nested one the caller's loop does that.
    for (InBuffer* b : context->inputBuffers())
        if (b) b->preRun();
    for (OutBuffer* b : context->outputBuffers())
        if (b && !b->isExceptionPin()) b->preRun();
}

}  // namespace

bool JunctionKind::isReady() { return waitingInput(this) != nullptr; }

// Relies on isReady having answered true, since it uses the waiting input without looking for
// null. With 1 and 2 waiting on inputs 1 and 2, the first run passes 1 and queues the junction
// again, and the second passes 2.
ControlCode JunctionKind::executeWith(InterpThread* thread) {
    InputTerm* in = waitingInput(this);
    const double value = in->signal()->realValue();
    // The value is read first; invalidating then marks this input as passed on, so the next search
    // finds another.
    in->invalidate();
    // The log shows the whole part only, 2 for 2.7, while the output carries the full value.
    if (log) log->push_back(std::string(name()) + " " + std::to_string(static_cast<int>(value)));
    this->thread(thread);
    outputAt(1)->signal(static_cast<Real*>(Real::new_())->realValue(value + bias));
    propagateOutputAtThread(1, thread);
    if (waitingInput(this)) thread->reactivate(this);
    // What it feeds runs again for the new value, as on the first.
    for (std::int16_t k = 0; k < outputAt(1)->numConnections(); ++k) outputAt(1)->destDeviceAt(k)->deactivate();
    return ControlCode::Done;
}

ControlCode StartKind::executeWith(InterpThread* thread) {
    // Set ahead of the scripted part, so it holds even when control answers early with another
    // code.
    propMode(1);
    return GraphKind::executeWith(thread);
}

void InterpTest::SetUp() {
    log.clear();
    made.clear();
    resetSessionState();
    interpSession().reset();
    // Chosen after the resets, so they cannot undo it, and before the program is made.
    setCompatMode(COMPAT_3X);
    host.log = &log;
    main = RootContext::new_();
    main->name("Main");
    engine = Tascor::new_();
    engine->host(&host);
    mainTask = Task::new_();
}

void InterpTest::TearDown() {
    // The engine and task go before the program they refer to. Freeing main frees the objects in
    // it, so the made list is not walked here.
    engine->free();
    mainTask->free();
    errorState.errorSource = nullptr;
    main->free();
    interpSession().reset();
    resetSessionState();
    errClear();
}

Context* InterpTest::userObject(const char* name, int inputs, int outputs, Context* into) {
    Context* c = Context::new_();
    c->name(name);
    for (int i = 0; i < inputs; ++i) c->addInput()->name(c->nextInputName());
    for (int j = 0; j < outputs; ++j) c->addOutput()->name(c->nextOutputName());
    put({c}, into);
    made.push_back(c);
    return c;
}

void InterpTest::put(const std::vector<NPortDevice*>& objects, Context* into) {
    for (NPortDevice* d : objects) (into ? into : main)->addDevice(d);
}

void InterpTest::start() {
    main->compile();
    preRunAll(main);
    errorState.errorSource = nullptr;
    // Engine and task are emptied before main and the task are added, so a second start does not
    // build on the first.
    engine->flush();
    mainTask->flush();
    mainTask->addDevice(main);
    main->trigger();
    engine->addTask(mainTask);
}

namespace {

RunState runOn(Tascor* engine, RunMode mode) {
    switch (mode) {
        case RunMode::Step:
            return engine->stepTasks(runSession());
        case RunMode::StepOut:
            return engine->stepOutTasks(runSession());
        case RunMode::StepOver:
            return engine->stepOverTasks(runSession());
        case RunMode::Continue:
            break;
    }
    return engine->continueTasks(runSession());
}

}  // namespace

void InterpTest::run(RunMode mode) {
    // An escape leaves the first function before it logs a state, so each run adds either a state
    // line or an error line.
    escGuard(
        [&] {
            const RunState state = runOn(engine, mode);
            // After a stop no pending object is asked for. In other states it may be null, and the
            // line then has no name.
            const NPortDevice* next = state == RunState::Stop ? nullptr : engine->pendingDevice();
            const std::string at = next ? std::string(" at ") + next->name() : "";
            switch (state) {
                case RunState::Stop:
                    log.push_back("-> stop");
                    break;
                case RunState::Break:
                    log.push_back("-> break" + at);
                    break;
                default:
                    log.push_back("-> pause" + at);
            }
        },
        [&](int code) { log.push_back("-> error " + std::to_string(code)); });
}

}  // namespace qel
