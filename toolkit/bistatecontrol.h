#pragma once

// Controls that show and switch an on/off value: the check box, the diamond (a check
// box that the user can only switch on) and, built on them, the picture toggle. A
// press is followed through the driver's mouse focus and the release event rather
// than a modal loop; every switch tells the dependents with change code 12.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class BiStateControl : public View3d {
    QEL_CLASS(BiStateControl, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    int fontHeight(DispDriver& d) const;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    BiStateControl* label(const char* s);
    const char* label() const { return label_; }
    const char* str() const override { return label_; }
    BiStateControl* canStretchX(bool flag);
    BiStateControl* canStretchY(bool flag);
    bool canStretchX() override { return canStretchX_; }
    bool canStretchY() override { return canStretchY_; }
    BiStateControl* editable(bool flag);
    View* enableEditing() override;
    View* disableEditing() override;
    bool editEnabled() const { return editEnabled_; }
    bool canTakeFocus() override { return editEnabled_; }
    bool couldTakeFocus() override { return true; }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }

    bool isActive() const { return state_; }
    bool highlighted() const { return highlight_; }
    BiStateControl* setState(bool on);
    virtual void onStateChangeDo() { repaint(); }
    virtual void onHighlightChangeDo() { repaint(); }
    BiStateControl* onAction(Object* action);
    BiStateControl* offAction(Object* action);
    BiStateControl* activate();
    BiStateControl* deactivate();
    virtual BiStateControl* selectEdit();

    static ColorIndex editableTextIndex();
    static ColorIndex editableBgIndex();
    static ColorIndex topBorderIndex();

    // Whether the current event position lies where the control reacts to the mouse.
    virtual bool isInHotArea();
    bool leftButtonDown() override;
    bool doubleClick() override { return leftButtonDown(); }
    bool cursorMove() override;
    bool leftButtonUp() override;
    bool keyboardEvent() override;

protected:
    void switchGuarded(bool on, Object* action);

    bool state_ = false;
    bool editEnabled_ = true;
    bool canStretchX_ = false;
    bool canStretchY_ = false;
    bool highlight_ = false;
    char* label_ = nullptr;
    Object* onAction_ = nullptr;
    Object* offAction_ = nullptr;
    FontIndex font_ = 0;
    ColorIndex foreground_ = 0;
};

class CheckBox : public BiStateControl {
    QEL_CLASS(CheckBox, BiStateControl)
public:
    // Where the box and the label stand, measured on d.
    void boxOriginExtent(DispDriver& d, PackedPoint* o, PackedPoint* e);
    void labelOriginExtent(DispDriver& d, PackedPoint* o, PackedPoint* e);
    PackedPoint defaultExtent() override;
    bool isInHotArea() override;
    void displayView(DispDriver& d, Region* region) override;

protected:
    // The colours of the box and the label in the control's state.
    ColorIndex insideColor() const;
    ColorIndex markColor() const;
    void drawLabel(DispDriver& d, Region* region);
};

class DiamondBox : public CheckBox {
    QEL_CLASS(DiamondBox, CheckBox)
public:
    // A diamond is switched off only from outside.
    BiStateControl* selectEdit() override { return activate(); }
    void displayView(DispDriver& d, Region* region) override;
};

}  // namespace qel
