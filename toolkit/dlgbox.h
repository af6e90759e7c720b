#pragma once

// The modal dialog: a top-level group of a title bar, a group of fields and a row of
// buttons, that runs its own nested event loop (edit) until a button, a key, a
// time-out or the main tool bar's Stop button ends it. edit answers the dialog when it
// was accepted and nil otherwise; a time-out or Stop never counts as accepted.

#include <cstdint>

#include "runtime/selector.h"
#include "toolkit/dialogbuttons.h"
#include "toolkit/modalrun.h"
#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class Collection;

// The caption of dialogs is a title bar of the editor's; until one is installed a
// dialog has none. The maker answers a new title bar that takes str:, colours and font.
using DialogTitleBarMaker = View* (*)();
void dialogTitleBarMaker(DialogTitleBarMaker maker);
DialogTitleBarMaker dialogTitleBarMaker();

class DlgBox : public ViewGroup {
    QEL_CLASS(DlgBox, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Structure.
    ViewGroup* buttonsVG() const { return buttonGroup_; }
    ViewGroup* fieldVG() const { return fieldGroup_; }
    DlgBox* setButtonsVertical();
    DlgBox* setButtonsHorizontal();
    View* titleBar() override { return titleBar_; }
    DlgBox* title(const char* text);
    DlgBox* titleOff();
    DlgBox* titleBarBackgroundColorIndex(ColorIndex c);
    DlgBox* titleBarForegroundColorIndex(ColorIndex c);
    ColorIndex titleBarBackgroundColorIndex();
    ColorIndex titleBarForegroundColorIndex();

    DlgBox* allowUserResize(bool flag);
    DlgBox* initialFocusField(View* v);
    DlgBox* allowStopButtonHits(bool flag);
    DlgBox* exitReceiver(Object* r);
    DlgBox* exitReceiverExitMsg(Object* r, Selector s);
    int selectedButton() const { return buttons_.selected(); }
    DlgBox* selectedButton(int i) {
        buttons_.selected(i);
        return this;
    }
    bool timedOut() const { return timedOut_; }
    bool stopButtonHit() const { return stopButtonHit_; }
    // Seconds; a value of 0.0001 or less becomes 0.0001, so the next edit is timed.
    DlgBox* timeout(double seconds);
    // A timed edit that is running counts its time-out again from its full length.
    DlgBox* restartTimeout();
    bool titleBarCanBeDeactivated() override { return true; }
    bool recursivelySetColorsFonts() override { return false; }

    // Buttons. A nil message means accept without recording a default.
    Button* addButtonMessageReceiver(const char* label, Selector message, Object* receiver);
    Button* addButtonMessage(const char* label, Selector message);
    Button* addButton(const char* label);
    Button* addOKButton(const char* label = "OK");
    Button* addCloseButton() { return addOKButton("Close"); }
    Button* addCancelButton(const char* label = "Cancel");
    DlgBox* setDefaultButton(int i) { return buttons_.setDefault(i), this; }
    DlgBox* setCancelButton(int i) { return buttons_.setCancel(i), this; }
    DlgBox* enableButton(int i) { return buttons_.enable(i), this; }
    DlgBox* disableButton(int i) { return buttons_.disable(i), this; }
    Button* buttonAt(int i) const { return buttons_.at(i); }
    int buttonCount() const { return buttons_.count(); }
    Button* buttonNamed(const char* label) const;
    DlgBox* removeButton(const char* label) { return buttons_.remove(label), this; }
    DlgBox* removeAllButtons() { return buttons_.removeAll(), this; }
    Button* defaultButton() const { return buttons_.defaultButton(); }
    int defaultButtonIndex() const { return buttons_.defaultIndex(); }
    int cancelButtonIndex() const { return buttons_.cancelIndex(); }

    // Fields, in focus order.
    DlgBox* addField(View* v);
    DlgBox* removeField(View* v);
    // The field comes last in the Tab order; the focus stays where it is.
    DlgBox* fieldToEnd(View* v);
    DlgBox* removeAllFields();
    DlgBox* createFieldList();
    View* fieldAt(int i) const;
    int fieldOffsetOf(View* v) const;
    View* nextEditField();
    View* prevEditField();
    DlgBox* moveFocusTo(View* v);

    // Colours and fonts reach the contents.
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    using ViewGroup::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    int fontHeight() const;

    // Geometry: the frame lies outside the group's own rectangle.
    PackedPoint origin() const override;
    PackedPoint extent() const override;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void paintViewport(DispDriver& d, Region* region) override;

    // The modal run and its steps.
    DlgBox* edit();
    DlgBox* editAtDefaultButton(int field, int button);
    View* show() override;
    virtual DlgBox* accept();
    bool cancel() override;
    DlgBox* exit();
    DlgBox* stopEdit();
    View* forgetBackground() override;

    // Input.
    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool doubleClick() override { return leftButtonDown(); }
    bool nonClientDoubleClick() override { return leftButtonDown(); }
    bool keyboardUp() override { return true; }
    bool leftButtonUp() override { return true; }
    bool middleButtonDown() override { return true; }
    bool middleButtonUp() override { return true; }
    bool rightButtonDown() override { return true; }
    bool rightButtonUp() override { return true; }
    bool nonClientLeftButtonDown() override;
    bool nonClientCursorMove() override;
    View* superViewNotifyCode(View* sender, std::int16_t code) override;

protected:
    // Runs as the modal run begins, before the dialog is shown.
    virtual void startEdit();

private:
    void setUpInitialFocus();
    void editLoop();
    void sendExitMsg();
    void applyLook();

    bool done_ = true;
    std::int16_t frameInset_ = 1;
    Collection* fieldList_ = nullptr;
    DialogButtons buttons_;
    ViewGroup* contentsGroup_ = nullptr;
    ViewGroup* fieldGroup_ = nullptr;
    ViewGroup* buttonGroup_ = nullptr;
    View* titleBar_ = nullptr;
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    double timeout_ = 0;
    double deadline_ = 0;
    bool timedOut_ = false;
    bool allowStopButtonHits_ = false;
    bool stopButtonHit_ = false;
    bool allowUserResize_ = false;
    ModalRun run_;
    Object* exitReceiver_ = nullptr;
    Selector exitMsg_ = nullptr;
    View* initialFocusField_ = nullptr;
};

}  // namespace qel
