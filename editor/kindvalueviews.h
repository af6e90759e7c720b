#pragma once

// The open views of the kinds that show one value: what a Counter, an Accumulator or a
// Timer holds (read-only), and the setting of a Delay, an On Cycle, a For Count or a
// Stop (editable unless an input feeds it, and not while a compiled run holds it).

#include "editor/valueview.h"

namespace qel {

class ICounter : public ValueView {
    QEL_CLASS(ICounter, ValueView)
public:
    Container* valueFieldComponent() override;
    bool editAllowed() override { return false; }
    MenuView* defaultMenu() override;
    ICounter* clear();
};

class IAccumulator : public ValueView {
    QEL_CLASS(IAccumulator, ValueView)
public:
    Container* valueFieldComponent() override;
    bool editAllowed() override { return false; }
    MenuView* defaultMenu() override;
    IAccumulator* clear();
};

class IStopWatch : public ValueView {
    QEL_CLASS(IStopWatch, ValueView)
public:
    Container* valueFieldComponent() override;
    bool editAllowed() override { return false; }
};

// A setting the compiled engines read once per run: fixed while that run lasts.
class RunSettingView : public ValueView {
    QEL_CLASS(RunSettingView, ValueView)
public:
    bool editAllowed() override;
    bool haveForegroundColor() override { return !editAllowed(); }
};

// Delay's delay and On Cycle's cycle.
class PDelay : public RunSettingView {
    QEL_CLASS(PDelay, RunSettingView)
public:
    Container* valueFieldComponent() override;
};

class PForCount : public RunSettingView {
    QEL_CLASS(PForCount, RunSettingView)
public:
    Container* valueFieldComponent() override;
};

class PStop : public ValueView {
    QEL_CLASS(PStop, ValueView)
public:
    Container* valueFieldComponent() override;
};

}  // namespace qel
