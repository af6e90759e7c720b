#pragma once

// The base of the open views that show what their object holds. Some kinds announce a
// new value through the value object they hold rather than through themselves, and may
// replace that object; the view follows the object and its present value object, and
// redraws from the object whenever either announces a change.

#include "editor/ptabvg.h"

namespace qel {

class DepObject;

class PValueView : public PTabVG {
    QEL_CLASS(PValueView, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    void updateBecauseChangedAt(Object* sender, int code, int index) override;

protected:
    // Builds the view's widgets; a copy builds its own.
    virtual void install() {}
    // The value object the model holds now, or nil.
    virtual DepObject* watchedPart() { return nullptr; }
    // Shows what the model holds.
    virtual void refresh() {}

private:
    void rewatch();

    DepObject* part_ = nullptr;
};

}  // namespace qel
