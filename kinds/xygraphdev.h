#pragma once

// The graphs that pair one shared X (or angle) input with a Y (or radius) input per
// trace: X vs Y Plot and Polar Plot. One value per input adds a point; arrays, which
// must all be as long as the X array, replace the curves.

#include "kinds/xydevice.h"

namespace qel {

class XYGraphDev : public XYDevice {
    QEL_CLASS(XYGraphDev, XYDevice)
public:
    Object* initialize() override;
    const char* helpLinkName() const override;

    XYGraphDev* maxNumTraces(int n);
    // "YData", "RData" or "Trace" by mode, numbered from 1.
    const char* nextInputName() const override;
    std::int16_t pinNumberForTrace(int t) const override;
    int traceNumberForPin(std::int16_t p) const override;
    // In X vs Y graphs every trace shares trace 0's X curves.
    const std::vector<TraceCurve*>& xmodelForTrace(int t) override;

    void execute() override;

protected:
    void addValidGraphModesTo(Enum* modes) override;
    int firstTraceDataPin() const override { return 1; }

private:
    // Input n as Real, or the Part's refusal naming `which`.
    Container* realInput(std::int16_t n, const char* which);
};

}  // namespace qel
