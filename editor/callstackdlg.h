#pragma once

// The "Call Stack" window: while a run is paused or stopped at an error, the chain of
// user function and user object calls from the main program to the object where the
// run stands; choosing a line brings that frame's object into view. It refreshes only
// when told.

#include <vector>

#include "editor/toolwindow.h"

namespace qel {

class ListView;
class NPortDevice;
class StringView;

class CallStackDlg : public ToolWindow {
    QEL_CLASS(CallStackDlg, ToolWindow)
public:
    Object* initialize() override;

    ToolWindow* refresh() override;
    // The change message of the list.
    CallStackDlg* selectElement();

    const char* statusText() const;
    ListView* frameList() const { return list_; }
    const std::vector<NPortDevice*>& frameObjects() const { return frames_; }

protected:
    Place& place() override;

private:
    StringView* status_ = nullptr;
    ListView* list_ = nullptr;
    std::vector<NPortDevice*> frames_;
    bool refreshing_ = false;
};

}  // namespace qel
