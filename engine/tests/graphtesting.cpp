#include "engine/tests/graphtesting.h"

#include <cstdio>

#include "runtime/classrecord.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(GraphKind, nullptr);
QEL_DEFINE_CLASS(FakeUserFunc, nullptr);

void GraphKind::run(const char* part) {
    std::string line = std::string(name()) + part;
    double sum = 0;
    for (std::int16_t i = 1; i <= numInputs(); ++i) {
        const InputTerm* pin = inputAt(i);
        if (!pin->isDataPin()) continue;
        const double value = pin->signal() ? pin->signal()->realValue() : 0;
        char text[32];
        std::snprintf(text, sizeof text, " %g", value);
        line += pin->signal() ? text : " nil";
        sum += value;
    }
    if (log) log->push_back(line);
    if (onExecute) onExecute();
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (outputAt(n)->isDataPin()) outputAt(n)->signal(static_cast<Real*>(Real::new_())->realValue(sum + n + bias));
}

void GraphKind::execIteratorInit() {
    if (log) log->push_back(std::string(name()) + " init");
}

void GraphKind::queryOutputPinsState(std::uint8_t* fired) const {
    if (fires)
        fires(fired);
    else
        NPortDevice::queryOutputPinsState(fired);
}

}  // namespace qel
