#pragma once

// A modeless dialog of the main window's run tools: shown beside the work, closed by
// its title bar or Escape, and reopened where it was when it last closed. Each kind of
// tool window keeps its own remembered place and smallest size.

#include "toolkit/dlgbox.h"

namespace qel {

class ToolWindow : public DlgBox {
    QEL_CLASS(ToolWindow, DlgBox)
public:
    // Where a kind of window was when last closed; empty until then.
    struct Place {
        PackedPoint origin, extent;
        bool remembered = false;
    };

    Object* free() override;

    bool isActive() const { return active_; }
    // Refreshes, places and shows the window on the current driver.
    virtual ToolWindow* showTool();
    // Remembers the place and takes the window off the screen; nothing when closed.
    virtual ToolWindow* closeTool();
    ToolWindow* close() { return closeTool(); }
    ToolWindow* exitTool() { return closeTool(); }
    bool cancel() override;
    // Fills the window from the program's present state.
    virtual ToolWindow* refresh() { return this; }

    using DlgBox::extent;
    Rectangle* extent(PackedPoint e) override;

protected:
    virtual Place& place();
    // The smallest size and the size of a first opening.
    virtual PackedPoint minimumSize() const { return {150, 75}; }
    virtual PackedPoint firstSize() const { return {300, 200}; }

private:
    bool active_ = false;
};

}  // namespace qel
