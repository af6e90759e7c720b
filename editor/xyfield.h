#pragma once

// The plot of a driver panel (the XY widget): the plotting widget with the driver's TRACE
// and MARKER records of the widget, kept in the order the view adds them. Every redraw
// copies the plotted arrays and values out of the Panel Driver object's state into the
// curves the traces read; it names the components it plots for the view's pin commands.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/idwidget.h"
#include "editor/xydisplay.h"
#include "editor/xytrace.h"

namespace qel {

class StateVec;
class TraceCurve;

class XYField : public XYDisplay, public IdWidget, public XYTraceModel {
    QEL_CLASS(XYField, XYDisplay)
public:
    Object* initialize() override;
    Object* free() override;
    // Plots copies of the curves, its traces reading them from the copy.
    Object* copy() const override;

    void stateVector(StateVec* s) { stateVector_ = s; }
    StateVec* stateVector() const { return stateVector_; }
    // A TRACE gets a curve per plotted row of its Y array (810 for a component that is
    // no array), a MARKER one point or a line of two; each its own scale.
    void addTrace(int record, ColorIndex color);
    void addMarker(int record, ColorIndex color);
    const std::vector<std::int16_t>& traceOrds() const { return traceOrds_; }
    const std::vector<ColorIndex>& traceColors() const { return traceColors_; }
    void autoSnap(bool flag);
    void autoTic(bool flag);
    // 401 for a trace number the field has not.
    const std::vector<TraceCurve*>& xmodelForTrace(int t) override;
    const std::vector<TraceCurve*>& ymodelForTrace(int t) override;

    // The graticule, the scales and every trace's data again from the object's state.
    void displayIdWidget();
    // A click reads the plotted components from the instrument, or runs the click action.
    bool leftButtonDown() override;
    // The names of the components the traces plot, y before x, each once; for input pins
    // only those the driver can set.
    std::vector<std::string> traceWidgetListForInput(bool input) const;

private:
    using Curves = std::vector<TraceCurve*>;
    void addCurves(int record, Curves& xs, Curves& ys);
    // On the scale whose number the record holds.
    void mapScale(const std::uint8_t* rec, bool polar) const;
    // Elements 1 to size of a row of an array component, as reals.
    std::vector<double> rowOf(int ord, int row, int size, int columns) const;
    void fillTrace(int trace, const std::uint8_t* rec, bool polar);
    void fillMarker(int trace, const std::uint8_t* rec, bool polar);
    bool shown(const std::uint8_t* rec, int comp, int secondComp) const;
    void readPlotted(int xyComp);

    StateVec* stateVector_ = nullptr;
    std::vector<std::int16_t> traceOrds_;
    std::vector<ColorIndex> traceColors_;
    std::vector<Curves> xModels_, yModels_;
};

}  // namespace qel
