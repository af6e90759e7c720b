/*
 * Builds titled groups of two check boxes, whose ticks are the only state the groups hold. In the
 * initialization group the boxes are independent; in the execution group they exclude each other.
 * That exclusion is kept along two paths: a click runs a block that sends the group one of its
 * four registered messages, and a value set by the page goes through setFromObject. The boxes are
 * made in initialize, so it must run before any other method.
 */
#include "editor/propgroups.h"

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/bistatecontrol.h"

namespace qel {

QEL_DEFINE_CLASS(InitVG, nullptr);
QEL_DEFINE_CLASS(InitClearVG, nullptr);
// The blocks made in initialize send these messages by name, so the strings here and there must
// match.
QEL_DEFINE_CLASS(ExecutionVG, nullptr, QEL_METHOD("waitForEventOn", &ExecutionVG::waitForEventOn),
                 QEL_METHOD("waitForEventOff", &ExecutionVG::waitForEventOff),
                 QEL_METHOD("autoExecuteOn", &ExecutionVG::autoExecuteOn),
                 QEL_METHOD("autoExecuteOff", &ExecutionVG::autoExecuteOff));

namespace {

CheckBox* box(const char* label) {
    CheckBox* b = CheckBox::new_();
    b->label(label);
    b->setDefaultExtent();
    return b;
}

void propgroupsEnable(CheckBox* b, bool flag) {
    if (flag)
        b->enableEditing();
    else
        b->disableEditing();
}

// A box set from the object stays off and greyed while the other one is ticked.
void setFromObject(CheckBox* mine, CheckBox* other, bool flag) {
    // With other ticked, a true flag gives wins = false: mine ends up unticked and greyed, and
    // other stays enabled. With other unticked, a true flag ticks mine and greys other, while a
    // false flag leaves both enabled.
    const bool wins = flag && !other->isActive();
    mine->setState(wins);
    propgroupsEnable(mine, wins || !other->isActive());
    propgroupsEnable(other, !wins);
}

}  // namespace

// InitVG

Object* InitVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(false)->stretchViewsToFill(false)->spaceViewsEqually(false);
    title("Initialization");
    // The words come from virtual methods, which is how InitClearVG gets its own labels without an
    // initialize of its own.
    prerun_ = box(prerunLabel());
    activate_ = box(activateLabel());
    prerun_->attachTo(this);
    activate_->attachTo(this);
    return this;
}

Object* InitVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

bool InitVG::isInitPrerunCBActive() const { return prerun_->isActive(); }
bool InitVG::isInitActivateCBActive() const { return activate_->isActive(); }

// Sets the one box and leaves the other alone, as both may be ticked here.
InitVG* InitVG::setStateInitPrerunCB(bool flag) {
    prerun_->setState(flag);
    return this;
}

InitVG* InitVG::setStateInitActivateCB(bool flag) {
    activate_->setState(flag);
    return this;
}

InitVG* InitVG::addVGToBottom(View* v) {
    v->attachTo(this);
    superViewNotifyCode(this, notifyFieldsChanged);
    return this;
}

InitVG* InitVG::addVGToTop(View* v) {
    // The order of attaching gives the order from top to bottom, so the boxes are taken out and
    // attached again after v. Adding A and then B to a new group this way gives A, B and then the
    // boxes.
    prerun_->removeFromSuperView();
    activate_->removeFromSuperView();
    v->attachTo(this);
    prerun_->attachTo(this);
    activate_->attachTo(this);
    superViewNotifyCode(this, notifyFieldsChanged);
    return this;
}

// ExecutionVG

Object* ExecutionVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(true)->stretchViewsToFill(false)->spaceViewsEqually(false);
    title("Execution");
    wait_ = box("Wait for Input");
    wait_->onAction(Block::new_()->receiverSelector(this, "waitForEventOn"));
    wait_->offAction(Block::new_()->receiverSelector(this, "waitForEventOff"));
    auto_ = box("Auto Execute");
    auto_->onAction(Block::new_()->receiverSelector(this, "autoExecuteOn"));
    auto_->offAction(Block::new_()->receiverSelector(this, "autoExecuteOff"));
    wait_->attachTo(this);
    auto_->attachTo(this);
    return this;
}

Object* ExecutionVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

// These four answer the boxes' actions. They change only whether the other box can be edited, as a
// greyed box is already unticked.
ExecutionVG* ExecutionVG::waitForEventOn() { return propgroupsEnable(auto_, false), this; }
ExecutionVG* ExecutionVG::waitForEventOff() { return propgroupsEnable(auto_, true), this; }
ExecutionVG* ExecutionVG::autoExecuteOn() { return propgroupsEnable(wait_, false), this; }
ExecutionVG* ExecutionVG::autoExecuteOff() { return propgroupsEnable(wait_, true), this; }

// The order of calls matters: setting this true and then "Auto Execute" true leaves "Wait for
// Input" ticked and the other box off. To move the tick to the other box, set the ticked one false
// first.
ExecutionVG* ExecutionVG::setStateWaitForEventCB(bool flag) {
    setFromObject(wait_, auto_, flag);
    return this;
}

ExecutionVG* ExecutionVG::setStateAutoExecuteCB(bool flag) {
    setFromObject(auto_, wait_, flag);
    return this;
}

bool ExecutionVG::isWaitForEventCBActive() const { return wait_->isActive(); }
bool ExecutionVG::isAutoExecuteCBActive() const { return auto_->isActive(); }

ExecutionVG* ExecutionVG::executionGroupOff() {
    wait_->setState(false);
    auto_->setState(false);
    disableEditing();
    return this;
}

// The ticks that executionGroupOff removed do not come back; the page has to set them again.
ExecutionVG* ExecutionVG::executionGroupOn() {
    enableEditing();
    return this;
}

}  // namespace qel
