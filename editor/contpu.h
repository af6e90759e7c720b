#pragma once

// The modal pop-up with OK and Cancel that shows one view (a value view, a record view
// or an attributes editor): the view's fields become the pop-up's focus fields, the
// pop-up keeps itself on the screen and resizes when the view changes its layout.

#include "toolkit/dlgbox.h"

namespace qel {

class ContPU : public DlgBox {
    QEL_CLASS(ContPU, DlgBox)
public:
    Object* initialize() override;

    View* shownView() const { return shown_; }
    // The pop-up owns the view; a view shown before is freed.
    ContPU* showView(View* v);
    // The shown view changed its layout: the fields are taken again and the pop-up
    // takes its default size where the screen has room for it.
    ContPU* setDefaultOnscreenExtent();
    // For a view taller than the screen: a scroll bar, the pop-up as high as the screen.
    ContPU* addVScrollBar();
    // For a view larger than the screen: the pop-up cut to the screen.
    ContPU* clipToCurrentDisplay();

private:
    View* shown_ = nullptr;
};

}  // namespace qel
