// The context's own pins on its edit window: the strips that show them, where each lies
// on the window's edge, the nearest one to a point of the work area, and new pins for
// lines drawn to the edge.

#include <algorithm>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/pinremoval.h"
#include "editor/termview.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "model/terminal.h"
#include "toolkit/polyline.h"

namespace qel {

namespace {

// Pins spread over the body below the title bar on the grid, as on an object's frame.
// The arithmetic is 16-bit.
std::int16_t pinY(int i, int n, int top, int h) {
    constexpr int g = DevCarrier::gridUnit;
    if (n < 2) return static_cast<std::int16_t>(top + h / 2);
    const int s = std::max(static_cast<std::int16_t>(h / n / g * g), static_cast<std::int16_t>(g));
    int y = (i - 1) * s + (h + (1 - n) * s) / 2 + top;
    if ((s / g) % 2 == 1 && n % 2 == 0) {
        y -= g / 2;
        if (n == 2 && i == 2) y += g;
    }
    return static_cast<std::int16_t>(y);
}

// A squared distance must be below this to count: within about 181 pixels.
constexpr std::int32_t nearEnough = 32767;

}  // namespace

std::int16_t ContextCarrier::numInputs() const {
    const Context* m = contextModel();
    return m ? m->numInputs() : 0;
}

std::int16_t ContextCarrier::numOutputs() const {
    const Context* m = contextModel();
    return m ? m->numOutputs() : 0;
}

Object* ContextCarrier::inputAt(std::int16_t i) {
    const Context* m = contextModel();
    return m && i >= 1 && i <= m->numInputs() ? m->inputBufferAt(i) : nullptr;
}

Object* ContextCarrier::outputAt(std::int16_t i) {
    const Context* m = contextModel();
    return m && i >= 1 && i <= m->numOutputs() ? m->outputBufferAt(i) : nullptr;
}

IOPanel* ContextCarrier::defaultInputPanel() {
    return IOPanel::forCarrier(this, true, model(), detailView_, numInputs(), backgroundColorIndex(),
                               foregroundColorIndex(), font())
        ->placeBeside(detailView_);
}

IOPanel* ContextCarrier::defaultOutputPanel() {
    return IOPanel::forCarrier(this, false, model(), detailView_, numOutputs(), backgroundColorIndex(),
                               foregroundColorIndex(), font())
        ->placeBeside(detailView_);
}

LineEnd* ContextCarrier::inputBufferAt(std::int16_t n) {
    if (!inputPanel_) holdStrip(inputPanel_, defaultInputPanel());
    return inputPanel_->terminalAt(n);
}

LineEnd* ContextCarrier::outputBufferAt(std::int16_t n) {
    if (!outputPanel_) holdStrip(outputPanel_, defaultOutputPanel());
    return outputPanel_->terminalAt(n);
}

int ContextCarrier::offsetOfInput(LineEnd* v) const {
    auto* pin = dynamic_cast<TermView*>(v);
    const int at = inputPanel_ && pin ? inputPanel_->offsetOf(pin) : 0;
    return at > 0 ? at : -1;
}

int ContextCarrier::offsetOfOutput(LineEnd* v) const {
    auto* pin = dynamic_cast<TermView*>(v);
    const int at = outputPanel_ && pin ? outputPanel_->offsetOf(pin) : 0;
    return at > 0 ? at : -1;
}

PackedPoint ContextCarrier::locationOfInput(std::int16_t i) {
    const int n = numInputs();
    if (i < 0 || i > n) return {};
    const PackedPoint o = outsideOrigin(), e = outsideExtent();
    if (i == 0) return {o.x() + e.x() / 2, o.y()};
    const int t = titleBar() ? titleBar()->outsideHeight() : 0;
    return {o.x(), pinY(i, n, o.y() + t, e.y() - t)};
}

PackedPoint ContextCarrier::locationOfOutput(std::int16_t i) {
    const int n = numOutputs();
    if (i < 0 || i > n) return {};
    const PackedPoint o = outsideOrigin(), e = outsideExtent();
    if (i == 0) return {o.x() + e.x() / 2, o.y() + e.y() - 1};
    const int t = titleBar() ? titleBar()->outsideHeight() : 0;
    return {o.x() + e.x() - 1, pinY(i, n, o.y() + t, e.y() - t)};
}

// The search runs from the highest pin down and only a strictly nearer pin replaces the
// best: a tie keeps the higher number.
PinHit ContextCarrier::findInputTermNearest(PackedPoint p) {
    PinHit best;
    std::int32_t bestDist = nearEnough;
    const int x = detailView_ ? detailView_->left() : 0;
    for (auto n = numInputs(); n >= 1; --n) {
        auto* v = static_cast<TermView*>(inputBufferAt(n));
        if (!v || v->isControlPin() || v->isTriggerPin()) continue;
        const PackedPoint q(x, locationOfInput(n).y());
        if (const std::int32_t d = pointDistSquared(p, q); d < bestDist) best = {v, 1, q}, bestDist = d;
    }
    return best;
}

PinHit ContextCarrier::findOutputTermNearest(PackedPoint p) {
    PinHit best;
    std::int32_t bestDist = nearEnough;
    const int x = detailView_ ? detailView_->right() : 0;
    for (auto n = numOutputs(); n >= 1; --n) {
        auto* v = static_cast<TermView*>(outputBufferAt(n));
        if (!v || v->isExceptionPin() || v->inputConnectionAt(1)) continue;
        const PackedPoint q(x, locationOfOutput(n).y());
        if (const std::int32_t d = pointDistSquared(p, q); d < bestDist) best = {v, 1, q}, bestDist = d;
    }
    return best;
}

// No pin is added or deleted while a program runs.
void ContextCarrier::refuseWhileRunning() const {
    if (isRunning()) errorNumber(900);
}

// A new data pin takes the name, and for an input the type and shape, of the pin at the
// line's other end; a trailing trigger input or error output stays last.
LineEnd* ContextCarrier::addInputFor(View* frame, std::int16_t i) {
    Context* m = contextModel();
    if (!m) return nullptr;
    refuseWhileRunning();
    const std::int16_t n = m->numInputs();
    const auto d = static_cast<std::int16_t>(n >= 1 && m->inputAt(n)->isTriggerPin() ? n : n + 1);
    auto* object = frame ? dynamic_cast<NPortDevice*>(frame->model()) : nullptr;
    const InputTerm* g = object && i >= 0 && i <= object->numInputs() ? object->inputAt(i) : nullptr;
    if (g && g->name()) {
        InputTerm* pin = m->addDataInputAt(g->name(), d);
        pin->requireType(g->requiredType());
        pin->requireShape(g->requiredShape());
    } else {
        m->addDataInputAt(m->nextInputName(), d);
    }
    m->changedAt(Change::inputAdded, d);
    m->setModified();
    return inputBufferAt(d);
}

LineEnd* ContextCarrier::addOutputFor(View* frame, std::int16_t i) {
    Context* m = contextModel();
    if (!m) return nullptr;
    refuseWhileRunning();
    const std::int16_t n = m->numOutputs();
    const auto d = static_cast<std::int16_t>(n >= 1 && m->outputAt(n)->isExceptionPin() ? n : n + 1);
    auto* object = frame ? dynamic_cast<NPortDevice*>(frame->model()) : nullptr;
    const OutputTerm* g = object ? object->outputAt(i) : nullptr;
    m->addDataOutputAt(g && g->name() ? g->name() : m->nextOutputName(), d);
    m->changedAt(Change::outputAdded, d);
    m->setModified();
    return outputBufferAt(d);
}

// The error output goes last; the menu offers it only while nothing runs.
ContextCarrier* ContextCarrier::addExceptionHandler() {
    Context* m = contextModel();
    if (!m) return this;
    m->addExceptionHandler();
    m->changedAt(Change::outputAdded, m->numOutputs());
    m->setModified();
    m->uncompile();
    return this;
}

// The strips follow pins the model added.
ContextCarrier* ContextCarrier::addInputAt(std::int16_t n) {
    if (n < 1) return this;
    if (inputPanel_) inputPanel_->atInsertViewOf(n, inputAt(n));
    if (Context* m = contextModel()) m->setModified();
    return this;
}

ContextCarrier* ContextCarrier::addOutputAt(std::int16_t n) {
    if (n < 1) return this;
    if (outputPanel_) outputPanel_->atInsertViewOf(n, outputAt(n));
    if (Context* m = contextModel()) m->setModified();
    return this;
}

// A pin that may not be deleted only beeps. The lines at the pin go first (change 30 or
// 31), then the pin (6 or 7); callers of a user function compile again when it lost an
// output.
ContextCarrier* ContextCarrier::deletePin(bool input, std::int16_t n) {
    refuseWhileRunning();
    Context* m = contextModel();
    const int count = m ? (input ? m->numInputs() : m->numOutputs()) : 0;
    const Terminal* pin = n >= 1 && n <= count ? (input ? static_cast<Terminal*>(m->inputAt(n)) : m->outputAt(n)) : nullptr;
    if (!pin || !pin->isOptional()) return errorBeep(), this;
    m->stopProgram();
    detailView();
    deletePinAnnounced(m, input, n);
    if (!input) m->uncompileCallers();
    return this;
}

}  // namespace qel
