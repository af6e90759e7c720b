#include "editor/pstart.h"

#include "model/nportdev.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/stdcursors.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(PStart, nullptr, QEL_METHOD("trigger", &PStart::trigger));

Object* PStart::initialize() {
    super::initialize();
    // The group's own layout stretches the button over the whole view.
    doLayout(true);
    borderWidth(0);
    edgeTopBottomLeftRight(0, 0, 0, 0);
    makeButton("Start");
    return this;
}

// The button is the view's own: a copy gets a copy of it, in the colours and font the
// frame gave the original (a new button has none), that triggers the copy.
Object* PStart::copy() const {
    auto* twin = static_cast<PStart*>(super::copy());
    twin->button_ = nullptr;
    if (button_)
        twin->holdButton(static_cast<Button*>(button_->copy()));
    else
        twin->makeButton("Start");
    twin->createFieldList();
    return twin;
}

void PStart::makeButton(const char* label) {
    Button* b = Button::new_();
    b->label(label);
    b->canStretchY(true);
    holdButton(b);
}

void PStart::holdButton(Button* b) {
    button_ = b;
    button_->action(Block::new_()->receiverSelector(this, "trigger"));
    button_->attachTo(this);
    extent(extent());
}

PStart* PStart::trigger() {
    DispDriver* d = currentDispDriver;
    NPortDevice* m = device();
    if (!m) return this;
    if (d) d->pushCursor(stdCursors[defaultCursor]);
    struct Pop {
        DispDriver* d;
        ~Pop() {
            if (d) d->popCursor();
        }
    } pop{d};
    m->manualTrigger();
    return this;
}

void PStart::showName() {
    const NPortDevice* m = device();
    if (!button_ || !m || !m->name()) return;
    button_->label(m->name());
    button_->repaint();
}

void PStart::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model() && button_) {
        switch (change) {
            case Change::any:
            case Change::newModel:
                showName();
                setDefaultExtent();
                break;
            case Change::title: showName(); break;
            case Change::runBegins:
                if (button_->editEnabled()) button_->disableEditing();
                break;
            case Change::runEnds: button_->enableEditing(); break;
            default: break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
