/*
 * Picks, for each kind of one-value view, the container on the device that the view displays or
 * edits. Each valueFieldComponent returns a component of the device, or null when the device is
 * absent or of another kind. The three read-only views get it from their concrete device class,
 * while the setting views look it up by the component's name.
 */
#include "editor/kindvalueviews.h"

#include "editor/clearmenu.h"
#include "kinds/accumulator.h"
#include "kinds/counter.h"
#include "kinds/stopwatch.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(ICounter, nullptr, QEL_METHOD("clear", &ICounter::clear));
QEL_DEFINE_CLASS(IAccumulator, nullptr, QEL_METHOD("clear", &IAccumulator::clear));
QEL_DEFINE_CLASS(IStopWatch, nullptr);
QEL_DEFINE_CLASS(RunSettingView, nullptr);
QEL_DEFINE_CLASS(PDelay, nullptr);
QEL_DEFINE_CLASS(PForCount, nullptr);
QEL_DEFINE_CLASS(PStop, nullptr);

namespace {

// A null device and a device of another class both come out as null, so callers need only one
// test.
template <class K>
K* as(NPortDevice* d) {
    return dynamic_cast<K*>(d);
}

Container* named(DevicePins* d, const char* name) { return d ? d->componentNamed(name) : nullptr; }

}  // namespace

Container* ICounter::valueFieldComponent() {
    auto* m = as<Counter>(device());
    return m ? m->countComponent() : nullptr;
}

Container* IAccumulator::valueFieldComponent() {
    auto* m = as<Accumulator>(device());
    return m ? m->accumComponent() : nullptr;
}

MenuView* ICounter::defaultMenu() { return clearMenu(this, "Clears the contents of the Counter", true); }

ICounter* ICounter::clear() {
    clearModelOf(this);
    return this;
}

MenuView* IAccumulator::defaultMenu() { return clearMenu(this, "Clears the contents of the Accumulator", true); }

IAccumulator* IAccumulator::clear() {
    clearModelOf(this);
    return this;
}

Container* IStopWatch::valueFieldComponent() {
    auto* m = as<StopWatch>(device());
    return m ? m->timerComponent() : nullptr;
}

bool RunSettingView::editAllowed() { return !heldByRun() && ValueView::editAllowed(); }

// The name Delay is tried first; Cycle is used only when the device has no component called Delay.
Container* PDelay::valueFieldComponent() {
    Container* delay = named(device(), "Delay");
    return delay ? delay : named(device(), "Cycle");
}

Container* PForCount::valueFieldComponent() { return named(device(), "Count"); }

// PStop derives straight from ValueView, so the run check in RunSettingView::editAllowed does not
// apply to it.
Container* PStop::valueFieldComponent() { return named(device(), "Exit Code"); }

}  // namespace qel
