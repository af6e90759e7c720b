/*
 * Replaces the widget fixture's driver with one that owns a clipboard, then lets a test place one
 * view, feed it keys or a mouse drag, and read back what its owner was told. The key helpers queue
 * input through press and type; feed drains the queue, while keyTo reads one event and calls the
 * view directly. A placed view is freed by TearDown.
 */
#include "editor/tests/fieldfixture.h"

#include <cstring>

#include "runtime/sctext.h"
#include "toolkit/sensor.h"
#include "toolkit/view.h"

namespace qel {

QEL_DEFINE_CLASS(ClipboardDriver, nullptr);
QEL_DEFINE_CLASS(FieldOwner, nullptr, QEL_METHOD("edited::", &FieldOwner::edited));

char* ClipboardDriver::getClipboardText() { return clipboard.empty() ? nullptr : sc_strdup(clipboard.c_str()); }

void FieldOwner::edited(Object*, int element) { editedElements.push_back(element); }

void FieldOwner::updateBecauseChangedAt(Object*, Change change, int) { aspects.push_back(aspectOf(change)); }

void FieldTest::SetUp() {
    WidgetTest::SetUp();
    driver->free();
    clip = newDriver();
    driver = static_cast<LoopDriver*>(clip->install({640, 480}));
    driver->owner(owner);
    driver->initializeScreenDriver();
    fieldOwner = FieldOwner::new_();
}

ClipboardDriver* FieldTest::newDriver() { return ClipboardDriver::new_(); }

void FieldTest::TearDown() {
    // Focus goes first, so the driver holds no pointer to the view about to be freed.
    driver->setFocus(nullptr);
    if (placed) placed->free();
    fieldOwner->free();
    WidgetTest::TearDown();
}

void FieldTest::feed(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        if (!k.text) {
            press(k.virtualKey, k.modifiers);
            continue;
        }
        for (const char* p = k.text; *p; ++p) type(std::string(p, 1).c_str(), k.modifiers);
    }
    while (pendingEventCount() > 0) dispatchNext();
}

bool FieldTest::keyTo(View* v, const Key& k) {
    // One event is read below, so a text of several characters would leave the rest queued.
    k.text ? type(k.text, k.modifiers) : press(k.virtualKey, k.modifiers);
    Sensor::readEvent();
    return v->keyboardEvent();
}

void FieldTest::drag(PackedPoint from, PackedPoint to) {
    pressDragRelease(from, {to});
    feed({});
}

void FieldTest::place(View* v, PackedPoint origin, PackedPoint extent) {
    placed = v;
    v->outsideOrigin(origin);
    v->outsideExtent(extent);
    v->attachTo(driver);
    driver->setFocus(v);
}

}  // namespace qel
