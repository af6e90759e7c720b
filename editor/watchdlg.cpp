#include "editor/watchdlg.h"

#include <algorithm>

#include "editor/runtoollinks.h"
#include "editor/watchvalueview.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/titledvg.h"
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

// The window that is up hears of every variable assigned; a store to another variable
// of a watched name (a function's own, or one a declaration hides) is not the one shown.
WatchDlg* hearing = nullptr;
void heard(const char* name, const Container* value) {
    if (!hearing || hearing->watched().indexOf(name) < 0 || WatchList::valueOf(name) != value) return;
    hearing->update(name);
}

}  // namespace

Object* WatchDlg::initialize() {
    super::initialize();
    fieldVG()->betweenSpace(10);
    fieldVG()->topJustify()->spaceViewsEqually(false)->stretchViewsToFill(false);
    nameField_ = WatchNameField::new_();
    nameField_->borderWidth(1);
    addField(nameField_);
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
    watchGlobalAssignments(processSession(), heard);
    return this;
}

ToolWindow* WatchDlg::closeTool() {
    if (timer_ && currentDispDriver) currentDispDriver->killTimer(timer_);
    timer_ = 0;
    if (hearing == this) {
        hearing = nullptr;
        watchGlobalAssignments(processSession(), nullptr);
    }
    return super::closeTool();
}

WatchDlg* WatchDlg::tick() {
    if (isActive() && isRunning()) refresh();
    return this;
}

// The boxes are the rows' pause requests.
void WatchDlg::readPauseMarks() {
    for (int i = 0; i < rowCount(); ++i) list_.pauseAfterModify(i, rows_[std::size_t(i)].pause->isActive());
}

void WatchDlg::showRow(int i) {
    const WatchRow& row = list_.rows()[std::size_t(i)];
    if (i == rowCount()) {
        TitledVG* group = TitledVG::new_();
        group->makeHorizontal()->canStretchY(false);
        group->leftJustify()->spaceViewsEqually(false)->stretchViewsToFill(false);
        // Rows come after the window took its look: each takes it as it is made.
        group->backgroundColorIndex(backgroundColorIndex());
        group->foregroundColorIndex(foregroundColorIndex());
        group->font(font());
        group->attachTo(fieldVG());
        CheckBox* box = CheckBox::new_();
        box->label("Pause after modify");
        box->backgroundColorIndex(backgroundColorIndex());
        box->foregroundColorIndex(foregroundColorIndex());
        box->font(font());
        box->setDefaultExtent();
        box->attachTo(group);
        addField(box);
        rows_.push_back({group, nullptr, box});
    }
    RowViews& views = rows_[std::size_t(i)];
    views.group->title(row.title.c_str());
    // The value view goes before the box.
    views.pause->attachTo(nullptr);
    if (views.value) {
        views.value->attachTo(nullptr);
        views.value->free();
        views.value = nullptr;
    }
    if (const Container* value = WatchList::valueOf(row.name)) {
        views.value = watchValueView(value);
        views.value->backgroundColorIndex(backgroundColorIndex(), backgroundColorIndex(), backgroundColorIndex());
        views.value->foregroundColorIndex(foregroundColorIndex());
        views.value->attachTo(views.group);
    }
    views.pause->attachTo(views.group);
    views.pause->setState(row.pauseAfterModify);
    views.group->setDefaultExtent();
}

void WatchDlg::dropRow() {
    RowViews views = rows_.back();
    rows_.pop_back();
    removeField(views.pause);
    views.group->attachTo(nullptr);
    views.group->free();
}

void WatchDlg::relayout() {
    while (rowCount() > int(list_.rows().size())) dropRow();
    for (int i = 0; i < int(list_.rows().size()); ++i) showRow(i);
    if (!isActive()) return;
    // The window grows to show its rows whole, never shrinks under the user's hand.
    const PackedPoint now = extent(), wanted = defaultExtent();
    extent({std::max(now.x(), wanted.x()), std::max(now.y(), wanted.y())});
    repaint();
}

}  // namespace qel
