#pragma once

// The "Find Results" window: the hits of the newest search, one row per hit, sorted by
// a header click, stepped through with Next and Previous; a double click brings the
// row's object into view, marked as found, and closes the window unless Keep Visible is
// on. Rows of an object that goes are dropped at once.

#include <set>
#include <string>

#include "editor/findresults.h"
#include "editor/toolwindow.h"

namespace qel {

class Button;
class ToolBar;
class ColumnTable;
class FindDlg;
class NPortDevice;
class StringView;
class ViewGroup;
struct FindSpec;

class FindResDlg : public ToolWindow {
    QEL_CLASS(FindResDlg, ToolWindow)
public:
    static constexpr int columnWidths[FindResults::numColumns] = {220, 150, 120, 150};

    Object* initialize() override;
    Object* free() override;

    // The dialog whose search "Find" starts again.
    FindResDlg* owner(FindDlg* dlg) { return owner_ = dlg, this; }
    FindResults& results() { return results_; }
    // New rows: the old objects are no longer watched, the new ones are, and the table
    // is filled again.
    FindResDlg* dataChanged();
    // Stops watching the objects of the rows.
    FindResDlg* cancelNotify();
    // The request shown above the table.
    FindResDlg* searchStruct(const FindSpec* request);
    const FindSpec* request() const { return request_; }

    ToolWindow* refresh() override;
    ToolWindow* closeTool() override;
    FindResDlg* keepVisible();
    bool keepsVisible() const { return keepVisible_; }
    FindResDlg* reFind();
    FindResDlg* doubleClickOnLine(int row);
    FindResDlg* doubleClickOnHighlighted();
    FindResDlg* nextItem();
    FindResDlg* prevItem();
    FindResDlg* lineChanged();
    FindResDlg* clickOnHeader(int column);
    // An object of the rows is being freed.
    FindResDlg* nportDelete(NPortDevice* object);

    int currentRow() const;
    ColumnTable* tableView() const { return tableView_; }
    // Keep Visible, Previous, Next and Find, as pictures.
    ToolBar* toolBar() const { return tools_; }
    Button* nextButton() const { return next_; }
    Button* previousButton() const { return previous_; }
    std::string searchText() const;
    std::string scopeText() const;
    bool advancedShown() const;

protected:
    Place& place() override;
    PackedPoint minimumSize() const override { return {120, 48}; }
    PackedPoint firstSize() const override { return {720, 300}; }

private:
    // The current row highlighted, kept within the rows.
    void relayoutData(int row);
    std::set<NPortDevice*> watched() const;
    void enableSteps();

    FindResults results_;
    FindDlg* owner_ = nullptr;
    const FindSpec* request_ = nullptr;
    ToolBar* tools_ = nullptr;
    Button* previous_ = nullptr;
    Button* next_ = nullptr;
    StringView* searchField_ = nullptr;
    StringView* scopeField_ = nullptr;
    StringView* advanced_ = nullptr;
    ColumnTable* tableView_ = nullptr;
    bool keepVisible_ = true;
    bool watching_ = false;
};

}  // namespace qel
