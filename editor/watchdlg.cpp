#include "editor/watchdlg.h"

#include "editor/listview.h"
#include "editor/runtoollinks.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/viewgroup.h"
#include "values/globalwatch.h"

namespace qel {

QEL_DEFINE_CLASS(WatchDlg, nullptr, QEL_METHOD("add", &WatchDlg::add), QEL_METHOD("clear", &WatchDlg::clear),
                 QEL_METHOD("tick", &WatchDlg::tick));

// The name field holds one line and keeps that height when the window grows.
class WatchNameField : public EditView {
    QEL_CLASS(WatchNameField, EditView)
public:
    bool canStretchY() override { return false; }
    PackedPoint defaultExtent() override {
        const PackedPoint e = EditView::defaultExtent();
        return {e.x(), lineHeight() + 2 * borderWidth() + 4};
    }
};

QEL_DEFINE_CLASS(WatchNameField, nullptr);

namespace {

// Milliseconds between refreshes while a run goes on.
constexpr int screenPace = 200;

// The window that is up hears of every global assigned.
WatchDlg* hearing = nullptr;
void heard(const char* name) {
    if (hearing) hearing->update(name);
}

}  // namespace

Object* WatchDlg::initialize() {
    super::initialize();
    fieldVG()->betweenSpace(10);
    nameField_ = WatchNameField::new_();
    nameField_->borderWidth(1);
    addField(nameField_);
    rowsView_ = ListView::new_();
    rowsView_->useCheckMarkHighlight();
    rowsView_->enableMultiSelection();
    addField(rowsView_);
    setButtonsVertical();
    addButtonMessageReceiver("Add", "add", this);
    addButtonMessageReceiver("Clear", "clear", this);
    addButtonMessageReceiver("Close", "exit", this);
    setDefaultButton(0);
    title("Watch Globals");
    allowUserResize(true);
    updateForProgramState();
    return this;
}

Object* WatchDlg::free() {
    closeTool();
    return super::free();
}

ToolWindow::Place& WatchDlg::place() {
    static Place kept;
    return kept;
}

WatchDlg* WatchDlg::add() {
    StrArray* text = nameField_->lines();
    const char* name = text && text->size() > 0 ? text->strAt(0) : nullptr;
    return addName(name);
}

WatchDlg* WatchDlg::addName(const char* name) {
    readPauseMarks();
    if (name && *name) list_.add(name);
    relayout();
    return this;
}

WatchDlg* WatchDlg::clear() {
    list_.clear();
    nameField_->clearAllText();
    relayout();
    return this;
}

WatchDlg* WatchDlg::update(const char* name) {
    readPauseMarks();
    const bool pause = name && list_.update(name);
    // While the run goes on, the tick shows the value at the screen's pace; a pause
    // shows it at once.
    if (pause || !isRunning()) relayout();
    if (pause && runToolLinks().pauseProgram) runToolLinks().pauseProgram();
    return this;
}

ToolWindow* WatchDlg::refresh() {
    readPauseMarks();
    list_.refresh();
    relayout();
    updateForProgramState();
    return this;
}

WatchDlg* WatchDlg::updateForProgramState() {
    if (isRunning()) {
        if (currentDispDriver && currentDispDriver->getFocus() == nameField_) currentDispDriver->setFocus(nullptr);
        nameField_->disableEditing();
    } else {
        nameField_->enableEditing();
    }
    return this;
}

ToolWindow* WatchDlg::showTool() {
    const bool opening = !isActive();
    super::showTool();
    if (opening && currentDispDriver) timer_ = currentDispDriver->setITimerMessageReceiver(screenPace, "tick", this);
    hearing = this;
    watchGlobalAssignments(heard);
    return this;
}

ToolWindow* WatchDlg::closeTool() {
    if (timer_ && currentDispDriver) currentDispDriver->killTimer(timer_);
    timer_ = 0;
    if (hearing == this) {
        hearing = nullptr;
        watchGlobalAssignments(nullptr);
    }
    return super::closeTool();
}

WatchDlg* WatchDlg::tick() {
    if (isActive() && isRunning()) refresh();
    return this;
}

// The check marks are the rows' pause requests.
void WatchDlg::readPauseMarks() {
    for (int i = 0; i < int(list_.rows().size()); ++i) list_.pauseAfterModify(i, rowsView_->isSelected(i));
}

void WatchDlg::relayout() {
    StrArray* lines = StrArray::new_();
    for (int i = 0; i < int(list_.rows().size()); ++i) lines->addStr(list_.line(i).c_str());
    rowsView_->privateModel(lines);
    rowsView_->resizeSelections();
    for (int i = 0; i < int(list_.rows().size()); ++i)
        if (list_.rows()[std::size_t(i)].pauseAfterModify) rowsView_->select(i);
    rowsView_->unHighlight();
    rowsView_->layoutScrollbars();
    if (isActive()) repaint();
}

}  // namespace qel
