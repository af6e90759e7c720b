#pragma once

// Value fields under test: the widget fixture's driver with a clipboard of its own, a
// field attached to it, keys and text fed as the window procedure queues them, and an
// owner that counts the messages a field sends after an accepted edit.

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

class View;

class ClipboardDriver : public WidgetDriver {
    QEL_CLASS(ClipboardDriver, WidgetDriver)
public:
    bool isClipboardTextAvailable() override { return !clipboard.empty(); }
    char* getClipboardText() override;
    void setClipboardTextLength(const char* text, int length) override { clipboard.assign(text, std::size_t(length)); }
    std::string clipboard;
};

// Counts what a field tells its dependent and the change notices of a value.
class FieldOwner : public DepObject {
    QEL_CLASS(FieldOwner, DepObject)
public:
    void edited(Object* model, int element);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    std::vector<int> editedElements;
    std::vector<int> aspects;
};

// A key: typed text (each byte one event), else a virtual key with its modifiers.
struct FieldKey {
    const char* text;
    int virtualKey = 0;
    int modifiers = 0;
};

class FieldTest : public WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The driver the fixture installs; a test's own subclass watches what it is sent.
    virtual ClipboardDriver* newDriver();

    using Key = FieldKey;
    // Feeds the keys through the driver's dispatch.
    void feed(const std::vector<Key>& keys);
    // Reads one key and hands it to v alone: whether v handled it.
    bool keyTo(View* v, const Key& k);
    // Attaches v at origin with the given outside extent and gives it the focus.
    void place(View* v, PackedPoint origin, PackedPoint extent);
    // A press at from, a move to to and the release there, all dispatched.
    void drag(PackedPoint from, PackedPoint to);

    ClipboardDriver* clip = nullptr;
    FieldOwner* fieldOwner = nullptr;
    View* placed = nullptr;
};

}  // namespace qel
