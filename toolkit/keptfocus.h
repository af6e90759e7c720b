#pragma once

namespace qel {

class View;

// The keyboard focus held inside a view, or anywhere when the view is the driver, given
// back after something took it away (the view leaving the screen for a while, a dialog
// run over it).
class KeptFocus {
public:
    explicit KeptFocus(const View* v);
    // Back on the view that had it when that view is still inside and nobody took the
    // focus since.
    void giveBack() const;

private:
    const View* view_;
    View* focus_;
};

}  // namespace qel
