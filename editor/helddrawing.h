#pragma once

// Drawing of a view held back while a scope runs and let go however the scope ends, a
// raise included; what was drawn meanwhile is kept as damage.

#include "toolkit/view.h"

namespace qel {

class HeldDrawing {
public:
    explicit HeldDrawing(View* v) : view_(v) { view_->displayDisable(); }
    ~HeldDrawing() { view_->displayEnable(); }
    HeldDrawing(const HeldDrawing&) = delete;
    HeldDrawing& operator=(const HeldDrawing&) = delete;

private:
    View* view_;
};

}  // namespace qel
