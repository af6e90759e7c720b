#pragma once

// The labelled push button of dialogs, button boxes and tool bars, and its toggle
// (BinButton) and colour-swatch (ColorButton) kinds. A press runs the on action; a
// toggle's release of the state runs the off action. Actions run inside an error
// guard that puts the button's state back and passes the error on.

#include <cstdint>

#include "toolkit/view3d.h"

namespace qel {

class ToolTip;

enum ButtonBehaviour : std::int16_t {
    behaviourPush = 0,
    behaviourToggle = 1,
    behaviourRadio = 2,
};

class Button : public View3d {
    QEL_CLASS(Button, View3d)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Label and looks.
    Button* label(const char* s);
    const char* label() const { return label_; }
    Button* strValue(const char* s) { return label(s); }
    const char* str() const override { return label_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    int fontHeight(DispDriver& d) const;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    Button* lockForegroundColor();
    Button* unlockForegroundColor();
    Button* leftJustify();
    Button* rightJustify();
    Button* centerJustify();

    // Behaviour and actions; the button owns them.
    Button* buttonBehaviour(int b);
    int buttonBehaviour() const { return behaviour_; }
    Button* onAction(Object* action);
    // What a press runs.
    Object* pressAction() const { return onAction_; }
    Button* action(Object* a) { return onAction(a); }
    Button* offAction(Object* action);
    ToolTip* toolTip(ToolTip* tip);
    ToolTip* toolTip() const { return toolTip_; }
    ToolTip* createToolTip(const char* text);
    Button* changeToolTipText(const char* text);

    // Flags.
    Button* flatButton(bool flag);
    bool flatButton() const { return flatButton_; }
    Button* grayTextOnDisable(bool flag);
    Button* retainFocusAfterEdit(bool flag);
    Button* isCancelButton(bool flag);
    Button* canBeDefaultPushButton(bool flag);
    bool canBeDefaultPushButton() override { return canBeDefault_; }
    Button* setDefaultStyle(bool flag);
    bool isDefaultPushButton() const { return defaultStyle_; }
    Button* canStretchX(bool flag);
    Button* canStretchY(bool flag);
    bool canStretchX() override { return canStretchX_; }
    bool canStretchY() override { return canStretchY_; }
    Button* editable(bool flag);
    View* enableEditing() override;
    View* disableEditing() override;
    bool editEnabled() const { return editEnabled_; }
    bool canTakeFocus() override { return editEnabled_; }
    bool couldTakeFocus() override { return true; }
    Button* disableKeyboard();
    bool keyboardEnabled() const { return keyboardEnabled_; }
    virtual bool hasPixmap() { return false; }

    // State.
    bool isActive() const { return state_; }
    Button* setState(bool on);
    Button* toggle();
    virtual void onStateChangeDo() {}
    virtual Button* selectEdit();
    Button* activate();
    Button* deactivate();
    virtual void startEdit() {}
    bool startEditSessionCursorPos(int, int);
    virtual void accept() {}
    bool cancel() override { return false; }

    // Events.
    void setFocus() override;
    void killFocus() override;
    bool leftButtonDown() override;
    bool doubleClick() override;
    bool keyboardEvent() override;
    bool cursorMove() override;
    void killMouseFocus() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Drawing and sizes.
    void repaintBorderWithin(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;
    virtual int labelWidth();
    PackedPoint defaultExtent() override;
    static int widthOfStringInBoldFont(const char* text);

protected:
    // Runs the action inside a guard that restores the state on an error.
    void runGuarded(Object* action, bool restoreTo);
    void setStateDrawn(bool on);

    bool state_ = false;
    bool restorePending_ = false;
    Object* onAction_ = nullptr;
    Object* offAction_ = nullptr;
    ToolTip* toolTip_ = nullptr;
    std::int16_t behaviour_ = behaviourPush;
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    char* label_ = nullptr;
    bool editEnabled_ = true;
    bool keyboardEnabled_ = true;
    bool canStretchX_ = true;
    bool canStretchY_ = false;
    std::uint8_t justification_ = 3;
    bool retainFocusAfterEdit_ = true;
    bool defaultStyle_ = false;
    bool canBeDefault_ = false;
    bool isCancelButton_ = false;
    bool foregroundLocked_ = false;
    bool flatButton_ = false;
    bool grayTextOnDisable_ = true;
};

// A button that toggles.
class BinButton : public Button {
    QEL_CLASS(BinButton, Button)
public:
    Object* initialize() override;
};

// A button that shows a colour swatch instead of its label.
class ColorButton : public Button {
    QEL_CLASS(ColorButton, Button)
public:
    Object* initialize() override;
    ColorButton* setColor(ColorIndex c);
    ColorIndex getColor() const { return color_; }
    bool canStretchX() override { return false; }
    bool canStretchY() override { return false; }
    void displayView(DispDriver& d, Region* region) override;

private:
    ColorIndex color_ = 0;
};

}  // namespace qel
