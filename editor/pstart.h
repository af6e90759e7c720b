#pragma once

// The open view of the Start object: one button over the whole view, labelled with the
// object's name. A press runs the program (or the context holding the object) from it;
// the button is disabled while a run goes on.

#include "editor/ptabvg.h"

namespace qel {

class Button;

class PStart : public PTabVG {
    QEL_CLASS(PStart, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    Button* button() const { return button_; }
    // The button's action.
    virtual PStart* trigger();

    bool deleteTitleBarOnPanel() override { return true; }
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    void makeButton(const char* label);
    // b becomes the view's button, pressed to trigger this view.
    void holdButton(Button* b);
    void showName();

    Button* button_ = nullptr;
};

}  // namespace qel
