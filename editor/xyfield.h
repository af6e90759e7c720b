#pragma once

// The plot of a driver panel (the XY widget): the plotting widget with the driver's TRACE
// and MARKER records of the widget, kept in the order the view adds them. It redraws on
// demand and names the components it plots for the view's pin commands.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/idwidget.h"
#include "editor/xydisplay.h"

namespace qel {

class StateVec;

class XYField : public XYDisplay, public IdWidget {
    QEL_CLASS(XYField, XYDisplay)
public:
    Object* initialize() override;

    void stateVector(StateVec* s) { stateVector_ = s; }
    StateVec* stateVector() const { return stateVector_; }
    void addTrace(int record, ColorIndex color);
    void addMarker(int record, ColorIndex color);
    const std::vector<std::int16_t>& traceOrds() const { return traceOrds_; }
    const std::vector<ColorIndex>& traceColors() const { return traceColors_; }
    void autoSnap(bool flag);
    void autoTic(bool flag);

    void displayIdWidget();
    // The names of the components the traces plot, y before x, each once; for input pins
    // only those the driver can set.
    std::vector<std::string> traceWidgetListForInput(bool input) const;

private:
    StateVec* stateVector_ = nullptr;
    std::vector<std::int16_t> traceOrds_;
    std::vector<ColorIndex> traceColors_;
};

}  // namespace qel
