#pragma once

// The "Watch Globals" window: the user types the names of variables and the window
// shows each one as a titled row: its name, type and shape in the title, its present
// value in a view (a record field by field, an array element by element) and a "Pause
// after modify" box. Values are read again whenever it is told the run paused or a
// watched name was assigned, and at the screen's pace while a run goes on. A ticked
// box pauses the run after that variable changes. The name field takes no typing
// while a program runs.

#include <vector>

#include "editor/toolwindow.h"
#include "editor/watchlist.h"

namespace qel {

class CheckBox;
class EditView;
class TitledVG;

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
    EditView* nameField() const { return nameField_; }
    int rowCount() const { return int(rows_.size()); }
    TitledVG* rowGroup(int i) const { return rows_.at(std::size_t(i)).group; }
    // Nil for a variable without a value.
    View* valueView(int i) const { return rows_.at(std::size_t(i)).value; }
    CheckBox* pauseBox(int i) const { return rows_.at(std::size_t(i)).pause; }

protected:
    Place& place() override;

private:
    struct RowViews {
        TitledVG* group;
        View* value;
        CheckBox* pause;
    };

    void relayout();
    void readPauseMarks();
    // The row's group shows list row i; made when new.
    void showRow(int i);
    void dropRow();

    WatchList list_;
    EditView* nameField_ = nullptr;
    std::vector<RowViews> rows_;
    int timer_ = 0;
};

}  // namespace qel
