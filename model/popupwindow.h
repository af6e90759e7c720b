#pragma once

// What a context asks of its pop-up panel: the window, made by the editor, that shows a
// copy of the context's operator panel while a program runs. Points are packed: x in the
// low 16 bits, y in the high 16 bits, both signed.

#include <cstdint>

namespace qel {

class Object;

class PopupWindow {
public:
    // Shows a fresh copy of the panel; a second show only keeps the position.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual bool isShowing() = 0;
    // Shown because the context runs (hidden when it is done), or on request.
    virtual void showOnExec(bool flag) = 0;
    // A window without a position of its own is centred when shown.
    virtual void originWasSet(bool flag) = 0;
    virtual void placeAt(std::int32_t origin, std::int32_t extent) = 0;
    virtual std::int32_t packedOrigin() = 0;
    virtual std::int32_t packedExtent() = 0;
    // The object whose formula asked for the panel.
    virtual void showingObject(Object* object) = 0;
    // Prints a picture of the panel: a copy of it as shown, or, when it is not on
    // screen, of the panel made afresh from the context's.
    virtual void printObject() = 0;

protected:
    ~PopupWindow() = default;
};

}  // namespace qel
