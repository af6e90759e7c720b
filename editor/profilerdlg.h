#pragma once

// The "Profiler" window: switches the engines' profiling on and off and shows, after a
// run, how often each context ran and how long it took, sorted by the column whose
// header was clicked last; the table saves to a text file.

#include <string>

#include "editor/profileroptions.h"
#include "editor/profiletable.h"
#include "editor/toolwindow.h"

namespace qel {

class Button;
class Context;
class ColumnTable;

class ProfilerDlg : public ToolWindow {
    QEL_CLASS(ProfilerDlg, ToolWindow)
public:
    Object* initialize() override;
    // Profiling stops with the window.
    Object* free() override;

    ProfilerDlg* toggleProfiling();
    ProfilerDlg* profilerEnabled(bool on);
    ProfilerDlg* refreshData();
    ToolWindow* refresh() override { return refreshData(); }
    ProfilerDlg* clear();
    ProfilerDlg* saveData();
    // The "Profiler Options" dialog; OK applies what it holds, Cancel nothing.
    ProfilerDlg* profilerOptions();
    ProfilerOptions options() const;
    // New digit counts lay the table out again; a change of the contexts listed reads
    // the profile again.
    ProfilerDlg* applyOptions(const ProfilerOptions& chosen);
    ProfilerDlg* help();
    // The list's choice: opens the context of the row.
    ProfilerDlg* doubleClickOnLine();
    // The context a row stands for; nil when it is gone.
    Context* contextOfRow(int row) const;
    // The header buttons, one per column.
    ProfilerDlg* clickOnHeader(int column);
    // A context being freed loses its row at once; the chosen row stays on the row it
    // was, or moves up when the last row went.
    ProfilerDlg* contextDelete(Context* context);
    // The window that exists, if any, hears of every context freed.
    static void contextFreed(Context* context);

    const ProfileTable& table() const { return table_; }
    ColumnTable* tableView() const { return tableView_; }
    Button* toggleButton() const { return toggle_; }
    std::string saveFileName = "profile.dat";
    bool overwriteOnSave = true;
    bool commaDelimited = false;
    bool includeNeverRan = true;

protected:
    Place& place() override;
    PackedPoint minimumSize() const override { return {120, 48}; }
    PackedPoint firstSize() const override { return {660, 300}; }

private:
    void relayoutData();
    void buildHeader();

    ProfileTable table_;
    Button* toggle_ = nullptr;
    int headerColumns_ = 0;
    ColumnTable* tableView_ = nullptr;
};

}  // namespace qel
