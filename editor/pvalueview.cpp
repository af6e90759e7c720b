#include "editor/pvalueview.h"

#include <cstdint>
#include <vector>

#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/selector.h"
#include "toolkit/dispdriver.h"
#include "toolkit/toolkithost.h"
#include "values/compatmode.h"

namespace qel {

QEL_DEFINE_CLASS(PValueView, nullptr, QEL_CLASS_METHOD("refreshPending", &PValueView::refreshPending));

namespace {

// The views waiting for the next beat, and the timer that brings it; none while idle.
std::vector<PValueView*> waiting;
std::int16_t beatTimer = 0;
constexpr int beatMs = 50;

}  // namespace

Object* PValueView::initialize() {
    super::initialize();
    install();
    return this;
}

Object* PValueView::copy() const {
    auto* twin = static_cast<PValueView*>(super::copy());
    twin->part_ = nullptr;
    twin->install();
    twin->rewatch();
    twin->refresh();
    return twin;
}

Object* PValueView::free() {
    if (pending_) std::erase(waiting, this);
    if (part_) part_->removeDependent(this);
    part_ = nullptr;
    return super::free();
}

// The model announces a replaced value object before it frees the old one.
void PValueView::rewatch() {
    DepObject* now = model() ? watchedPart() : nullptr;
    if (now == part_) return;
    if (part_) part_->removeDependent(this);
    part_ = now;
    if (part_) part_->addDependent(this);
}

void PValueView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    if (sender && sender == model() && change == Change::editingOff) heldByRun_ = true;
    if (sender && sender == model() && change == Change::editingOn) heldByRun_ = false;
    if (!sender || (sender != model() && sender != part_ && !showsRelayFrom(sender))) return;
    // Only the model replaces its value object, so a notice from the part itself leaves
    // the watch as it is: a loop feeding a display sends one per value.
    if (sender != part_) rewatch();
    if (toolkitHost().isRunning() && currentDispDriver)
        deferRefresh();
    else
        refresh();
}

bool PValueView::heldByRun() const { return heldByRun_ || (isCompilerEnabled() && (isRunning() || isPaused())); }

void PValueView::deferRefresh() {
    if (!pending_) waiting.push_back(this);
    pending_ = true;
    if (!beatTimer) beatTimer = currentDispDriver->setITimerMessageReceiver(beatMs, Selector("refreshPending"), classRecord());
}

bool PValueView::refreshPending() {
    if (beatTimer && currentDispDriver) currentDispDriver->killTimer(beatTimer);
    beatTimer = 0;
    std::vector<PValueView*> due;
    due.swap(waiting);
    for (PValueView* view : due) {
        view->pending_ = false;
        view->refresh();
    }
    return !due.empty();
}

}  // namespace qel
