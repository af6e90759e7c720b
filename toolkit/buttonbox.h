#pragma once

// The older modal dialog shell: a pop-up with an optional title bar, fields its
// subclass places itself (then centred in the box), and a row of buttons along the
// bottom edge. It runs a modal loop like DlgBox's, without a time-out or the Stop
// button; edit answers the box when it was accepted and nil otherwise.

#include <cstdint>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/dialogbuttons.h"
#include "toolkit/modalrun.h"
#include "toolkit/popupview.h"

namespace qel {

class Button;
class Collection;

class ButtonBox : public PopUpView {
    QEL_CLASS(ButtonBox, PopUpView)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Title.
    View* titleBar() override { return titleBar_; }
    ButtonBox* title(const char* text);

    // Buttons, in the order added. A nil message means accept without recording a
    // default; the receiver is always the box.
    Button* addButtonMessage(const char* label, Selector message);
    Button* addButton(const char* label) { return addButtonMessage(label, Selector(0)); }
    Button* addOKButton(const char* label = "OK") { return addButtonMessage(label, "accept"); }
    Button* addCancelButton(const char* label = "Cancel") { return addButtonMessage(label, "cancel"); }
    ButtonBox* setDefaultButton(int i) { return buttons_.setDefault(i), this; }
    ButtonBox* setCancelButton(int i) { return buttons_.setCancel(i), this; }
    ButtonBox* enableButton(int i) { return buttons_.enable(i), this; }
    ButtonBox* disableButton(int i) { return buttons_.disable(i), this; }
    Button* buttonAt(int i) const { return buttons_.at(i); }
    int buttonCount() const { return buttons_.count(); }
    ButtonBox* removeButton(const char* label);
    ButtonBox* removeAllButtons();
    Button* defaultButton() const { return buttons_.defaultButton(); }
    int defaultButtonIndex() const { return buttons_.defaultIndex(); }
    int cancelButtonIndex() const { return buttons_.cancelIndex(); }
    int selectedButton() const { return buttons_.selected(); }
    PackedPoint buttonSize() const { return buttonSize_; }

    // Help: one button, showing a help file or an object's text.
    ButtonBox* helpFile(const char* path);
    ButtonBox* helpInfo(Object* info);
    Button* addHelpButtonInfo(const char* label, Object* info);
    Button* addHelpButtonFileTitle(const char* label, const char* path, const char* title);
    ButtonBox* showHelpInfo();
    ButtonBox* showHelpFile();

    // Fields, in focus order; attached to the box, placed by the subclass.
    ButtonBox* addField(View* v);
    // A field of a view the box shows: taken into the focus order once, left where it is.
    ButtonBox* addSharedField(View* v);
    ButtonBox* removeField(View* v);
    ButtonBox* removeAllFields();
    View* fieldAt(int i) const;
    int fieldOffsetOf(View* v) const;
    int fieldCount() const;
    View* nextEditField();
    View* prevEditField();
    ButtonBox* moveFocusTo(View* v);
    ButtonBox* initialFocusField(View* v);
    ButtonBox* allowUserResize(bool flag);
    int fieldBorder() const { return fieldBorder_; }
    ButtonBox* fieldBorder(int b);

    // Colours and fonts reach every sub-view but the title bar.
    // A subclass that answers no passes them to its buttons alone.
    virtual bool recursivelySetColorsFonts() { return true; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    using PopUpView::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;

    // Geometry: the frame lies inside the pop-up; the client area is what the title
    // bar and the button row leave.
    using PopUpView::origin;
    using PopUpView::extent;
    PackedPoint origin() const override;
    Rectangle* origin(PackedPoint p) override;
    PackedPoint extent() const override;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint myClientViewOrigin() const;
    ButtonBox* myClientViewOrigin(PackedPoint p);
    PackedPoint myClientViewExtent() const;
    ButtonBox* myClientViewExtent(PackedPoint c);
    // Centres the fields in the box; a subclass lays out its client area here.
    virtual void reArrangeFields();
    virtual PackedPoint insideDefaultExtent();
    PackedPoint defaultExtent() override;
    PackedPoint minExtent() override;
    PackedPoint overheadExtent() override;
    virtual View* findSubViewContaining(PackedPoint p) { return subViewContaining(p); }
    void paintViewport(DispDriver& d, Region* region) override;

    // The modal run.
    ButtonBox* edit();
    View* show() override;
    virtual ButtonBox* accept();
    bool cancel() override;
    ButtonBox* stopEdit();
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
    virtual void startEdit();
    // The focus order forgotten; the fields stay where they are.
    void clearFieldList();
    int titleHeight() const;

private:
    void applyLook();
    void setUpInitialFocus();
    void editLoop();
    bool inSizingCorner() const;
    PackedPoint largestButton() const;
    // The sub-views that take the box's colours and font.
    std::vector<View*> lookViews() const;

    bool done_ = true;
    std::int16_t frameInset_ = 1;
    DialogButtons buttons_;
    View* titleBar_ = nullptr;
    char* helpFile_ = nullptr;
    char* helpTitle_ = nullptr;
    Object* helpInfo_ = nullptr;
    PackedPoint buttonSize_;
    Collection* fields_ = nullptr;
    std::int16_t fieldBorder_ = 0;
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    bool allowUserResize_ = false;
    ModalRun run_;
    View* initialFocusField_ = nullptr;
};

}  // namespace qel
