#pragma once

// The modal pop-up with OK and Cancel that shows one view (a value view, a record view
// or an attributes editor): the view's fields become the pop-up's focus fields, the
// pop-up keeps itself on the screen and resizes when the view changes its layout.

#include "toolkit/buttonbox.h"

namespace qel {

class VScrollBar;

class ContPU : public ButtonBox {
    QEL_CLASS(ContPU, ButtonBox)
public:
    Object* initialize() override;
    Object* free() override;

    View* shownView() const { return shown_; }
    VScrollBar* scrollBar() const { return bar_; }
    // The pop-up owns the view; a view shown before is freed.
    ContPU* showView(View* v);
    // The shown view changed its layout: the fields are taken again and the pop-up
    // takes its default size where the screen has room for it.
    ContPU* setDefaultOnscreenExtent();
    // For a view taller than the screen: a scroll bar, the pop-up as high as the screen.
    ContPU* addVScrollBar();
    // For a view larger than the screen: the pop-up cut to the screen.
    ContPU* clipToCurrentDisplay();

    // The shown view fills the client area, the scroll bar beside it.
    void reArrangeFields() override;
    PackedPoint insideDefaultExtent() override;
    View* findSubViewContaining(PackedPoint p) override;

private:
    void takeFieldsOfShownView();

    View* shown_ = nullptr;
    VScrollBar* bar_ = nullptr;
};

}  // namespace qel
