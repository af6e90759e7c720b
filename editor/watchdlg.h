#pragma once

// The "Watch Globals" window: the user types the names of variables and the window
// shows each one's type, shape and present value, read again whenever it is told the
// run paused or a watched name was assigned, and at the screen's pace while a run goes
// on. A row's check mark asks to pause the run after that variable changes. The name
// field takes no typing while a program runs.

#include "editor/toolwindow.h"
#include "editor/watchlist.h"

namespace qel {

class EditView;
class ListView;

class WatchDlg : public ToolWindow {
    QEL_CLASS(WatchDlg, ToolWindow)
public:
    Object* initialize() override;
    Object* free() override;

    // The name field's text becomes a watched name (or refreshes one).
    WatchDlg* add();
    WatchDlg* addName(const char* name);
    WatchDlg* clear();
    // A watched variable was assigned: its row reads the value again and, when its
    // row asks, the run pauses.
    WatchDlg* update(const char* name);
    ToolWindow* refresh() override;
    WatchDlg* updateForProgramState();
    ToolWindow* showTool() override;
    ToolWindow* closeTool() override;
    // The timer's tick while shown: values catch up at the screen's pace during a run.
    WatchDlg* tick();

    const WatchList& watched() const { return list_; }
    ListView* rowsView() const { return rowsView_; }
    EditView* nameField() const { return nameField_; }

protected:
    Place& place() override;

private:
    void relayout();
    void readPauseMarks();

    WatchList list_;
    EditView* nameField_ = nullptr;
    ListView* rowsView_ = nullptr;
    int timer_ = 0;
};

}  // namespace qel
