#pragma once

// The button row of a modal dialog, kept alike by DlgBox and ButtonBox: the buttons in
// the order added, which one is the default (Enter presses it while a field has the
// focus), which one cancels, and which one ended the run.

#include <cstdint>

#include "runtime/selector.h"

namespace qel {

class Button;
class Collection;
class Object;
class View;

class DialogButtons {
public:
    // b, made and attached by the dialog, joins the row; its action sends message to
    // receiver (nil: accept, taking no role). The first "accept" button becomes the
    // default, a "cancel" one the cancel button. A message no class knows raises 999
    // for the dialog.
    Button* add(Button* b, Object* receiver, Selector message, const Object* dialog);
    Collection* list() const { return list_; }
    Button* at(int i) const;
    int count() const;
    int indexOf(View* v) const;
    // Every button whose label is this text, ignoring case, is removed and freed.
    void remove(const char* label);
    void removeAll();
    void free();
    // The row of a copy of the dialog from: a copy of each button attached to row, its
    // action sent to dialog where it was sent to from; the same roles by place.
    DialogButtons copyFor(const View* from, View* dialog, View* row) const;

    Button* defaultButton() const { return default_; }
    int defaultIndex() const { return defaultIndex_; }
    int cancelIndex() const { return cancelIndex_; }
    int selected() const { return selected_; }
    void selected(int i) { selected_ = std::int16_t(i); }
    // The run ended on the cancel button, a key that cancels, or nothing.
    bool endedCancelled() const { return selected_ == cancelIndex_; }
    void setDefault(int i);
    void setCancel(int i);
    void enable(int i);
    void disable(int i);
    // The default style moves to b.
    void makeDefault(Button* b);
    // The default without restyling: the one the run starts with.
    void defaultButton(Button* b) { default_ = b; }
    // Names the default by its place alone, for a button about to be added.
    void defaultIndex(int i) { defaultIndex_ = std::int16_t(i); }
    // Brings the default style back to the designated default when another has it.
    void restoreDefault();

    // Focus: a button with the focus is the one Enter presses; otherwise the designated
    // default is.
    void moveFocusTo(View* v);
    void focusMovedTo(View* v);
    // A view of the dialog took the focus (its notice to the dialog).
    void tookFocus(View* v);

    // The run: the buttons deactivated as it starts (a raise there cancels the dialog,
    // ends the run and goes on); a key, answering the focus step the dialog takes (1 the
    // next field, -1 the previous, 0 none); the end: no focus, no default style, the
    // buttons deactivated once the mouse buttons are up.
    void startRun(View* dialog);
    int keyboardEvent(View* dialog);
    void stop();

private:
    void deactivateAll();

    Collection* list_ = nullptr;
    Button* default_ = nullptr;
    std::int16_t defaultIndex_ = -1;
    std::int16_t cancelIndex_ = -1;
    std::int16_t selected_ = -1;
};

}  // namespace qel
