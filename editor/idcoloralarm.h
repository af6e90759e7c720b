#pragma once

// A driver panel's colour alarm: the lamp of the Color Alarm in the colour of the zone its
// component's value lies in between the record's low and high limits (numbers or other
// components), in the record's three colours. A component that is not valid shows no lamp.

#include "editor/idwidget.h"
#include "toolkit/view.h"

namespace qel {

class StateVec;

class IdColorAlarm : public View, public IdWidget {
    QEL_CLASS(IdColorAlarm, View)
public:
    void stateVector(StateVec* s) { stateVector_ = s; }
    StateVec* stateVector() const { return stateVector_; }
    // The zone's colour of the record (0 low, 1 middle, 2 high) the value now shows; -1
    // without a lamp.
    int zone() const;

    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return background_; }
    View* backgroundColorIndex(ColorIndex c, ColorIndex, ColorIndex) override { return backgroundOnlyColorIndex(c); }
    View* backgroundOnlyColorIndex(ColorIndex c);
    bool isOpaque() override { return true; }
    void paintBackground(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;
    void displayIdWidget();

private:
    StateVec* stateVector_ = nullptr;
    ColorIndex background_ = 0;
};

}  // namespace qel
