// The pin strips beside a frame's open view: made on first showing, kept while hidden.

#include <algorithm>

#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/titlebar.h"
#include "model/nportdev.h"

namespace qel {

namespace {

// Without a device the pin count is 0, so a strip is still made and the callers can place it
// unchecked.
IOPanel* newStrip(DevCarrier* frame, bool input) {
    auto* m = frame->device();
    const int n = m ? (input ? m->numInputs() : m->numOutputs()) : 0;
    return IOPanel::forCarrier(frame, input, frame->model(), frame->context(), n, frame->backgroundColorIndex(),
                               frame->foregroundColorIndex(), frame->font());
}

}  // namespace

IOPanel* DevCarrier::defaultInputPanel() {
    return newStrip(this, true)->placeBeside(openView_);
}

IOPanel* DevCarrier::defaultOutputPanel() {
    return newStrip(this, false)->placeBeside(openView_);
}

DevCarrier* DevCarrier::inputPanel(IOPanel* strip) { return holdStrip(inputPanel_, strip); }
DevCarrier* DevCarrier::outputPanel(IOPanel* strip) { return holdStrip(outputPanel_, strip); }

// Taking the field by reference lets one routine serve both strips. The strip held before is
// detached and freed, unless the same one is handed in again, which would then be stored after
// being freed.
DevCarrier* DevCarrier::holdStrip(IOPanel*& field, IOPanel* strip) {
    if (field && field != strip) field->removeFromSuperView(), field->free();
    field = strip;
    if (!strip) return this;
    strip->carrier(this);
    if (terminalsDisplayed_ && strip->superView() != this) strip->attachTo(this);
    return this;
}

DevCarrier* DevCarrier::releaseIOPanels() {
    // Going through the members' addresses lets the null reach the fields themselves. Unlike
    // holdStrip, this detaches the strips without freeing them.
    for (IOPanel** strip : {&inputPanel_, &outputPanel_}) {
        if (*strip) (*strip)->removeFromSuperView();
        *strip = nullptr;
    }
    return this;
}

int DevCarrier::titleWidthForStrips() {
    if (!hasTitleBar()) return 0;
    return std::min<int>(titleBar_->outsideWidth(), titleBar_->defaultExtent().x());
}

// The frame grows or shrinks evenly on both sides: its centre stays.
DevCarrier* DevCarrier::resizeClientForStrips(int width) {
    View* client = clientView();
    // Read before the client's extent changes: the centre is put back afterwards, and the old
    // bounds go to the display's repair.
    const PackedPoint centre = outsideCenter();
    const PackedPoint oldOrigin = outsideOrigin(), oldExtent = outsideExtent();
    clientViewExtent({width, client->outsideHeight()});
    outsideCenter(centre);
    if (!erased() && isAttachedToDisplay()) displayThenRepairSize(oldOrigin, oldExtent);
    setModified();
    return this;
}

DevCarrier* DevCarrier::showTerminals() {
    // Set before the strips are made, because holdStrip attaches a strip only while this flag is
    // on.
    terminalsDisplayed_ = true;
    if (!inputPanel_) inputPanel(defaultInputPanel());
    if (!outputPanel_) outputPanel(defaultOutputPanel());
    for (IOPanel* strip : {inputPanel_, outputPanel_})
        if (strip->superView() != this) strip->attachTo(this);
    View* client = clientView();
    if (!client) return this;
    const PackedPoint c = client->outsideExtent(), d = client->defaultExtent();
    const int a = inputPanel_->defaultExtent().x(), b = outputPanel_->defaultExtent().x();
    // The client gives up the strips' width, but not below its default width unless it was already
    // narrower. With c 300, d 200, strips of 40 and 50 and a title of 150, the candidates are 210,
    // 200 and 60, giving 210; with c 220 they are 130, 200 and 60, giving 200.
    const int width = std::max({c.x() - a - b, std::min<int>(d.x(), c.x()), titleWidthForStrips() - a - b});
    return resizeClientForStrips(width);
}

DevCarrier* DevCarrier::hideTerminals() {
    terminalsDisplayed_ = false;
    for (IOPanel* strip : {inputPanel_, outputPanel_})
        if (strip) strip->removeFromSuperView();
    View* client = clientView();
    if (!client) return this;
    return resizeClientForStrips(std::max<int>(client->outsideWidth(), titleWidthForStrips()));
}

DevCarrier* DevCarrier::resizeForIOChange() {
    View* client = clientView();
    if (!client) return this;
    const bool shown = !erased();
    if (shown) erase();
    // The height can grow to the taller strip but does not shrink here: 80 with strips of 60 and
    // 120 becomes 120.
    int h = client->outsideHeight();
    if (terminalsDisplayed_ && clientType_ == clientOpen)
        for (IOPanel* strip : {inputPanel_, outputPanel_})
            if (strip) h = std::max<int>(h, strip->defaultExtent().y());
    const PackedPoint o = client->outsideOrigin();
    clientViewExtent({client->outsideWidth(), h});
    clientViewOrigin(o);
    snapToGrid();
    if (shown) show();
    return this;
}

}  // namespace qel
