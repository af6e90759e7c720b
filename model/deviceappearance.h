#pragma once

// What the editor shows of an object and offers for it: the breakpoint and execution
// highlights it clears and updates, and the object menu's choices. The object keeps the
// flags; how they look is the editor's.

namespace qel {

class NPortDevice;

class DeviceAppearance {
public:
    virtual NPortDevice* clearBreakpoints() = 0;
    virtual NPortDevice* updateAllExecutedHighlight() = 0;
    virtual NPortDevice* clearCurrentHilight() = 0;
    virtual NPortDevice* clearHilight() = 0;

    // The object menu's choices.
    virtual bool wantCloneMenuSelection() const { return true; }
    virtual bool wantReplaceMenuSelection() const { return true; }
    virtual bool wantAddTerminalMenuSelection() const { return true; }
    virtual bool wantDeleteTerminalMenuSelection() const { return true; }
    virtual bool wantCutMenuSelection() const { return true; }
    virtual bool wantCloseMenuSelection() const { return false; }

protected:
    ~DeviceAppearance() = default;
};

}  // namespace qel
