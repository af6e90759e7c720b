#pragma once

// Ready-made groups of the properties dialogs, so that every kind offers the same
// choices in the same words: when an object starts over ("Initialization") and when an
// operator control sends its value ("Execution"). They save nothing: the page that owns
// one sets its boxes from the object when the dialog opens and reads them back on OK.

#include "toolkit/titledvg.h"

namespace qel {

class CheckBox;

// "Initialize at PreRun" and "Initialize at Activate".
class InitVG : public TitledVG {
    QEL_CLASS(InitVG, TitledVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    bool isInitPrerunCBActive() const;
    bool isInitActivateCBActive() const;
    InitVG* setStateInitPrerunCB(bool flag);
    InitVG* setStateInitActivateCB(bool flag);
    CheckBox* prerunBox() const { return prerun_; }
    CheckBox* activateBox() const { return activate_; }
    // Attaches v below the boxes, or above them; the dialog then rebuilds its fields.
    InitVG* addVGToBottom(View* v);
    InitVG* addVGToTop(View* v);

protected:
    // The words of the two boxes.
    virtual const char* prerunLabel() const { return "Initialize at PreRun"; }
    virtual const char* activateLabel() const { return "Initialize at Activate"; }

private:
    CheckBox* prerun_ = nullptr;
    CheckBox* activate_ = nullptr;
};

// The same for the kinds that hold values: "Clear at PreRun" and "Clear at Activate".
class InitClearVG : public InitVG {
    QEL_CLASS(InitClearVG, InitVG)
public:
    bool isClearPrerunCBActive() const { return isInitPrerunCBActive(); }
    bool isClearActivateCBActive() const { return isInitActivateCBActive(); }
    InitClearVG* setStateClearPrerunCB(bool flag) { return setStateInitPrerunCB(flag), this; }
    InitClearVG* setStateClearActivateCB(bool flag) { return setStateInitActivateCB(flag), this; }

protected:
    const char* prerunLabel() const override { return "Clear at PreRun"; }
    const char* activateLabel() const override { return "Clear at Activate"; }
};

// "Wait for Input" and "Auto Execute": ticking one greys the other, so at most one is on.
class ExecutionVG : public TitledVG {
    QEL_CLASS(ExecutionVG, TitledVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    ExecutionVG* waitForEventOn();
    ExecutionVG* waitForEventOff();
    ExecutionVG* autoExecuteOn();
    ExecutionVG* autoExecuteOff();
    // Set from the object: an "Auto Execute" already ticked wins over "Wait for Input",
    // and the other way round.
    ExecutionVG* setStateWaitForEventCB(bool flag);
    ExecutionVG* setStateAutoExecuteCB(bool flag);
    bool isWaitForEventCBActive() const;
    bool isAutoExecuteCBActive() const;
    CheckBox* waitBox() const { return wait_; }
    CheckBox* autoBox() const { return auto_; }
    // Unticks both and greys the group; enables it again.
    ExecutionVG* executionGroupOff();
    ExecutionVG* executionGroupOn();

private:
    CheckBox* wait_ = nullptr;
    CheckBox* auto_ = nullptr;
};

}  // namespace qel
