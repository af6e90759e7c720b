/*
 * Gives the test objects their behaviour: a script that logs the data inputs and answers numbers
 * derived from them, and a loop that takes one turn per call. LoopKind keeps its index between
 * calls, so executeWith has to tell the first call, made while inactive, from a return after a
 * turn.
 */
#include "engine/tests/graphtesting.h"

#include <cstdio>

#include "runtime/classrecord.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(GraphKind, nullptr);
QEL_DEFINE_CLASS(LoopKind, nullptr);
QEL_DEFINE_CLASS(FakeUserFunc, nullptr);

void GraphScript::run(NPortDevice* self, const char* part) {
    std::string line = std::string(self->name()) + part;
    double sum = 0;
    for (std::int16_t i = 1; i <= self->numInputs(); ++i) {
        const InputTerm* pin = self->inputAt(i);
        if (!pin->isDataPin()) continue;
        const double value = pin->signal() ? pin->signal()->realValue() : 0;
        char text[32];
        std::snprintf(text, sizeof text, " %g", value);
        line += pin->signal() ? text : " nil";
        sum += value;
    }
    // Logged before onExecute, so a raise there keeps the line but sets no output.
    if (log) log->push_back(line);
    if (onExecute) onExecute();
    // Inputs 2 and 3 with bias 0 give 6 on output 1 and 7 on output 2; a nil input adds 0.
    for (std::int16_t n = 1; n <= self->numOutputs(); ++n)
        if (self->outputAt(n)->isDataPin())
            self->outputAt(n)->signal(static_cast<Real*>(Real::new_())->realValue(sum + n + bias));
}

namespace {

// A loop's value changes in place from turn to turn.
void setReal(OutputTerm* pin, double value) {
    // A shared value is replaced rather than changed, or its other holders would see the new
    // turn's number.
    if (auto* held = dynamic_cast<Real*>(pin->signal()); held && !pin->isShared())
        held->realValue(value);
    else
        pin->signal(static_cast<Real*>(Real::new_())->realValue(value));
}

}  // namespace

ControlCode LoopKind::executeWith(InterpThread* thread) {
    if (!isActive()) {
        (void)QContext::executeWith(thread);
        if (counts()) index_ = start;
        else execIteratorInit();
    } else {
        switch (returnCode()) {
            case static_cast<int>(ControlCode::Exit):
                return ControlCode::Exit;
            case static_cast<int>(ControlCode::Break):
                return ControlCode::Done;
            default:
                if (counts()) index_ += step;
        }
    }
    if (counts()) {
        // With start 1, thru 3 and step 2 the turns carry 1 and 3, then 5 ends the loop. A start
        // above thru gives no turn at all.
        if (index_ > thru) return ControlCode::Done;
        setReal(outputAt(1), index_);
    }
    if (onExecute) onExecute();
    return postSubThread();
}

}  // namespace qel
