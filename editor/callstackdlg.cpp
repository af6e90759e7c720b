/*
 * Shows the rows from callStackRowsNow as a status text above a list. refresh replaces the list's
 * lines and frames_ together, so that a line's index finds its object. A change of highlight
 * reaches selectElement, which brings that object into view unless refresh itself caused the
 * change.
 */
#include "editor/callstackdlg.h"

#include "editor/callstackrows.h"
#include "editor/listview.h"
#include "editor/objectinview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(CallStackDlg, nullptr, QEL_METHOD("selectElement", &CallStackDlg::selectElement));

Object* CallStackDlg::initialize() {
    super::initialize();
    fieldVG()->betweenSpace(10);
    status_ = StringView::new_();
    status_->leftJustify();
    addField(status_);
    list_ = ListView::new_();
    list_->changeAction(Block::new_()->receiverSelector(this, "selectElement"));
    addField(list_);
    title("Call Stack");
    allowUserResize(true);
    return this;
}

ToolWindow::Place& CallStackDlg::place() {
    static Place kept;
    return kept;
}

const char* CallStackDlg::statusText() const { return status_->str(); }

ToolWindow* CallStackDlg::refresh() {
    const CallStackRows rows = callStackRowsNow();
    // With statusSet false the status view keeps the text it had.
    if (rows.statusSet) status_->str(rows.status.c_str());
    frames_ = rows.frameObjects;
    StrArray* lines = StrArray::new_();
    for (const std::string& line : rows.lines) lines->addStr(line.c_str());
    // A new model highlights its first line, which is no choice of the user's.
    refreshing_ = true;
    // The flag must cover both the new model and the unhighlighting, since selectElement may be
    // called from either.
    list_->privateModel(lines);
    list_->unHighlight();
    refreshing_ = false;
    list_->layoutScrollbars();
    if (isActive()) repaint();
    return this;
}

CallStackDlg* CallStackDlg::selectElement() {
    const int line = list_->highlightedLine();
    // The range check covers a list without a highlighted line and states that yield no frames,
    // such as a running program.
    if (!refreshing_ && line >= 0 && line < int(frames_.size())) bringObjectIntoView(frames_[std::size_t(line)]);
    return this;
}

}  // namespace qel
