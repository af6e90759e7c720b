/*
 * Lists the hits of a search in a table and takes the user to the object behind a row. The find
 * dialog writes the hits straight into results_ and then calls dataChanged, which watches the
 * objects for deletion and fills the table. Sorting, refreshing and deletion go through
 * relayoutData too, which keeps the current row in range and the Previous and Next buttons in
 * step. Before the rows are cleared, cancelNotify has to run, because the watched objects are
 * worked out from them.
 */
#include "editor/findresdlg.h"

#include <algorithm>
#include <set>

#include "editor/columntable.h"
#include "editor/columnview.h"
#include "editor/conviewutils.h"
#include "editor/finddlg.h"
#include "editor/objectinview.h"
#include "model/findengine.h"
#include "model/nportdev.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "toolkit/toolbar.h"
#include "toolkit/viewgroup.h"

namespace qel {

// "doubleClickOnLine" leads to the variant without an argument, which takes the row from the
// table.
QEL_DEFINE_CLASS(FindResDlg, nullptr, QEL_METHOD("keepVisible", &FindResDlg::keepVisible),
                 QEL_METHOD("reFind", &FindResDlg::reFind), QEL_METHOD("nextItem", &FindResDlg::nextItem),
                 QEL_METHOD("prevItem", &FindResDlg::prevItem), QEL_METHOD("lineChanged", &FindResDlg::lineChanged),
                 QEL_METHOD("doubleClickOnLine", &FindResDlg::doubleClickOnHighlighted),
                 QEL_METHOD("clickOnHeader:", &FindResDlg::clickOnHeader),
                 QEL_METHOD("nportDelete:", &FindResDlg::nportDelete));

namespace {

StringView* text(ViewGroup* into) {
    StringView* v = StringView::new_();
    v->str("");
    v->attachTo(into);
    return v;
}

void enable(View* v, bool on) { on ? v->enableEditing() : v->disableEditing(); }

}  // namespace

Object* FindResDlg::initialize() {
    super::initialize();
    title("Find Results");
    allowUserResize(true);
    fieldVG()->betweenSpace(0);
    ViewGroup* status = ViewGroup::horizontal()->canStretchY(false)->spaceViewsEqually(false);
    tools_ = ToolBar::new_();
    ToolBar* tools = tools_;
    tools->paintTopShading(false);
    tools->addSpace(2);
    tools->addToggleButton("Keep Visible", "pinu_intBmp", "pind_intBmp", keepVisible_, "Keep Visible", this,
                                   "keepVisible");
    tools->addSeparator();
    previous_ = tools->addPushButton("Previous", "prev_intBmp", "Display previous item", this, "prevItem");
    next_ = tools->addPushButton("Next", "next_intBmp", "Display next item", this, "nextItem");
    tools->addSeparator();
    tools->addPushButton("Find", "find_intBmp", "Perform another find", this, "reFind");
    tools->attachTo(status);
    searchField_ = text(status);
    scopeField_ = text(status);
    advanced_ = text(status);
    addField(status);
    tableView_ = static_cast<ColumnTable*>(ColumnTable::new_());
    std::vector<TableColumn> columns;
    // Relies on columnWidths having an entry for each column of FindResults.
    for (int c = 0; c < FindResults::numColumns; ++c)
        columns.push_back({FindResults::columnNames[c], columnWidths[c], tableLeft, tableLeft});
    tableView_->columns(columns, this);
    tableView_->body()->selectedAction(Block::new_()->receiverSelector(this, "doubleClickOnLine"));
    tableView_->body()->changeAction(Block::new_()->receiverSelector(this, "lineChanged"));
    tableView_->attachTo(fieldVG());
    addField(tableView_->body());
    return this;
}

Object* FindResDlg::free() {
    // Without this, an object freed later would notify a window that is gone.
    cancelNotify();
    return super::free();
}

// One place shared by all instances, so a new window opens where the last one was left.
ToolWindow::Place& FindResDlg::place() {
    static Place kept;
    return kept;
}

// Each object once, however many rows it has.
std::set<NPortDevice*> FindResDlg::watched() const {
    const std::vector<NPortDevice*> all = results_.objects();
    return {all.begin(), all.end()};
}

// The flag makes a repeated call harmless.
FindResDlg* FindResDlg::cancelNotify() {
    if (!watching_) return this;
    for (NPortDevice* o : watched()) o->cancelNotifyOnFree(this);
    watching_ = false;
    return this;
}

// An object with three hits is still registered once, since watched returns a set. The table
// starts again at its first row.
FindResDlg* FindResDlg::dataChanged() {
    cancelNotify();
    for (NPortDevice* o : watched()) o->notifyOnFree(this, "nportDelete:");
    watching_ = true;
    relayoutData(0);
    return this;
}

FindResDlg* FindResDlg::searchStruct(const FindSpec* request) {
    // Only the pointer is kept, so the request must outlive this use; the labels below hold texts
    // built from it now.
    request_ = request;
    if (!request) return this;
    searchField_->str(("Find: \"" + request->text + "\"").c_str());
    scopeField_->str(("Search in: " + request->scopeText).c_str());
    advanced_->str(request->advanced ? "Adv" : "");
    // The texts have changed length, so the labels are measured again.
    for (StringView* v : {searchField_, scopeField_, advanced_}) v->setDefaultExtent();
    return this;
}

std::string FindResDlg::searchText() const { return searchField_->str() ? searchField_->str() : ""; }
std::string FindResDlg::scopeText() const { return scopeField_->str() ? scopeField_->str() : ""; }
bool FindResDlg::advancedShown() const { return advanced_->str() && *advanced_->str(); }

ToolWindow* FindResDlg::refresh() {
    relayoutData(currentRow());
    return this;
}

ToolWindow* FindResDlg::closeTool() {
    // Closing a window that is not open leaves the highlight alone.
    if (isActive()) ConViewUtils::unHighlightLastFoundObject();
    return super::closeTool();
}

void FindResDlg::relayoutData(int row) {
    const auto& rows = results_.rows();
    tableView_->fill(int(rows.size()), [&](int r, int c) { return rows[std::size_t(r)].cells[std::size_t(c)]; });
    // With 5 rows, a wanted row of 7 becomes 4. The empty table is handled apart and gets -1,
    // because clamp is undefined when its upper bound, here -1, lies below the lower one.
    tableView_->currentRow(rows.empty() ? -1 : std::clamp(row, 0, results_.hitCount() - 1));
    enableSteps();
    if (isActive()) repaint();
}

int FindResDlg::currentRow() const { return tableView_->currentRow(); }

// With 3 rows, row 0 allows Next alone, row 1 both and row 2 Previous alone. An empty table, at
// row -1, allows neither.
void FindResDlg::enableSteps() {
    const int row = currentRow(), last = results_.hitCount() - 1;
    enable(previous_, row > 0);
    enable(next_, row >= 0 && row < last);
}

FindResDlg* FindResDlg::keepVisible() {
    keepVisible_ = !keepVisible_;
    return this;
}

FindResDlg* FindResDlg::reFind() {
    // Closed first, because the owner's reFind runs the modal dialog and returns when that is
    // done.
    closeTool();
    if (owner_) owner_->reFind();
    return this;
}

FindResDlg* FindResDlg::doubleClickOnLine(int row) {
    // Also catches the -1 of an empty table, which the button and key paths pass on unchecked.
    if (row < 0 || row >= results_.hitCount()) return this;
    NPortDevice* object = results_.rows()[std::size_t(row)].object;
    bringObjectIntoView(object);
    ConViewUtils::highlightObject(object);
    if (!keepVisible_) closeTool();
    return this;
}

FindResDlg* FindResDlg::doubleClickOnHighlighted() { return doubleClickOnLine(currentRow()); }

// Moves the line and then opens it as a double click would, so the window closes after the step
// unless Keep Visible is on.
FindResDlg* FindResDlg::nextItem() {
    tableView_->body()->nextLine();
    enableSteps();
    return doubleClickOnLine(currentRow());
}

FindResDlg* FindResDlg::prevItem() {
    tableView_->body()->prevLine();
    enableSteps();
    return doubleClickOnLine(currentRow());
}

FindResDlg* FindResDlg::lineChanged() {
    enableSteps();
    return this;
}

// The row number is kept, not the hit: after sorting, row 2 is still current but may show another
// object.
FindResDlg* FindResDlg::clickOnHeader(int column) {
    results_.sortOn(column);
    relayoutData(currentRow());
    return this;
}

// Runs while the object is being freed. Dropping its rows also takes it out of watched, so a later
// cancelNotify does not touch a dead object. removeObject answers the row to make current.
FindResDlg* FindResDlg::nportDelete(NPortDevice* object) {
    relayoutData(results_.removeObject(object, currentRow()));
    return this;
}

}  // namespace qel
