#pragma once

// The graphs with one data input per trace (Y Plot and the displays built on it: XY
// Trace, Strip Chart, Waveform, the spectrum displays, Complex Plane). Each value is
// checked against the graph mode when it arrives, converted, and appended to its
// trace's current curve; an array replaces the trace unless a new curve was asked for;
// a strip chart with a buffer size keeps between that many and a fifth more values.

#include <cstdint>

#include "kinds/xydevice.h"

namespace qel {

class XYMonDev : public XYDevice {
    QEL_CLASS(XYMonDev, XYDevice)
public:
    Object* initialize() override;

    std::int32_t bufferSize() const { return bufferSize_; }
    // Clears the graph first.
    XYMonDev* bufferSize(std::int32_t size);
    std::int16_t angularUnits() const { return angularUnits_; }
    // In a phase display, turns the stored phases into the current angle unit.
    XYMonDev* updateAngularUnits();

    // A strip chart makes room for its whole history (and the trim's fifth more) at the
    // run's start, so that neither the first point nor a refill after a clear pays for it.
    NPortDevice* preRun() override;
    XYMonDev* reserveHistory();

    void verifyInputTerminal(InputTerm* pin) override;
    void execute() override;
    void clear() override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

protected:
    // Trace Display always; the waveform and spectrum displays while every trace's
    // value can be a waveform; Complex Plane while it can also be complex.
    void addValidGraphModesTo(Enum* modes) override;

private:
    // The value converted as the mode reads it; raises the mode's refusal.
    Container* converted(Container* value);
    void plotTrace(int t, Container* value, bool& cleared, bool& trimmed);
    std::int32_t historyRoom() const { return bufferSize_ + bufferSize_ / 5 + 1; }

    std::int16_t angularUnits_ = 0;
    std::int32_t bufferSize_ = 0;
};

}  // namespace qel
