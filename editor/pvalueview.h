#pragma once

// The base of the open views that show what their object holds. Some kinds announce a
// new value through the value object they hold rather than through themselves, and may
// replace that object; the view follows the object and its present value object, and
// redraws from the object whenever either announces a change. While a program runs the
// redraws wait for the screen's pace: a view changed many times between two beats shows
// only its latest value, and the end of the run shows every view's last one.

#include "editor/ptabvg.h"

namespace qel {

class DepObject;

class PValueView : public PTabVG {
    QEL_CLASS(PValueView, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // Shows the latest value of every view that waits; answers whether any did.
    static bool refreshPending();

protected:
    // Builds the view's widgets; a copy builds its own.
    virtual void install() {}
    // The value object the model holds now, or nil.
    virtual DepObject* watchedPart() { return nullptr; }
    // Whether a notice the model passes on from one of its parts shows anew.
    virtual bool showsRelayFrom(Object*) { return false; }
    // Shows what the model holds.
    virtual void refresh() {}
    // A compiled run holds the object's settings: from the start the object announces (57)
    // to its end (56), and while the compiled engine runs or is paused.
    bool heldByRun() const;

private:
    void rewatch();
    void deferRefresh();

    DepObject* part_ = nullptr;
    bool pending_ = false;
    bool heldByRun_ = false;
};

}  // namespace qel
